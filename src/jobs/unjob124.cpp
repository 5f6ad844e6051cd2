#include "unjob124.h"

#include "unjoblst.h"
#include "unjobwrt.h"

namespace satastro {

// Case B of section 12.2 with atmospheric drag added; the table shows the
// lowest height of every day.
void FORJOB124() {
  EMPTYLINE();
  LINE().T("  12.4 To prognos by numeric integration");
  LINE().T("          to take into account atmospheric drag");
  PROGNOSRUN('B', 124);
}

}  // namespace satastro
