// The orbit the benchmarks of the right-hand side and the integrator run on:
// the eccentric orbit of the drag run (30 July 2005; the elements taken in
// the fixed system), under all forces with radiation pressure and drag.
#pragma once

#include <satastro/uncontyp.h>
#include <satastro/uneverim.h>
#include <satastro/unforatm.h>
#include <satastro/unforkep.h>
#include <satastro/unforsop.h>
#include <satastro/unharmcs.h>

namespace satastro {

// The start moment, MJD (UTC).
inline constexpr long double BENCHT0 = 53581.5291666667L;

// Sets the start state (R0 km, V0 km/s, fixed system), loads the
// geopotential, prepares the integrator (CHARSELF = 'A') and sets the
// satellite coefficients and the lowest-height diagnostic.
inline void BENCHALLFORCES(TVECT3& R0, TVECT3& V0) {
  FROMKEPLERTOCART(TVECT3{{FROMPERIODTOA(40000.0L), 0.72L, 64.3L}}, TVECT3{{172.1L, 315.0L, 81.0L}},
                   R0, V0);
  HARMCSVALUE();
  EVERINIT();
  SATREFLCOEF = TOGETREFLVALUE(1.1L, 2.0L, 400.0L);
  SATBALLCOEF = TOGETBALLVALUE(5.0L, 400.0L);
  ALTIMIN = 1.0E9L;
}

}  // namespace satastro
