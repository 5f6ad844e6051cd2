#include "unjob064.h"

#include "unjoblst.h"
#include "unjobwrt.h"

namespace satastro {

// From the fixed celestial system of J2000.0 to the terrestrial system at 7
// March 2011, 5:45 Moscow decree winter time, with UT1 - UTC = 0.
void FORJOB064() {
  EMPTYLINE();
  LINE().T("  6.4  From celestial to terrestrial system");
  const long double DELUT = 0.0L;
  TMATR33 P;
  WRITETERRAINPUT(CIVILMOMENT(7, 3, 2011, 5, 45, 0.0L), DELUT, P);
  LINE().T("  OutPut");
  WRITEMATR("  from celestial to terrestrial system matrix", P, 19, 12, true);
}

}  // namespace satastro
