/// \file
/// Spherical to Cartesian coordinates.
#pragma once

#include <satastro/uncontyp.h>

namespace satastro {

/// The Cartesian vector of spherical coordinates.
///
/// Given:
///  - AZT: longitude-type angle (right ascension, longitude), rad.
///  - ALT: latitude-type angle (declination, latitude), rad.
///  - RO: distance, any unit.
///
/// Returned:
///  - POSDESCART: (RO cos AZT cos ALT, RO sin AZT cos ALT, RO sin ALT), in
///    the unit of RO and the frame of the angles.
///
/// Notes:
///  - No domain restriction; ALT = pi/2 gives (about 0, about 0, RO).
void DESCFROMSPHERCOOR(long double AZT, long double ALT, long double RO, TVECT3& POSDESCART);

}  // namespace satastro
