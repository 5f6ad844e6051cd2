#include "unjob112.h"

#include "unjoblst.h"
#include "unjobwrt.h"

namespace satastro {

// From the equator condition vector of each example orbit back to its
// position and velocity.
void FORJOB112() {
  EMPTYLINE();
  LINE().T("  11.2 To transform equator condition vector");
  WRITECONDVECTTOSTATE(false);
}

}  // namespace satastro
