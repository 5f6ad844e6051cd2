// Spherical to Cartesian coordinates.
#pragma once

#include <satastro/uncontyp.h>

namespace satastro {

// The Cartesian vector of longitude-type angle AZT and latitude-type angle
// ALT (radians) at distance RO, in the unit of RO and the frame of the angles.
void DESCFROMSPHERCOOR(long double AZT, long double ALT, long double RO, TVECT3& POSDESCART);

}  // namespace satastro
