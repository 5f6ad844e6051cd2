#include <satastro/unforceh.h>

#include <cstdint>

#include <satastro/unharmcs.h>
#include <satastro/unmathfn.h>

namespace satastro {

namespace {

// Working state of one evaluation, passed among the routines below.
std::uint16_t NHCS;         // running index into the coefficient store
long double XS, YS, ZS;     // position in the terrestrial system, km
long double RS;             // 1/r
long double XR, YR, ZR;     // x/r, y/r, z/r (ZR = sin of the latitude)
long double RR;             // 1/r^2
TVECT3 DR;                  // gradient of 1/r: -(x, y, z)/r^3
TVECT3 DX, DY, DZ;          // gradients of XR, YR, ZR
long double XAM, YAM;       // Re and Im of ((x + iy)/r)^m for the current order m
long double XAX, XAY;       // d XAM / d XR, d XAM / d YR
long double YAX, YAY;       // d YAM / d XR, d YAM / d YR
TREALARRAY<13> PL;          // PL[n]: m-th derivative of P_n at ZR
TREALARRAY<13> UL;          // UL[n]: (m+1)-th derivative of P_n at ZR
TREALARRAY<13> RL;          // RL[n]: (GEOFM/r) (GEOR0/r)^n

// The position in the terrestrial system and 1/r. At the origin 1/r is NaN,
// which carries into every later quantity.
void TOTRANSTOTERRA(TVECT3 VECTXCUR, TMATR33 SELTERM) {
  long double S[3];
  for (int I = 1; I <= 3; ++I) {
    long double SUM = 0.0L;
    for (int J = 1; J <= 3; ++J) SUM = SUM + SELTERM[I][J] * VECTXCUR[J];
    S[I - 1] = SUM;
  }
  XS = S[0];
  YS = S[1];
  ZS = S[2];
  const long double R2 = XS * XS + YS * YS + ZS * ZS;
  RS = (R2 == 0.0L) ? NOTANUMBER : xm::sqrt(1.0L / R2);
}

// The unit vector, 1/r^2 and the gradients of 1/r and of the unit vector.
void TOCLCSIMPLEDER() {
  XR = RS * XS;
  YR = RS * YS;
  ZR = RS * ZS;
  RR = RS * RS;
  DR[1] = -XR * RR;
  DR[2] = -YR * RR;
  DR[3] = -ZR * RR;
  DX[1] = DR[1] * XS + RS;
  DX[2] = DR[2] * XS;
  DX[3] = DR[3] * XS;
  DY[1] = DR[1] * YS;
  DY[2] = DR[2] * YS + RS;
  DY[3] = DR[3] * YS;
  DZ[1] = DR[1] * ZS;
  DZ[2] = DR[2] * ZS;
  DZ[3] = DR[3] * ZS + RS;
}

// RL for all degrees, the Legendre polynomials and their first derivatives
// (order 0), and xi^0 = 1 with zero derivatives.
void TOCLCINITRECUR() {
  const long double P = RS * GEOFM;  // mu/r
  const long double R = RS * GEOR0;  // R0/r
  RL[1] = R * P;
  RL[2] = RL[1] * R;
  PL[1] = ZR;
  PL[2] = 1.5L * (ZR * ZR) - 0.5L;
  UL[1] = 1.0L;
  UL[2] = 3.0L * ZR;
  for (int N = 3; N <= 13; ++N) {
    const long double Q = static_cast<long double>(N);
    RL[N] = R * RL[N - 1];
    PL[N] = ((2.0L * Q - 1.0L) / Q) * ZR * PL[N - 1] - ((Q - 1.0L) / Q) * PL[N - 2];
    UL[N] = Q * PL[N - 1] + ZR * UL[N - 1];
  }
  XAM = 1.0L;
  YAM = 0.0L;
  XAX = 0.0L;
  XAY = 0.0L;
  YAX = 0.0L;
  YAY = 0.0L;
}

// PL, UL from order M - 1 to order M, M >= 1, by the derivative recurrence
// P_n^(m+1) = (2n - 1) P_(n-1)^(m) + P_(n-2)^(m+1).
void TOCLCRECURP(std::uint8_t M) {
  const int K = (M >= 2) ? M : 2;
  for (int N = 1; N <= 13; ++N) PL[N] = UL[N];
  for (int N = 1; N <= K - 1; ++N) UL[N] = 0.0L;
  for (int N = K; N <= 13; ++N) {
    UL[N] = static_cast<long double>(2 * N - 1) * PL[N - 1];
    if (N >= K + 2) UL[N] = UL[N] + UL[N - 2];
  }
}

// xi^(m-1) to xi^m: multiplication by XR + i YR, with the product rule for
// the derivatives; every right-hand side uses the old values.
void TOCLCRECURXYM() {
  const long double XAM0 = XAM, YAM0 = YAM, XAX0 = XAX, XAY0 = XAY, YAX0 = YAX, YAY0 = YAY;
  XAM = XR * XAM0 - YR * YAM0;
  YAM = XR * YAM0 + YR * XAM0;
  XAX = XR * XAX0 + XAM0 - YR * YAX0;
  XAY = XR * XAY0 - YR * YAY0 - YAM0;
  YAX = XR * YAX0 + YAM0 + YR * XAX0;
  YAY = XR * YAY0 + YR * XAY0 + XAM0;
}

void TOCLCRECURM(std::uint8_t M) {
  if (M != 0) {
    TOCLCRECURP(M);
    TOCLCRECURXYM();
  }
}

// R := RL[N]; U := its gradient, (N + 1) RL[N-1] R0 times the gradient of 1/r.
void UPARTONE(std::uint8_t N, long double& R, TVECT3& U) {
  R = RL[N];
  const long double G = static_cast<long double>(N + 1) * RL[N - 1] * GEOR0;
  U[1] = G * DR[1];
  U[2] = G * DR[2];
  U[3] = G * DR[3];
}

// P := PL[N]; V := its gradient, UL[N] times the gradient of ZR.
void UPARTTWO(std::uint8_t N, long double& P, TVECT3& V) {
  P = PL[N];
  V[1] = UL[N] * DZ[1];
  V[2] = UL[N] * DZ[2];
  V[3] = UL[N] * DZ[3];
}

// The next coefficient pair, read with the running counter NC (N is not used
// for the lookup): zonal for M = 0, tesseral or sectorial otherwise.
void TOGETTWOCOEF(std::uint8_t /*N*/, std::uint8_t M, std::uint16_t& NC, long double& C, long double& S) {
  NC = static_cast<std::uint16_t>(NC + 1);
  if (M == 0) {
    C = CZON[NC];
    S = 0.0L;
  } else {
    C = CTES[NC];
    S = STES[NC];
  }
}

// O := C Re(xi^m) + S Im(xi^m); W := its gradient.
void UPARTTRE(long double C, long double S, long double& O, TVECT3& W) {
  O = XAM * C + YAM * S;
  const long double X = XAX * C + YAX * S;
  const long double Y = XAY * C + YAY * S;
  W[1] = X * DX[1] + Y * DY[1];
  W[2] = X * DX[2] + Y * DY[2];
  W[3] = X * DX[3] + Y * DY[3];
}

// Adds the gradient of all terms of order M (degrees max(2, M) to 12) to F,
// by the product rule on RL[N] * PL[N] * O.
void TOADDFORCEM(std::uint8_t M, TVECT3& F) {
  const int K = (M >= 2) ? M : 2;
  for (int NI = K; NI <= 12; ++NI) {
    const auto N = static_cast<std::uint8_t>(NI);
    long double R, P, C, S, O;
    TVECT3 U, V, W;
    UPARTONE(N, R, U);
    UPARTTWO(N, P, V);
    TOGETTWOCOEF(N, M, NHCS, C, S);
    UPARTTRE(C, S, O, W);
    for (int I = 1; I <= 3; ++I) F[I] = ((P * U[I] * O + F[I]) + R * V[I] * O) + P * R * W[I];
  }
}

}  // namespace

void FORCEDUETOGEOHARM(TVECT3 RC, TMATR33 CT, TMATR33 TC, TVECT3& FORCE) {
  NHCS = 1;
  TOTRANSTOTERRA(RC, CT);
  TOCLCSIMPLEDER();
  TOCLCINITRECUR();
  TVECT3 F;
  for (int MI = 0; MI <= 12; ++MI) {
    const auto M = static_cast<std::uint8_t>(MI);
    TOCLCRECURM(M);
    TOADDFORCEM(M, F);
    if (M == 0) NHCS = 0;  // the tesseral store is read from index 1
  }
  for (int I = 1; I <= 3; ++I)
    for (int J = 1; J <= 3; ++J) FORCE[I] = F[J] * TC[I][J] + FORCE[I];
}

}  // namespace satastro
