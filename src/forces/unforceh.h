/// \file
/// The acceleration due to the non-central part of the Earth's gravity
/// field: zonal, tesseral and sectorial harmonics complete to degree and
/// order 12.
#pragma once

#include <satastro/uncontyp.h>

namespace satastro {

/// Adds the acceleration of the geopotential harmonics to FORCE.
///
/// Given:
///  - RC: the position, km, fixed system.
///  - CT: the matrix fixed -> terrestrial.
///  - TC: the matrix terrestrial -> fixed.
///  - FORCE: the acceleration so far, km/s^2, fixed system.
///
/// Returned:
///  - FORCE: plus the gradient of the sum over m = 0..12, n = max(2, m)..12
///    of (GEOFM/r) (GEOR0/r)^n P_n^(m)(sin phi) cos^m phi (C(n,m) cos m lambda
///    + S(n,m) sin m lambda), km/s^2; P_n^(m) is the m-th derivative of the
///    Legendre polynomial P_n.
///
/// Notes:
///  - Reads the coefficient store CZON, CTES, STES (HARMCSVALUE must have
///    filled it; unfilled, the harmonics add zero). See @ref stores.
///  - The sum is evaluated in the terrestrial system by recursions on the
///    Legendre functions and on the powers of (x + iy)/r, and rotated into
///    the fixed system with TC. The working state is local to each call.
///  - FORCE may be the same array as RC or as a row of CT or TC: it is
///    written only after every input has been read.
///  - At r = 0 every component of FORCE becomes NaN.
void FORCEDUETOGEOHARM(const TVECT3& RC, const TMATR33& CT, const TMATR33& TC, TVECT3& FORCE);

}  // namespace satastro
