// The Moon by a low-accuracy formula: the principal terms of the longitude,
// latitude and parallax series.
#pragma once

namespace satastro {

// Geocentric ecliptic longitude V and latitude B (radians, mean ecliptic and
// equinox of date) and distance R (km) of the Moon at the TDB moment TMJD.
// V = 2pi*frac(...) keeps the sign of its argument: for moments early enough
// it comes out negative and is not normalised. No state; a NaN moment gives
// NaN results.
void SIMPLEMOON(long double TMJD, long double& V, long double& B, long double& R);

}  // namespace satastro
