#include "unjob065.h"

#include <satastro/unforrom.h>
#include "unjoblst.h"
#include "unjobwrt.h"

namespace satastro {

// From the terrestrial system back to the fixed celestial system, at the
// moment of section 6.4.
void FORJOB065() {
  EMPTYLINE();
  LINE().T("  6.5  From terrestrial to celestial system");
  const long double DELUT = 0.0L;
  TMATR33 P, A;
  WRITETERRAINPUT(CIVILMOMENT(7, 3, 2011, 5, 45, 0.0L), DELUT, P);
  FROMTERRATOFIXM(P, A);
  WRITEMATR("  from celestial to terrestrial system matrix", P, 19, 12, true);
  LINE().T("  OutPut");
  WRITEMATR("  from terrestrial to celestial system matrix", A, 19, 12, true);
}

}  // namespace satastro
