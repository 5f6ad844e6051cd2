// The right-hand side of a satellite's equations of motion, and the single
// forces for the listings. Position (km), velocity (km/s) and acceleration
// (km/s^2) are in the fixed system (mean equator and equinox of J2000.0);
// the moment is an MJD in UTC, from which the TDB moment of the ephemerides
// and the rotation matrices are derived on every call (UT1 - UTC taken as 0).
#pragma once

#include <satastro/uncontyp.h>

namespace satastro {

// FORCE := the total acceleration, the forces selected by CHARSELF:
//   'P'  the central force only;
//   'H'  the central force and the geopotential harmonics;
//   any other character: central force, harmonics, Moon, Sun, solar
//        radiation pressure and atmospheric drag (which updates ATMDENS,
//        ALTISAT and ALTIMIN).
void CLCRIGHTHANDCOOR(long double UTC, TVECT3 RC, TVECT3 VC, TVECT3& FORCE);

// FORCE := the acceleration of the one force selected by CHF: 'P' central
// force, 'H' harmonics alone, 'M' Moon, 'S' Sun, 'R' radiation pressure,
// 'A' drag; any other character gives the zero vector.
void TOSELECTFORCE(char CHF, long double UTC, TVECT3 RC, TVECT3 VC, TVECT3& FORCE);

}  // namespace satastro
