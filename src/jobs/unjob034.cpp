#include "unjob034.h"

#include "unjoblst.h"
#include "unjobwrt.h"

namespace satastro {

// Barycentric dynamical time of the civil moment of section 3.3.
void FORJOB034() {
  EMPTYLINE();
  LINE().T("  3.4  Barycentric dynamic time TDB");
  WRITECIVILMOMENT(15, 11, 2003, 18, 35, 0.0L, true);
}

}  // namespace satastro
