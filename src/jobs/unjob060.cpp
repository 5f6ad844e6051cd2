#include "unjob060.h"

#include "unjob061.h"
#include "unjob062.h"
#include "unjob063.h"
#include "unjob064.h"
#include "unjob065.h"
#include "unjoblst.h"

namespace satastro {

void FORJOB060() {
  FORJOB061();
  FORJOB062();
  FORJOB063();
  FORJOB064();
  FORJOB065();
}

void WRITESIDEREALMOMENT(long double UTC, long double DELUT, long double TDT, long double TEPH,
                         long double GMST, long double GAST) {
  LINE().T("  moment in modified julian day");
  LINE().T("  ").R(UTC, 19, 8).T("  day with part in UTC scale");
  LINE().T("  universal time correction UT1-UTC");
  LINE().T("  ").R(DELUT, 14, 3).T("  second of time");
  LINE().T("  moment in terrestrial time scale");
  LINE().T("  ").R(TDT, 19, 8).T("  day with part in TT scale");
  LINE().T("  moment in ephemeris time scale");
  LINE().T("  ").R(TEPH, 19, 8).T("  day with part in TDB scale");
  LINE().T("  Greenwich mean sidereal time");
  LINE().T("  ").R(GMST, 19, 12).T("  in radian");
  LINE().T("  Greenwich true sidereal time");
  LINE().T("  ").R(GAST, 19, 12).T("  in radian");
}

}  // namespace satastro
