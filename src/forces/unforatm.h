// Atmospheric drag with a static exponential density model, and the
// diagnostics of the last evaluation.
#pragma once

#include <satastro/uncontyp.h>

namespace satastro {

// Density (g/cm^3) at the last evaluation of FORCEDUETOATM.
extern long double ATMDENS;
// Height (km) at the last evaluation of FORCEDUETOATM.
extern long double ALTISAT;
// Lowest height (km) met by FORCEDUETOATM: lowered by every evaluation, never
// raised or initialised here; a caller that wants the lowest height of a run
// sets it to a large value first.
extern long double ALTIMIN;

// The density at height HP (km): 2E-13 * exp(-(HP - 200) / 60) g/cm^3, for
// every height (no cut-off).
long double ATMDENSITY(long double HP);

// The height of RC (km) above the reference ellipsoid to first order in the
// flattening, the z axis of the given vector taken as the polar axis:
// |RC| - (1 - sin^2(lat) * GEOAL) * GEOR0. RC = 0 gives NaN.
long double TOGETFLYHEIGHT(const TVECT3& RC);

// Adds the drag acceleration -rho(h) * SATBALLCOEF * |VC| * VC (km/s^2) to
// FORCE, opposite to the velocity VC (km/s) of the fixed system (the rotation
// of the atmosphere is not taken into account); RC is the position (km), TC
// the moment (not used). Sets ATMDENS and ALTISAT and lowers ALTIMIN, also
// when SATBALLCOEF is 0. FORCE may be the same vector as RC or VC.
void FORCEDUETOATM(long double TC, const TVECT3& RC, const TVECT3& VC, TVECT3& FORCE);

}  // namespace satastro
