/*
 * Recovers angles from sine and cosine parts, counts Julian centuries, and builds, multiplies,
 * applies and transposes 3x3 matrices. The functions keep no state between calls. Matrix inputs
 * arrive as copies, so results can be written element by element even over an input.
 */
#include <satastro/unforfun.h>

#include <satastro/unmathfn.h>

namespace satastro {

long double DATAN2(long double SINANGLE, long double COSANGLE) {
  long double A;
  if (COSANGLE != 0.0L) {
    A = xm::atan(SINANGLE / COSANGLE);
    // The ratio loses the signs, so (-1, -1) first gives pi/4 and this half turn makes it 5pi/4;
    // (-1, 1) gives -pi/4, which the full turn below makes 7pi/4.
    if (COSANGLE < 0.0L) A = A + PI;
  } else if (SINANGLE > 0.0L) {
    A = PI / 2.0L;
  } else {
    A = 3.0L * PI / 2.0L;
  }
  if (A < 0.0L) A = A + PI22;
  return A;
}

long double ANOMALYDIFF(long double D, long double N) {
  long double T = xm::atan(D / N);
  // D = N = -1 gives pi/4 - pi = -3pi/4.
  if (N < 0.0L) T = (D < 0.0L) ? T - PI : T + PI;
  return T;
}

long double CENTURIES(long double TMJD) { return (TMJD - MJD2000) / JULIANC; }

void FORROTMATR(int IAXIS, long double ANGLE, TMATR33& MATR) {
  long double S, C;
  xm::sincos(ANGLE, S, C);
  // Starting from the identity clears the caller's old elements, so each case sets only the four
  // that depend on the angle.
  MATR = TMATR33{};
  for (int i = 1; i <= 3; ++i) MATR[i][i] = 1.0L;
  switch (IAXIS) {
    case 1:
      MATR[2][2] = C;
      MATR[2][3] = S;
      MATR[3][2] = -S;
      MATR[3][3] = C;
      break;
    case 2:
      MATR[1][1] = C;
      MATR[1][3] = -S;
      MATR[3][1] = S;
      MATR[3][3] = C;
      break;
    case 3:
      MATR[1][1] = C;
      MATR[1][2] = S;
      MATR[2][1] = -S;
      MATR[2][2] = C;
      break;
    default:
      break;
  }
}

void TOMULTMATR(TMATR33 MA, TMATR33 MB, TMATR33& MC) {
  for (int i = 1; i <= 3; ++i) {
    for (int j = 1; j <= 3; ++j) {
      long double S = 0.0L;
      for (int k = 1; k <= 3; ++k) S = S + MA[i][k] * MB[k][j];
      MC[i][j] = S;
    }
  }
}

void MULTMATRVEC(TMATR33 P, TVECT3 V, TVECT3& VP) {
  for (int i = 1; i <= 3; ++i) {
    long double S = 0.0L;
    for (int j = 1; j <= 3; ++j) S = S + P[i][j] * V[j];
    VP[i] = S;
  }
}

void TRANSPMATR(TMATR33 MA, TMATR33& MB) {
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) MB[i][j] = MA[j][i];
}

}  // namespace satastro
