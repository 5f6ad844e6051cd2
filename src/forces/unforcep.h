// Perturbations by the Moon and the Sun as attracting bodies, and the
// pressure of solar radiation.
//
// Each routine takes the moment TEPH (MJD in TDB), the satellite's
// geocentric position RVEC (km, fixed system: mean equator and equinox of
// J2000.0) and MATR, the matrix from the mean system of date to the fixed
// system, and ADDS its acceleration (km/s^2, fixed system) to FORCE. The
// Moon and the Sun come from the ephemerides on the mean equator of date
// and are rotated into the fixed system with MATR.
#pragma once

#include <satastro/uncontyp.h>

namespace satastro {

// The Moon's attraction on the satellite minus its attraction on the Earth's
// centre: -GM (r - rM)/|r - rM|^3 - GM rM/|rM|^3, GM = 4902.799 km^3/s^2.
// A satellite at the Moon's centre gets NaN components.
void FORCEDUETOMOON(long double TEPH, TVECT3 RVEC, TMATR33 MATR, TVECT3& FORCE);

// The same for the Sun (Newcomb's series), GM = 1.32712438E+11 km^3/s^2.
void FORCEDUETOSUN(long double TEPH, TVECT3 RVEC, TMATR33 MATR, TVECT3& FORCE);

// Radiation pressure: SATREFLCOEF * (AU/d)^2 along the unit vector from the
// Sun to the satellite, d their distance, the Sun (low-accuracy formula)
// taken 0.0057755 day (the light time over one astronomical unit) before
// TEPH. There is no shadow: the pressure acts at every position. With
// SATREFLCOEF = 0 nothing is added; a satellite at the Sun's centre gets NaN.
void FORCEDUETOSOLPRES(long double TEPH, TVECT3 RVEC, TMATR33 MATR, TVECT3& FORCE);

}  // namespace satastro
