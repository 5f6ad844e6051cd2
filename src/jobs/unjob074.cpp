#include "unjob074.h"

#include <satastro/unformus.h>
#include "unjoblst.h"
#include "unjobwrt.h"

namespace satastro {

// Ecliptic position of the Sun by Newcomb's series (range in au).
void FORJOB074() {
  EMPTYLINE();
  LINE().T("  7.4  Sun: geocentric ecliptic position");
  WRITEBODYPOSITION(CIVILMOMENT(17, 6, 2019, 5, 45, 0.0L), SUNNEWCOMB, "Sun", ASTRUNIT, false);
}

}  // namespace satastro
