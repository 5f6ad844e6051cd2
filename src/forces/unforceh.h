/// \file
/// The acceleration due to the non-central part of the Earth's gravity
/// field: zonal, tesseral and sectorial harmonics complete to degree and
/// order 12.
#pragma once

#include <satastro/uncontyp.h>
#include <satastro/unharmcs.h>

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

/// FORCEDUETOGEOHARM with the coefficients of a force model.
///
/// Given:
///  - H: the coefficients (HARMCSVALUEX); RC, CT, TC, FORCE as
///    FORCEDUETOGEOHARM.
///
/// Returned:
///  - FORCE: as FORCEDUETOGEOHARM with H in place of the stores, the same
///    bits for the same values.
///
/// Notes:
///  - Reads no store: any number of threads may call it at once.
void FORCEDUETOGEOHARMX(const THARMCOEFS& H, const TVECT3& RC, const TMATR33& CT, const TMATR33& TC,
                       TVECT3& FORCE);

/// FORCEDUETOGEOHARM with the three coefficient arrays given.
///
/// Given:
///  - ZON, TES, STS: the coefficients in the layout of CZON, CTES, STES;
///    RC, CT, TC, FORCE as FORCEDUETOGEOHARM.
///
/// Returned:
///  - FORCE: as FORCEDUETOGEOHARM with these arrays, the same bits.
///
/// Notes:
///  - The routine the other two call. Reads no store.
void FORCEDUETOGEOHARMX(const TREALARRAY<12>& ZON, const TREALARRAY<77>& TES, const TREALARRAY<77>& STS,
                       const TVECT3& RC, const TMATR33& CT, const TMATR33& TC, TVECT3& FORCE);

}  // namespace satastro
