#include "unjob072.h"

#include <satastro/unformup.h>
#include "unjoblst.h"
#include "unjobwrt.h"

namespace satastro {

// Ecliptic position of the Moon by the low-accuracy formula.
void FORJOB072() {
  EMPTYLINE();
  LINE().T("  7.2  Moon: ecliptic position low accuracy");
  WRITEBODYPOSITION(CIVILMOMENT(17, 6, 2019, 5, 45, 0.0L), SIMPLEMOON, "Moon", 1.0L, false);
}

}  // namespace satastro
