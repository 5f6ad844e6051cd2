/// \file
/// The Earth's shadow on a satellite: the fraction of the Sun's disc a
/// satellite sees, by the conical model of the Earth's umbra and penumbra.
///
/// The Earth is a sphere of the equatorial radius GEOR0 and the Sun one of
/// SUNR0; both discs are taken as flat circles in the satellite's sky, and
/// the fraction is one minus the area the Earth's disc covers of the Sun's
/// (O. Montenbruck and E. Gill, Satellite Orbits, 2000, section 3.4.2).
/// Positions are geocentric, km, in any one frame.
#pragma once

#include <satastro/uncontyp.h>

namespace satastro {

/// The radius of the Sun's photosphere, km (the conical shadow's Sun).
inline constexpr long double SUNR0 = 696000.0L;

/// The apparent radii of the Sun and the Earth seen from a satellite, and
/// the angle between their centres.
///
/// Given:
///  - RSAT: the satellite, km, geocentric.
///  - RSUN: the Sun, km, geocentric, in the frame of RSAT.
///
/// Returned:
///  - A: the apparent radius of the Sun, arcsin(SUNR0 / |RSUN - RSAT|), rad.
///  - B: the apparent radius of the Earth, arcsin(GEOR0 / |RSAT|), rad.
///  - C: the angle between the directions to the Earth's and the Sun's
///    centres, rad in [0, pi], as the arctangent of |RSAT x RSUN| over
///    -RSAT . (RSUN - RSAT) (well conditioned at every angle).
///
/// Notes:
///  - The satellite is in the umbra where C < B - A, in the penumbra or the
///    annular shadow where |A - B| < C < A + B, in full sunlight where
///    C >= A + B. C - (A + B) and C - (B - A) change sign, smoothly, at the
///    penumbra's and the umbra's boundaries: the functions of the eclipse
///    events.
///  - A satellite on or inside the Earth's sphere (|RSAT| <= GEOR0), on or
///    inside the Sun's, or a NaN component gives NaN in all three.
void SHADOWANGLES(const TVECT3& RSAT, const TVECT3& RSUN, long double& A, long double& B, long double& C);

/// The illuminated fraction of the Sun's disc seen from a satellite.
///
/// Given:
///  - RSAT: the satellite, km, geocentric.
///  - RSUN: the Sun, km, geocentric, in the frame of RSAT.
///
/// Returned:
///  - 1 in full sunlight, 0 in the umbra, 1 - B^2/A^2 in the annular shadow
///    (the Earth's disc wholly inside the Sun's, C <= A - B), and in the
///    penumbra 1 - S/(pi A^2), S the area common to the two discs of radii A
///    and B at the distance C (the angles of SHADOWANGLES).
///
/// Notes:
///  - NaN where SHADOWANGLES gives NaN.
///  - Continuous across every boundary; the common area of two circles is
///    A^2 arccos(X/A) + B^2 arccos((C - X)/B) - C Y with
///    X = (C^2 + A^2 - B^2) / (2C), Y = sqrt(A^2 - X^2).
long double SHADOWFRACTION(const TVECT3& RSAT, const TVECT3& RSUN);

}  // namespace satastro
