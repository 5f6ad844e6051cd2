/// \file
/// The Moon by a low-accuracy formula: the principal terms of the longitude,
/// latitude and parallax series.
#pragma once

namespace satastro {

/// Geocentric ecliptic coordinates of the Moon by the principal terms.
///
/// Given:
///  - TMJD: the moment, MJD (days), TDB.
///
/// Returned:
///  - V: longitude, rad, mean ecliptic and equinox of date.
///  - B: latitude, rad.
///  - R: distance, km.
///
/// Notes:
///  - Fourteen terms in longitude, eight in latitude, the nine largest terms
///    of the parallax.
///  - V = 2pi*frac(...) keeps the sign of its argument: for moments early
///    enough it comes out negative and is not normalised.
///  - No state; a NaN moment gives NaN results.
void SIMPLEMOON(long double TMJD, long double& V, long double& B, long double& R);

}  // namespace satastro
