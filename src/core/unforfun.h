/// \file
/// Angles from sine and cosine, rotation matrices and 3x3 matrix algebra,
/// and Julian centuries from J2000.0.
///
/// The matrix routines take their inputs as copies, so an output may be the
/// same array as an input (TOMULTMATR(A, B, A) replaces A by A * B).
#pragma once

#include <satastro/uncontyp.h>

namespace satastro {

/// The angle in [0, 2pi) whose sine and cosine are proportional to SINANGLE
/// and COSANGLE.
///
/// Given:
///  - SINANGLE: a quantity proportional to the sine of the angle.
///  - COSANGLE: one proportional to its cosine, in the same unit.
///
/// Returned:
///  - the angle, rad: arctan(SINANGLE/COSANGLE), plus pi when COSANGLE < 0,
///    plus 2pi when still negative.
///
/// Notes:
///  - Only the ratio and the signs matter: y and x of a vector may be given.
///  - COSANGLE = 0 gives pi/2 when SINANGLE > 0 and 3pi/2 otherwise, so
///    (0, 0) gives 3pi/2.
///  - A negative angle smaller than half a unit in the last place of 2pi
///    becomes 2pi itself when 2pi is added.
///  - A NaN argument gives NaN, except a NaN SINANGLE with COSANGLE = 0,
///    which gives 3pi/2.
long double DATAN2(long double SINANGLE, long double COSANGLE);

/// The angle in (-pi, pi] whose sine and cosine are proportional to D and N.
///
/// Given:
///  - D: a quantity proportional to the sine of the angle.
///  - N: one proportional to its cosine, in the same unit.
///
/// Returned:
///  - the angle, rad: arctan(D/N), moved by a half turn when N < 0 (plus
///    pi for D >= 0, minus pi for D < 0).
///
/// Notes:
///  - Used for the difference between the true and the eccentric anomaly,
///    which exceeds a quarter turn near the perigee of orbits with e above
///    about 0.943; where N > 0 it is the plain arctangent.
///  - N = 0 gives pi/2 or -pi/2 (the sign of D/N); D = N = 0 gives NaN.
long double ANOMALYDIFF(long double D, long double N);

/// Julian centuries from J2000.0.
///
/// Given:
///  - TMJD: moment, MJD (days), in the time scale of the caller.
///
/// Returned:
///  - (TMJD - MJD2000) / JULIANC, Julian centuries.
///
/// Notes:
///  - NaN and infinities carry through.
long double CENTURIES(long double TMJD);

/// The elementary rotation matrix R1, R2 or R3 of spherical astronomy.
///
/// Given:
///  - IAXIS: the axis, 1 = x, 2 = y, 3 = z.
///  - ANGLE: the rotation angle, rad.
///
/// Returned:
///  - MATR: with c = cos ANGLE, s = sin ANGLE, the rows are
///    (1, 0, 0), (0, c, s), (0, -s, c) for axis 1;
///    (c, 0, -s), (0, 1, 0), (s, 0, c) for axis 2;
///    (c, s, 0), (-s, c, 0), (0, 0, 1) for axis 3.
///
/// Notes:
///  - A rotation of the coordinate axes, not of the vector: a positive angle
///    turns the axes counterclockwise seen from the positive end of the axis.
///  - Any other IAXIS gives the identity.
void FORROTMATR(int IAXIS, long double ANGLE, TMATR33& MATR);

/// The matrix product MC = MA * MB.
///
/// Given:
///  - MA, MB: the factors (copies).
///
/// Returned:
///  - MC: element [i][j] is the sum of MA[i][k] * MB[k][j], k = 1, 2, 3 in
///    that order.
///
/// Notes:
///  - MC may be MA or MB.
void TOMULTMATR(TMATR33 MA, TMATR33 MB, TMATR33& MC);

/// The matrix-vector product VP = P * V.
///
/// Given:
///  - P: the matrix (a copy).
///  - V: the vector (a copy).
///
/// Returned:
///  - VP: element i is the sum of P[i][j] * V[j], j = 1, 2, 3 in that order.
///
/// Notes:
///  - VP may be V: MULTMATRVEC(P, V, V) rotates V in place.
void MULTMATRVEC(TMATR33 P, TVECT3 V, TVECT3& VP);

/// The transpose MB of MA.
///
/// Given:
///  - MA: the matrix (a copy).
///
/// Returned:
///  - MB: MB[i][j] = MA[j][i].
///
/// Notes:
///  - MB may be MA. For a rotation matrix the transpose is the inverse.
void TRANSPMATR(TMATR33 MA, TMATR33& MB);

}  // namespace satastro
