#include "unjob076.h"

#include <satastro/unformus.h>
#include "unjoblst.h"
#include "unjobwrt.h"

namespace satastro {

// Geocentric position of the Sun in the fixed system of J2000.0.
void FORJOB076() {
  EMPTYLINE();
  LINE().T("  7.6  Sun: geocentric position in celestial system");
  WRITEBODYPOSITION(CIVILMOMENT(17, 6, 2019, 5, 45, 0.0L), SUNNEWCOMB, "Sun", ASTRUNIT, true);
}

}  // namespace satastro
