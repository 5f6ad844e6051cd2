#include "unjob064.h"

#include <satastro/unfordat.h>
#include <satastro/unforrom.h>
#include <satastro/unforsit.h>
#include <satastro/unfortim.h>
#include "unjob060.h"
#include "unjoblst.h"

namespace satastro {

// From the fixed celestial system of J2000.0 to the terrestrial system at 7
// March 2011, 5:45 Moscow decree winter time, with UT1 - UTC = 0.
void FORJOB064() {
  EMPTYLINE();
  LINE().T("  6.4  From celestial to terrestrial system");
  const int ND = 7, NM = 3, NY = 2011, KH = 5, KM = 45;
  const long double SEC = 0.0L, DELUT = 0.0L;
  const long double UTC = FROMDATETOMJD(ND, NM, NY, KH, KM, SEC);
  const long double GMST = TOGETGMSTIME(UTC, DELUT);
  long double TDT, DT, TEPH;
  TRANSUTCTOTDT(UTC, TDT, DT);
  TRANSTDTTOTDB(TDT, TEPH);
  const long double GAST = TOGETGASTIME(UTC, DELUT);
  TMATR33 P;
  FROMFIXTOTERRAM(UTC, DELUT, TEPH, P);
  LINE().T("  InPut");
  WRITESIDEREALMOMENT(UTC, DELUT, TDT, TEPH, GMST, GAST);
  LINE().T("  OutPut");
  LINE().T("  from celestial to terrestrial system matrix");
  WRITEMATR(P, 19, 12, true);
}

}  // namespace satastro
