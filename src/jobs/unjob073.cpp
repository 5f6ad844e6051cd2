#include "unjob073.h"

#include <satastro/unformun.h>
#include "unjoblst.h"
#include "unjobwrt.h"

namespace satastro {

// Geocentric position of the Moon in the fixed system of J2000.0.
void FORJOB073() {
  EMPTYLINE();
  LINE().T("  7.3  Moon: geocentric position in celestial system");
  WRITEBODYPOSITION(CIVILMOMENT(17, 6, 2019, 5, 45, 0.0L), MOONECLPOS, "Moon", 1.0L, true);
}

}  // namespace satastro
