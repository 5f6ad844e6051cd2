// The partial derivatives of a force model's acceleration with respect to
// the position, the velocity and the coefficients of drag and radiation
// pressure: the matrix of the variational equations.
#pragma once

#include <satastro/uncontyp.h>
#include <satastro/unforces.h>

namespace satastro::internal {

// The partials at one moment, fixed system, indices from 0.
struct AccelerationPartials {
  long double a_r[3][3] = {};  // d a_i / d r_j, 1/s^2
  long double a_v[3][3] = {};  // d a_i / d v_j, 1/s (drag only)
  long double a_cd[3] = {};    // d a_i / d cd, km/s^2 (the drag of unit cd)
  long double a_cr[3] = {};    // d a_i / d cr, km/s^2 (the radiation pressure of unit cr)
};

// The partials of CLCRIGHTHANDCOORXTT(m, ...) at the moment utc (TT tt) for
// the position r (km) and velocity v (km/s): the central field and the
// geopotential (the gradient of the harmonic sum differentiated in forward
// mode), the Moon and the Sun (analytic), the radiation pressure with the
// shadow's fraction and the drag with its density model and the rotating
// air (forward mode). The moment work comes from cache (found or formed
// there; null: formed afresh). Reads the model only; the drag diagnostics
// of the trajectory are not touched.
void acceleration_partials(const TFORCEMODEL& m, TMOMENTCACHE* cache, long double utc, long double tt,
                           const TVECT3& r, const TVECT3& v, AccelerationPartials& out);

}  // namespace satastro::internal
