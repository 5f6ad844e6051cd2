#include "unjob065.h"

#include <satastro/unfordat.h>
#include <satastro/unforrom.h>
#include <satastro/unforsit.h>
#include <satastro/unfortim.h>
#include "unjob060.h"
#include "unjoblst.h"

namespace satastro {

// From the terrestrial system back to the fixed celestial system, at the
// moment of section 6.4.
void FORJOB065() {
  EMPTYLINE();
  LINE().T("  6.5  From terrestrial to celestial system");
  const int ND = 7, NM = 3, NY = 2011, KH = 5, KM = 45;
  const long double SEC = 0.0L, DELUT = 0.0L;
  const long double UTC = FROMDATETOMJD(ND, NM, NY, KH, KM, SEC);
  const long double GMST = TOGETGMSTIME(UTC, DELUT);
  long double TDT, DT, TEPH;
  TRANSUTCTOTDT(UTC, TDT, DT);
  TRANSTDTTOTDB(TDT, TEPH);
  const long double GAST = TOGETGASTIME(UTC, DELUT);
  TMATR33 P, A;
  FROMFIXTOTERRAM(UTC, DELUT, TEPH, P);
  FROMTERRATOFIXM(P, A);
  LINE().T("  InPut");
  WRITESIDEREALMOMENT(UTC, DELUT, TDT, TEPH, GMST, GAST);
  LINE().T("  from celestial to terrestrial system matrix");
  WRITEMATR(P, 19, 12, true);
  LINE().T("  OutPut");
  LINE().T("  from terrestrial to celestial system matrix");
  WRITEMATR(A, 19, 12, true);
}

}  // namespace satastro
