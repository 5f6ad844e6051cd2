/*
 * Prints two solar examples through one helper, which takes the force code, UTC moment, orbital
 * elements and result heading.
 */
#include "unjob093.h"

#include "unjoblst.h"
#include "unjobwrt.h"

namespace satastro {

// The Sun's perturbing acceleration on two example satellites.
void FORJOB093() {
  EMPTYLINE();
  LINE().T("  9.3 Sun's acceleration in celestial system");
  WRITEFORCEEXAMPLE('S', 59865.0L, {86000.0L, 0.03L, 1.2L, 172.1L, 215.0L, 150.0L},
                    "   acceleration due to the Sun in celestial system");
  // The day fraction 0.85 means 20:24 UTC.
  WRITEFORCEEXAMPLE('S', 55433.85L, {41000.0L, 0.65L, 64.3L, 172.1L, 315.0L, 81.0L},
                    "   acceleration due to Sun in celestial system");
}

}  // namespace satastro
