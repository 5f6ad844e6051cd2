#include "unjob114.h"

#include "unjoblst.h"
#include "unjobwrt.h"

namespace satastro {

// The equator condition vector of each example orbit.
void FORJOB114() {
  EMPTYLINE();
  LINE().T("  11.4 To calculate equator condition vector");
  WRITESTATETOCONDVECT(false);
}

}  // namespace satastro
