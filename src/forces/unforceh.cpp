#include <satastro/unforceh.h>


#include <satastro/unharmcs.h>
#include <satastro/unmathfn.h>

namespace satastro {

namespace {

// Highest degree and order of the sum.
constexpr int NMAX = 12;

// The integer and rational factors of the recursions as 80-bit constants,
// index n = 0 to NMAX: n, n + 1, 2n - 1, and the Legendre recursion factors
// (2n - 1)/n and (n - 1)/n, each the correctly rounded quotient, as the
// division of the two exact integers would give it at run time.
struct TFACTORS {
  long double N[NMAX + 1]{};
  long double NPLUS1[NMAX + 1]{};
  long double TWONMINUS1[NMAX + 1]{};
  long double LEGA[NMAX + 1]{};
  long double LEGB[NMAX + 1]{};
};
constexpr TFACTORS FACTORS = [] {
  TFACTORS T;
  for (int N = 0; N <= NMAX; ++N) {
    const long double Q = static_cast<long double>(N);
    T.N[N] = Q;
    T.NPLUS1[N] = Q + 1.0L;
    T.TWONMINUS1[N] = 2.0L * Q - 1.0L;
    if (N >= 1) {
      T.LEGA[N] = (2.0L * Q - 1.0L) / Q;
      T.LEGB[N] = (Q - 1.0L) / Q;
    }
  }
  return T;
}();

}  // namespace

// The gradient of the sum is formed term by term by the product rule on
//   RL[n] * PL[n] * O,   RL[n] = (GEOFM/r) (GEOR0/r)^n,
//   PL[n] = P_n^(m)(z/r),  O = C Re(xi^m) + S Im(xi^m),  xi = (x + iy)/r,
// with (x, y, z) the position in the terrestrial system. The orders m run
// from 0 to 12 and, within each order, the degrees n from max(2, m) to 12;
// the force is accumulated in that order. Everything is local to the call;
// the coefficients are those of ZON, TES and STS.
void FORCEDUETOGEOHARMX(const TREALARRAY<12>& ZON, const TREALARRAY<77>& TES, const TREALARRAY<77>& STS,
                       const TVECT3& RC, const TMATR33& CT, const TMATR33& TC, TVECT3& FORCE) {
  // The position in the terrestrial system and 1/r. At the origin 1/r is
  // NaN, which carries into every later quantity.
  long double S[3];
  for (int I = 1; I <= 3; ++I) {
    long double SUM = 0.0L;
    for (int J = 1; J <= 3; ++J) SUM = SUM + CT[I][J] * RC[J];
    S[I - 1] = SUM;
  }
  const long double XS = S[0], YS = S[1], ZS = S[2];
  const long double R2 = XS * XS + YS * YS + ZS * ZS;
  const long double RS = (R2 == 0.0L) ? NOTANUMBER : xm::sqrt(1.0L / R2);

  // The unit vector (ZR = sin of the latitude), 1/r^2, and the gradients of
  // 1/r (DR), of x/r (DX), y/r (DY) and z/r (DZ).
  const long double XR = RS * XS, YR = RS * YS, ZR = RS * ZS;
  const long double RR = RS * RS;
  const long double DR1 = -XR * RR, DR2 = -YR * RR, DR3 = -ZR * RR;
  const long double DX1 = DR1 * XS + RS, DX2 = DR2 * XS, DX3 = DR3 * XS;
  const long double DY1 = DR1 * YS, DY2 = DR2 * YS + RS, DY3 = DR3 * YS;
  const long double DZ1 = DR1 * ZS, DZ2 = DR2 * ZS, DZ3 = DR3 * ZS + RS;

  // RL[n] for all degrees, and the Legendre polynomials PL and their first
  // derivatives UL at ZR (order 0).
  long double RL[NMAX + 1];
  long double LEG[2][NMAX + 1];  // PL and UL; the roles swap from order to order
  long double* PL = LEG[0];
  long double* UL = LEG[1];
  {
    const long double P = RS * GEOFM;  // mu/r
    const long double R = RS * GEOR0;  // R0/r
    RL[1] = R * P;
    RL[2] = RL[1] * R;
    PL[1] = ZR;
    PL[2] = 1.5L * (ZR * ZR) - 0.5L;
    UL[1] = 1.0L;
    UL[2] = 3.0L * ZR;
    for (int N = 3; N <= NMAX; ++N) {
      RL[N] = R * RL[N - 1];
      PL[N] = FACTORS.LEGA[N] * ZR * PL[N - 1] - FACTORS.LEGB[N] * PL[N - 2];
      UL[N] = FACTORS.N[N] * PL[N - 1] + ZR * UL[N - 1];
    }
  }

  // What depends on the degree alone: the gradient of RL[n],
  // (n + 1) RL[n-1] R0 times the gradient of 1/r.
  long double U1[NMAX + 1], U2[NMAX + 1], U3[NMAX + 1];
  for (int N = 2; N <= NMAX; ++N) {
    const long double G = FACTORS.NPLUS1[N] * RL[N - 1] * GEOR0;
    U1[N] = G * DR1;
    U2[N] = G * DR2;
    U3[N] = G * DR3;
  }

  // xi^m = XAM + i YAM and its derivatives by x/r (XAX, YAX) and by y/r
  // (XAY, YAY); xi^0 = 1.
  long double XAM = 1.0L, YAM = 0.0L;
  long double XAX = 0.0L, XAY = 0.0L, YAX = 0.0L, YAY = 0.0L;

  // The coefficients: zonal C(n,0) = CZON[n] with S = 0 for order 0, then
  // CTES, STES in their stored order, read with the running index NC.
  int NC = 0;
  long double F1 = 0.0L, F2 = 0.0L, F3 = 0.0L;
  for (int M = 0; M <= NMAX; ++M) {
    const int K = (M >= 2) ? M : 2;
    if (M != 0) {
      // PL, UL from order M - 1 to order M by the derivative recurrence
      // P_n^(m+1) = (2n - 1) P_(n-1)^(m) + P_(n-2)^(m+1): the old UL becomes
      // PL, and the new UL is written over the old PL. Only the degrees from
      // K up are formed; below K the derivative of order M + 1 is zero, and
      // of those zeros only UL[1] of order 1 is read (as PL[1] of order 2).
      long double* const NEWUL = PL;
      PL = UL;
      UL = NEWUL;
      if (M == 1) UL[1] = 0.0L;
      UL[K] = FACTORS.TWONMINUS1[K] * PL[K - 1];
      if (K < NMAX) UL[K + 1] = FACTORS.TWONMINUS1[K + 1] * PL[K];
      for (int N = K + 2; N <= NMAX; ++N) UL[N] = FACTORS.TWONMINUS1[N] * PL[N - 1] + UL[N - 2];
      // xi^(m-1) to xi^m: multiplication by XR + i YR, with the product rule
      // for the derivatives; every right-hand side uses the old values.
      const long double XAM0 = XAM, YAM0 = YAM, XAX0 = XAX, XAY0 = XAY, YAX0 = YAX, YAY0 = YAY;
      XAM = XR * XAM0 - YR * YAM0;
      YAM = XR * YAM0 + YR * XAM0;
      XAX = XR * XAX0 + XAM0 - YR * YAX0;
      XAY = XR * XAY0 - YR * YAY0 - YAM0;
      YAX = XR * YAX0 + YAM0 + YR * XAX0;
      YAY = XR * YAY0 + YR * XAY0 + XAM0;
    }
    for (int N = K; N <= NMAX; ++N) {
      long double C, SN;
      if (M == 0) {
        C = ZON[N];
        SN = 0.0L;
      } else {
        ++NC;
        C = TES[NC];
        SN = STS[NC];
      }
      const long double P = PL[N], R = RL[N];
      const long double V1 = UL[N] * DZ1, V2 = UL[N] * DZ2, V3 = UL[N] * DZ3;
      const long double O = XAM * C + YAM * SN;
      const long double X = XAX * C + YAX * SN;
      const long double Y = XAY * C + YAY * SN;
      const long double W1 = X * DX1 + Y * DY1;
      const long double W2 = X * DX2 + Y * DY2;
      const long double W3 = X * DX3 + Y * DY3;
      const long double PR = P * R;
      F1 = ((P * U1[N] * O + F1) + R * V1 * O) + PR * W1;
      F2 = ((P * U2[N] * O + F2) + R * V2 * O) + PR * W2;
      F3 = ((P * U3[N] * O + F3) + R * V3 * O) + PR * W3;
    }
  }

  // Into the fixed system, added to FORCE. Every input has been read before
  // FORCE is written, so FORCE may be the same array as one of them.
  const long double F[3] = {F1, F2, F3};
  long double OUT[3] = {FORCE[1], FORCE[2], FORCE[3]};
  for (int I = 1; I <= 3; ++I)
    for (int J = 1; J <= 3; ++J) OUT[I - 1] = F[J - 1] * TC[I][J] + OUT[I - 1];
  FORCE[1] = OUT[0];
  FORCE[2] = OUT[1];
  FORCE[3] = OUT[2];
}

void FORCEDUETOGEOHARM(const TVECT3& RC, const TMATR33& CT, const TMATR33& TC, TVECT3& FORCE) {
  FORCEDUETOGEOHARMX(CZON, CTES, STES, RC, CT, TC, FORCE);
}

void FORCEDUETOGEOHARMX(const THARMCOEFS& H, const TVECT3& RC, const TMATR33& CT, const TMATR33& TC,
                       TVECT3& FORCE) {
  FORCEDUETOGEOHARMX(H.CZON, H.CTES, H.STES, RC, CT, TC, FORCE);
}

}  // namespace satastro
