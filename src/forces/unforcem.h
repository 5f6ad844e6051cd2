/// \file
/// The central (point-mass) attraction of the Earth.
#pragma once

#include <satastro/uncontyp.h>

namespace satastro {

/// The central attraction of the Earth.
///
/// Given:
///  - RC: the position, km, any geocentric frame.
///
/// Returned:
///  - FORCE: -GEOFM RC / r^3, km/s^2, r the length of RC; assigned, not
///    added.
///
/// Notes:
///  - At r = 0 (or a position so small that r^2 underflows to zero) the
///    direction is undefined and every component is NaN.
///  - FORCE may be the same vector as RC.
void THEMAINFORCE(const TVECT3& RC, TVECT3& FORCE);

}  // namespace satastro
