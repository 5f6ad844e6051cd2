/// \file
/// Perturbations by the Moon and the Sun as attracting bodies, and the
/// pressure of solar radiation.
///
/// Each routine takes the moment TEPH (MJD in TDB), the satellite's
/// geocentric position RVEC (km, fixed system: mean equator and equinox of
/// J2000.0) and MATR, the matrix from the mean system of date to the fixed
/// system, and ADDS its acceleration (km/s^2, fixed system) to FORCE. The
/// Moon and the Sun come from the ephemerides on the mean equator of date
/// (BRMEQUPOS) and are rotated into the fixed system with MATR.
#pragma once

#include <satastro/uncontyp.h>

namespace satastro {

/// Adds the Moon's perturbing acceleration to FORCE.
///
/// Given:
///  - TEPH: the moment, MJD (days), TDB.
///  - RVEC: the satellite's position, km, fixed system.
///  - MATR: the matrix mean system of date -> fixed system.
///  - FORCE: the acceleration so far, km/s^2.
///
/// Returned:
///  - FORCE: plus -GM (r - rM)/|r - rM|^3 - GM rM/|rM|^3, GM = 4902.799
///    km^3/s^2: the attraction on the satellite minus that on the Earth's
///    centre.
///
/// Notes:
///  - Calls MOONECLPOS (the full series) and BRMEQUPOS.
///  - A satellite at the Moon's centre gets NaN components.
void FORCEDUETOMOON(long double TEPH, TVECT3 RVEC, TMATR33 MATR, TVECT3& FORCE);

/// Adds the Sun's perturbing acceleration to FORCE.
///
/// Given:
///  - TEPH: the moment, MJD (days), TDB.
///  - RVEC: the satellite's position, km, fixed system.
///  - MATR: the matrix mean system of date -> fixed system.
///  - FORCE: the acceleration so far, km/s^2.
///
/// Returned:
///  - FORCE: plus the same difference of attractions as for the Moon,
///    GM = 1.32712438E+11 km^3/s^2.
///
/// Notes:
///  - Calls SUNNEWCOMB (Newcomb's series) and BRMEQUPOS.
///  - A satellite at the Sun's centre gets NaN components.
void FORCEDUETOSUN(long double TEPH, TVECT3 RVEC, TMATR33 MATR, TVECT3& FORCE);

/// Adds the acceleration of the solar radiation pressure to FORCE.
///
/// Given:
///  - TEPH: the moment, MJD (days), TDB.
///  - RVEC: the satellite's position, km, fixed system.
///  - MATR: the matrix mean system of date -> fixed system.
///  - FORCE: the acceleration so far, km/s^2.
///
/// Returned:
///  - FORCE: plus SATREFLCOEF (AU/d)^2, km/s^2, along the unit vector from
///    the Sun to the satellite, d their distance.
///
/// Notes:
///  - The Sun comes from SIMPLESUN, taken 0.0057755 day (the light time over
///    one astronomical unit) before TEPH.
///  - There is no shadow: the pressure acts at every position.
///  - Reads SATREFLCOEF (see @ref stores); with SATREFLCOEF = 0 nothing is
///    added.
///  - A satellite at the Sun's centre gets NaN components.
void FORCEDUETOSOLPRES(long double TEPH, TVECT3 RVEC, TMATR33 MATR, TVECT3& FORCE);

}  // namespace satastro
