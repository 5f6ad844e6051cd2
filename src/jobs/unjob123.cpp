#include "unjob123.h"

#include "unjoblst.h"
#include "unjobwrt.h"

namespace satastro {

// Case A of section 12.2 with the pressure of solar radiation added.
void FORJOB123() {
  EMPTYLINE();
  LINE().T("  12.3 To prognos by numeric integration");
  LINE().T("         to take into account Solar radiation pressure");
  PROGNOSRUN('A', 123);
}

}  // namespace satastro
