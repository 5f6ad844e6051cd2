#include "unjob050.h"

#include <satastro/uncontyp.h>
#include "unjob030.h"
#include "unjob053.h"
#include "unjob054.h"
#include "unjob055.h"
#include "unjoblst.h"

namespace satastro {

void FORJOB050() {
  FORJOB053();
  FORJOB054();
  FORJOB055();
}

void WRITEDATEANDDUT(int ND, int NM, int NY, int KH, int KM, long double SEC, long double DUT) {
  WRITECIVILDATE(ND, NM, NY, KH, KM, SEC);
  LINE().T("  universal time correction UT1-UTC");
  LINE().T("  ").R(DUT, 14, 3).T("  second of time");
}

void WRITESIDEREAL(long double UTC, long double TDT, long double EP, long double DP, long double GMST,
                   long double GAST) {
  LINE().T("  moment in modified julian day");
  LINE().T("  ").R(UTC, 19, 8).T("  day with part in UTC scale");
  LINE().T("  moment in terrestrial time scale");
  LINE().T("  ").R(TDT, 19, 8).T("  day with part in TT scale");
  LINE().T("  ").R(EP * RADSEC, 19, 3).T("  obliquity in second of arc");
  LINE().T("  ").R(DP * RADSEC, 19, 3).T("  d(psi)    in second of arc");
  LINE().T("  Greenwich mean sidereal time");
  LINE().T("  ").R(GMST, 19, 12).T("  in radian");
  LINE().T("  Greenwich true sidereal time");
  LINE().T("  ").R(GAST, 19, 12).T("  in radian");
}

}  // namespace satastro
