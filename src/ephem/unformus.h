// The Sun: geocentric ecliptic coordinates by Newcomb's theory (elliptic
// terms, perturbations by Venus, Mars, Jupiter and Saturn, the terms of the
// Moon and four long-period terms), and by a low-accuracy formula.
//
// Moments are MJD in TDB; angles in radians, referred to the mean ecliptic
// and mean equinox of date; distances in astronomical units (multiply by
// ASTRUNIT for km). The mean angles are 2pi*frac(a + b*T) with frac keeping
// the sign of its argument: before about J2000.0 they, and the longitude,
// may come out negative and are not normalised. No state; a NaN moment gives
// NaN results.
#pragma once

namespace satastro {

// One row of the elliptic and planetary terms: BODY is 0 for the elliptic
// terms, else the planet whose mean anomaly IP multiplies (2 Venus, 4 Mars,
// 5 Jupiter, 6 Saturn); I3 multiplies the Earth's mean anomaly; the term is
// T^N * (cos and sin coefficients). Longitude and latitude coefficients are
// in arcseconds, distance coefficients in millionths of an au.
struct SUNTERM {
  int BODY, I3, IP, N;
  long double DLCOS, DLSIN, DRCOS, DRSIN, DBCOS, DBSIN;
};

inline constexpr int NSUNTERMS = 52;
extern const SUNTERM SUNTERMS[NSUNTERMS];

// Longitude V, latitude B (radians) and distance R (au) of the Sun at the
// TDB moment TMJD, by Newcomb's series. For moments after J2000.0 V lies in
// [0, 2pi).
void SUNNEWCOMB(long double TMJD, long double& V, long double& B, long double& R);

// Low-accuracy longitude V (radians, from the equation of the centre to
// the second harmonic), latitude B (always 0) and distance R (au) of the Sun
// at the TDB moment TMJD.
void SIMPLESUN(long double TMJD, long double& V, long double& B, long double& R);

}  // namespace satastro
