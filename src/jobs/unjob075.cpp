#include "unjob075.h"

#include <satastro/unformus.h>
#include "unjoblst.h"
#include "unjobwrt.h"

namespace satastro {

// Ecliptic position of the Sun by the low-accuracy formula.
void FORJOB075() {
  EMPTYLINE();
  LINE().T("  7.5  Sun: ecliptic position low accuracy");
  WRITEBODYPOSITION(CIVILMOMENT(17, 6, 2019, 5, 45, 0.0L), SIMPLESUN, "Sun", ASTRUNIT, false);
}

}  // namespace satastro
