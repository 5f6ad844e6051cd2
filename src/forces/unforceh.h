// The acceleration due to the non-central part of the Earth's gravity field:
// zonal, tesseral and sectorial harmonics complete to degree and order 12.
#pragma once

#include <satastro/uncontyp.h>

namespace satastro {

// Adds to FORCE (km/s^2, fixed system) the gradient of
//   sum over m = 0..12, n = max(2, m)..12 of
//   (GEOFM/r) (GEOR0/r)^n P_n^(m)(sin phi) cos^m phi (C(n,m) cos m lambda + S(n,m) sin m lambda),
// P_n^(m) the m-th derivative of the Legendre polynomial P_n, with the
// coefficients of the store of unharmcs (HARMCSVALUE must have filled it).
// RC: position in the fixed system, km; CT: fixed -> terrestrial; TC:
// terrestrial -> fixed. The sum is evaluated in the terrestrial system by
// recursions on the Legendre functions and on the powers of (x + iy)/r, and
// rotated into the fixed system with TC. Every call starts its working
// state afresh. At r = 0 every component of FORCE becomes NaN.
void FORCEDUETOGEOHARM(const TVECT3& RC, const TMATR33& CT, const TMATR33& TC, TVECT3& FORCE);

}  // namespace satastro
