/// \file
/// The right-hand side of a satellite's equations of motion, and the single
/// forces for the listings.
///
/// Position (km), velocity (km/s) and acceleration (km/s^2) are in the fixed
/// system (mean equator and equinox of J2000.0); the moment is an MJD in
/// UTC, from which the TDB moment of the ephemerides and the rotation
/// matrices are derived on every call (UT1 - UTC taken as 0).
#pragma once

#include <satastro/uncontyp.h>

namespace satastro {

/// The total acceleration of the forces selected by CHARSELF.
///
/// Given:
///  - UTC: the moment, MJD (days), UTC.
///  - RC: the position, km, fixed system.
///  - VC: the velocity, km/s, fixed system.
///
/// Returned:
///  - FORCE: the acceleration, km/s^2, fixed system (assigned):
///    'P' the central force only; 'H' the central force and the geopotential
///    harmonics; any other character: central force, harmonics, Moon, Sun,
///    solar radiation pressure and atmospheric drag.
///
/// Notes:
///  - Reads CHARSELF; through the forces, CZON, CTES, STES, SATREFLCOEF and
///    SATBALLCOEF; with all forces the drag writes ATMDENS and ALTISAT and
///    lowers ALTIMIN (see @ref stores).
///  - Beyond 'P' each call forms the matrices with FROMFIXTOTERRAM (the
///    nutation series twice) and CLCPRECMATR; with all forces it also
///    evaluates the Moon's full series and Newcomb's series.
///  - The right-hand side of the integrator (EVERRIGHTHAND).
void CLCRIGHTHANDCOOR(long double UTC, TVECT3 RC, TVECT3 VC, TVECT3& FORCE);

/// The acceleration of one force.
///
/// Given:
///  - CHF: the force: 'P' central force, 'H' harmonics alone, 'M' Moon,
///    'S' Sun, 'R' radiation pressure, 'A' drag.
///  - UTC: the moment, MJD (days), UTC.
///  - RC: the position, km, fixed system.
///  - VC: the velocity, km/s, fixed system.
///
/// Returned:
///  - FORCE: the acceleration of that force alone, km/s^2, fixed system
///    (assigned); any other character gives the zero vector.
///
/// Notes:
///  - Forms the matrices (FROMFIXTOTERRAM, CLCPRECMATR) whatever the force.
///  - Does not read CHARSELF; the forces read their stores as in
///    CLCRIGHTHANDCOOR, and 'A' writes the drag diagnostics (see @ref stores).
void TOSELECTFORCE(char CHF, long double UTC, TVECT3 RC, TVECT3 VC, TVECT3& FORCE);

}  // namespace satastro
