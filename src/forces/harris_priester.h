/// \file
/// The Harris-Priester density of the upper atmosphere: a table of the
/// density at the antapex and at the apex of the diurnal bulge from 100 to
/// 1000 km (mean solar activity), interpolated exponentially in height,
/// and the bulge lagging 30 degrees east of the Sun (I. Harris and W.
/// Priester 1962; O. Montenbruck and E. Gill, Satellite Orbits, 2000,
/// section 3.5.2, table 3.8).
///
/// Densities in g/cm^3, the unit of the library's drag formula (the table
/// is in g/km^3: 1 g/km^3 = 1E-15 g/cm^3); heights km; positions km,
/// geocentric, in one frame (the fixed system).
#pragma once

#include <satastro/uncontyp.h>

namespace satastro {

/// The lag of the bulge's apex behind the Sun in right ascension, rad
/// (30 degrees: the density peaks about two hours after local noon).
inline constexpr long double HPLAG = 30.0L * GRARAD;

/// The heights of the Harris-Priester table, km (50 rows, 100 to 1000).
inline constexpr int HPROWS = 50;

/// Row k (0 to 49) of the table: height (km), the density at the
/// antapex (the minimum) and at the apex (the maximum), g/km^3.
///
/// Notes:
///  - Mean solar activity; heights 100 to 300 km by 10 (120 after 100), 300
///    to 800 by 20, 800 to 1000 by 40. Out of range k gives NaN.
void HPTABLEROW(int K, long double& HEIGHT, long double& RHOMIN, long double& RHOMAX);

/// The antapex and apex densities at a height.
///
/// Given:
///  - HEIGHT: km.
///
/// Returned:
///  - RHOMIN, RHOMAX: g/cm^3; between two heights h_i <= h < h_(i+1) of
///    the table rho(h_i) exp((h_i - h)/H_i), H_i = (h_i - h_(i+1)) /
///    ln(rho(h_(i+1))/rho(h_i)), each column on its own; the table's values
///    at its heights.
///
/// Notes:
///  - Below 100 km and above 1000 km the exponential of the lowest and the
///    highest interval continues (a satellite decaying below 100 km still
///    feels a growing density); the table holds only 100 to 1000 km.
///  - NaN for a NaN height.
void HPMINMAX(long double HEIGHT, long double& RHOMIN, long double& RHOMAX);

/// The Harris-Priester density at a satellite.
///
/// Given:
///  - HEIGHT: the satellite's height, km.
///  - RSAT: its geocentric position, km; RSUN: the Sun's, km, same frame.
///  - N: the exponent of the bulge, 2 to 6.
///  - POLE: the unit vector of the Earth's true pole in that frame
///    (default the frame's z axis).
///
/// Returned:
///  - rho_min + (rho_max - rho_min) cos^N(psi/2), g/cm^3; psi the angle
///    between RSAT and the apex of the bulge, the Sun's direction turned
///    by HPLAG east about POLE (the Sun's right ascension of date plus 30
///    degrees at its declination).
///
/// Notes:
///  - N = 2 suits low inclinations, N = 6 polar orbits (Montenbruck and
///    Gill).
///  - The right-hand side passes the true pole of the moment; the z axis
///    of the fixed system is 0.36 degrees from it in 2026, which moves the
///    density by up to about 0.5 per cent.
///  - RSAT or RSUN zero, a NaN or an N outside 2 to 6 gives NaN.
long double HPDENSITY(long double HEIGHT, const TVECT3& RSAT, const TVECT3& RSUN, int N,
                      const TVECT3& POLE = TVECT3{{0.0L, 0.0L, 1.0L}});

}  // namespace satastro
