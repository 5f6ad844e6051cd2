#include "unjob055.h"

#include <satastro/unfordat.h>
#include <satastro/unfornut.h>
#include <satastro/unforsit.h>
#include <satastro/unfortim.h>
#include "unjob050.h"
#include "unjoblst.h"

namespace satastro {

// The Earth rotation matrix R3(true sidereal time) of the moment of section
// 5.3, after the quantities of section 5.4.
void FORJOB055() {
  const int ND = 7, NM = 3, NY = 2011, KH = 5, KM = 45;
  const long double SEC = 0.0L, DELUT = 0.0L;
  const long double UTC = FROMDATETOMJD(ND, NM, NY, KH, KM, SEC);
  const long double GMST = TOGETGMSTIME(UTC, DELUT);
  long double TDT, DT;
  TRANSUTCTOTDT(UTC, TDT, DT);
  const long double EP = TOGETEPSMEAN(TDT);
  long double DP, DE;
  CLCNUT(TDT, DP, DE);
  const long double GAST = TOGETGASTIME(UTC, DELUT);
  TMATR33 P;
  EARTHROTMATR(UTC, DELUT, P);
  EMPTYLINE();
  LINE().T("  5.5 Earth rotation matrix");
  LINE().T("  InPut");
  WRITEDATEANDDUT(ND, NM, NY, KH, KM, SEC, DELUT);
  LINE().T("  OutPut");
  WRITESIDEREAL(UTC, TDT, EP, DP, GMST, GAST);
  LINE().T("  Earth rotation matrix");
  WRITEMATR(P, 19, 12, true);
}

}  // namespace satastro
