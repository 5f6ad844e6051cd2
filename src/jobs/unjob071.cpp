#include "unjob071.h"

#include <satastro/unformun.h>
#include "unjoblst.h"
#include "unjobwrt.h"

namespace satastro {

// Ecliptic position of the Moon by the full series, at 17 June 2019,
// 5:45:00 Moscow decree winter time (the moment of the whole chapter).
void FORJOB071() {
  EMPTYLINE();
  LINE().T("  7.1  Moon: geocentric ecliptic position");
  WRITEBODYPOSITION(CIVILMOMENT(17, 6, 2019, 5, 45, 0.0L), MOONECLPOS, "Moon", 1.0L, false);
}

}  // namespace satastro
