#include "unjob113.h"

#include "unjoblst.h"
#include "unjobwrt.h"

namespace satastro {

// From the meridian condition vector of each example orbit back to its
// position and velocity.
void FORJOB113() {
  EMPTYLINE();
  LINE().T("  11.3 To transform meridian condition vector");
  WRITECONDVECTTOSTATE(true);
}

}  // namespace satastro
