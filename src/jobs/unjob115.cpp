#include "unjob115.h"

#include "unjoblst.h"
#include "unjobwrt.h"

namespace satastro {

// The meridian condition vector of each example orbit.
void FORJOB115() {
  EMPTYLINE();
  LINE().T("  11.5 To calculate meridian condition vector");
  WRITESTATETOCONDVECT(true);
}

}  // namespace satastro
