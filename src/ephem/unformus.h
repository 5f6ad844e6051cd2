/// \file
/// The Sun: geocentric ecliptic coordinates by Newcomb's theory, and by a
/// low-accuracy formula.
///
/// Newcomb's theory here is its elliptic terms, the perturbations by Venus,
/// Mars, Jupiter and Saturn, the terms of the Moon and four long-period
/// terms. Moments are MJD in TDB; angles in radians, referred to the mean
/// ecliptic and mean equinox of date; distances in astronomical units
/// (multiply by ASTRUNIT for km). The mean angles are 2pi*frac(a + b*T) with
/// frac keeping the sign of its argument: before about J2000.0 they, and the
/// longitude, may come out negative and are not normalised. No state; a NaN
/// moment gives NaN results.
#pragma once

namespace satastro {

/// One row of the elliptic and planetary terms of the Sun.
///
/// Notes:
///  - The argument is I3 times the Earth's mean anomaly plus IP times the
///    mean anomaly of the planet BODY; the term is T^N times the cos and sin
///    coefficients of that argument, T in Julian centuries from J2000.0.
///  - Consecutive rows of one argument share its sine and cosine.
struct SUNTERM {
  int BODY;  ///< 0 for the elliptic terms, else the planet: 2 Venus, 4 Mars, 5 Jupiter, 6 Saturn
  int I3;    ///< multiplier of the Earth's mean anomaly
  int IP;    ///< multiplier of the planet's mean anomaly (0 for the elliptic terms)
  int N;     ///< power of T: 0, 1 or 2
  long double DLCOS;  ///< longitude, cosine coefficient, arcseconds
  long double DLSIN;  ///< longitude, sine coefficient, arcseconds
  long double DRCOS;  ///< distance, cosine coefficient, 1E-6 au
  long double DRSIN;  ///< distance, sine coefficient, 1E-6 au
  long double DBCOS;  ///< latitude, cosine coefficient, arcseconds
  long double DBSIN;  ///< latitude, sine coefficient, arcseconds
};

inline constexpr int NSUNTERMS = 52;  ///< number of rows of SUNTERMS
/// The elliptic and planetary terms, in the order of summation.
extern const SUNTERM SUNTERMS[NSUNTERMS];

/// Geocentric ecliptic coordinates of the Sun by Newcomb's series.
///
/// Given:
///  - TMJD: the moment, MJD (days), TDB.
///
/// Returned:
///  - V: longitude, rad, mean ecliptic and equinox of date.
///  - B: latitude, rad.
///  - R: distance, au.
///
/// Notes:
///  - For moments after J2000.0 V lies in [0, 2pi); before, it may be
///    negative (see the file notes).
void SUNNEWCOMB(long double TMJD, long double& V, long double& B, long double& R);

/// Geocentric ecliptic coordinates of the Sun by a low-accuracy formula.
///
/// Given:
///  - TMJD: the moment, MJD (days), TDB.
///
/// Returned:
///  - V: longitude, rad (the equation of the centre to the second harmonic).
///  - B: latitude, always 0.
///  - R: distance, au.
///
/// Notes:
///  - Used by the radiation pressure (FORCEDUETOSOLPRES).
void SIMPLESUN(long double TMJD, long double& V, long double& B, long double& R);

}  // namespace satastro
