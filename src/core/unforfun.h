// Rotation matrices and 3x3 matrix algebra.
#pragma once

#include <satastro/uncontyp.h>

namespace satastro {

// The angle in [0, 2pi) whose sine and cosine are proportional to SINANGLE
// and COSANGLE; (0, 0) gives 3pi/2.
long double DATAN2(long double SINANGLE, long double COSANGLE);

// The angle in (-pi, pi] whose tangent is D/N, D and N being proportional
// to its sine and cosine: the arctangent of D/N, moved by a half turn when
// N < 0. The difference between the true and the eccentric anomaly.
long double ANOMALYDIFF(long double D, long double N);

// Julian centuries of TMJD from J2000.0: (TMJD - MJD2000) / JULIANC.
long double CENTURIES(long double TMJD);

// The rotation of the coordinate axes by ANGLE (radians) about axis IAXIS
// (1 = x, 2 = y, 3 = z): R1, R2, R3 of spherical astronomy. Any other axis
// gives the identity.
void FORROTMATR(int IAXIS, long double ANGLE, TMATR33& MATR);

// MC = MA * MB. The inputs are copies, so MC may be MA or MB.
void TOMULTMATR(TMATR33 MA, TMATR33 MB, TMATR33& MC);

// VP = P * V. The inputs are copies, so VP may be V.
void MULTMATRVEC(TMATR33 P, TVECT3 V, TVECT3& VP);

// MB = transpose of MA; MB may be MA.
void TRANSPMATR(TMATR33 MA, TMATR33& MB);

}  // namespace satastro
