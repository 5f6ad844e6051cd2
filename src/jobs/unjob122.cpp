#include "unjob122.h"

#include "unjoblst.h"
#include "unjobwrt.h"

namespace satastro {

// Cases A and B under gravity (harmonics to degree 12), Moon and Sun.
void FORJOB122() {
  EMPTYLINE();
  LINE().T("  12.2 To prognos by numeric integration");
  PROGNOSRUN('A', 122);
  PROGNOSRUN('B', 122);
}

}  // namespace satastro
