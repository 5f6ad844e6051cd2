/*
 * Computes the drag on one satellite from its area, mass and orbital elements, then prints the
 * inputs, height, density and acceleration.
 */
#include "unjob095.h"

#include <string>

#include <satastro/unforatm.h>
#include <satastro/unforces.h>
#include <satastro/unforsop.h>
#include "unjoblst.h"
#include "unjobwrt.h"

namespace satastro {

// Atmospheric drag on an example satellite at its perigee.
void FORJOB095() {
  const long double VALUEAS = 5.0L, VALUEMS = 400.0L;
  const long double UTC = 59865.0L;
  TVECT3 VECR, VECV, FORP;
  // TOSELECTFORCE takes no ballistic coefficient as an argument, so this shared value is set
  // before the call.
  SATBALLCOEF = TOGETBALLVALUE(VALUEAS, VALUEMS);
  // The final zero puts the satellite at perigee, 40000 * (1 - 0.72) = 11200 km from the Earth's
  // centre.
  STATEFROMELEMENTS({40000.0L, 0.72L, 81.2L, 172.1L, 270.0L, 0.0L}, VECR, VECV);
  TOSELECTFORCE('A', UTC, VECR, VECV, FORP);
  // ATMDENS and ALTISAT live outside this function and are read after the drag call; keep that
  // order.
  const std::string STATM = DENSITYTEXT(ATMDENS);

  EMPTYLINE();
  LINE().T("  9.5 Forces due to atmospheric drag");
  LINE().T("  InPut");
  LINE().T("   ").R(VALUEAS, 19, 3).T("  midel area of the satellite in m^2");
  LINE().T("   ").R(VALUEMS, 19, 3).T("  mass of the satellite in kg");
  LINE().T("   ").R(SATBALLCOEF, 19, 12).T("  ballistic coefficient");
  WRITESTATE(UTC, VECR, VECV);
  LINE().T("  OutPut");
  LINE().T("   ").R(ALTISAT, 19, 3).T("  height of the fly above the surface in km");
  LINE().T("   ").T(STATM, 19).T("  atmospheric density in g/sm^3");
  LINE().T("   acceleration due to the atmospheric drag");
  WRITEACCELMM(FORP);
}

}  // namespace satastro
