#include <satastro/shadow.h>

#include <cmath>

#include <satastro/unforfun.h>
#include <satastro/unmathfn.h>

namespace satastro {

namespace {

// arcsin of x in [0, 1], rad.
long double arcsin01(long double x) { return DATAN2(x, xm::sqrt((1.0L - x) * (1.0L + x))); }

// arccos of x in [-1, 1], rad in [0, pi].
long double arccos(long double x) {
  if (x >= 1.0L) return 0.0L;
  if (x <= -1.0L) return PI;
  return DATAN2(xm::sqrt((1.0L - x) * (1.0L + x)), x);
}

}  // namespace

void SHADOWANGLES(const TVECT3& RSAT, const TVECT3& RSUN, long double& A, long double& B, long double& C) {
  A = B = C = NOTANUMBER;
  TVECT3 D;  // from the satellite to the Sun
  for (int k = 1; k <= 3; ++k) D[k] = RSUN[k] - RSAT[k];
  const long double R = xm::sqrt(RSAT[1] * RSAT[1] + RSAT[2] * RSAT[2] + RSAT[3] * RSAT[3]);
  const long double DS = xm::sqrt(D[1] * D[1] + D[2] * D[2] + D[3] * D[3]);
  // Also false for NaN.
  if (!(R > GEOR0) || !(DS > SUNR0) || !std::isfinite(R) || !std::isfinite(DS)) return;
  A = arcsin01(SUNR0 / DS);
  B = arcsin01(GEOR0 / R);
  // The angle at the satellite between -RSAT and D: |RSAT x D| = |RSAT x RSUN|.
  const long double X1 = RSAT[2] * RSUN[3] - RSAT[3] * RSUN[2];
  const long double X2 = RSAT[3] * RSUN[1] - RSAT[1] * RSUN[3];
  const long double X3 = RSAT[1] * RSUN[2] - RSAT[2] * RSUN[1];
  const long double SINC = xm::sqrt(X1 * X1 + X2 * X2 + X3 * X3);
  const long double COSC = -(RSAT[1] * D[1] + RSAT[2] * D[2] + RSAT[3] * D[3]);
  C = DATAN2(SINC, COSC);
  if (SINC == 0.0L && COSC == 0.0L) C = NOTANUMBER;
}

long double SHADOWFRACTION(const TVECT3& RSAT, const TVECT3& RSUN) {
  long double A, B, C;
  SHADOWANGLES(RSAT, RSUN, A, B, C);
  if (std::isnan(A) || std::isnan(C)) return NOTANUMBER;
  if (C >= A + B) return 1.0L;
  if (C <= B - A) return 0.0L;
  if (C <= A - B) return 1.0L - (B * B) / (A * A);
  const long double X = (C * C + A * A - B * B) / (2.0L * C);
  const long double Y2 = A * A - X * X;
  const long double Y = Y2 > 0.0L ? xm::sqrt(Y2) : 0.0L;
  const long double S = A * A * arccos(X / A) + B * B * arccos((C - X) / B) - C * Y;
  long double F = 1.0L - S / (PI * A * A);
  if (F < 0.0L) F = 0.0L;
  if (F > 1.0L) F = 1.0L;
  return F;
}

}  // namespace satastro
