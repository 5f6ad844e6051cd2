#include "unjob033.h"

#include "unjoblst.h"
#include "unjobwrt.h"

namespace satastro {

// Terrestrial time of a civil moment (15 November 2003, 18:35 Moscow decree
// winter time).
void FORJOB033() {
  EMPTYLINE();
  LINE().T("  3.3 Terrestrial time TT");
  WRITECIVILMOMENT(15, 11, 2003, 18, 35, 0.0L, false);
}

}  // namespace satastro
