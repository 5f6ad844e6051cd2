// The geopotential harmonics against the routine they were rewritten from:
// the same bits on a table of positions, rotations and coefficient stores.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include <satastro/uncontyp.h>
#include <satastro/unforceh.h>
#include <satastro/unforfun.h>
#include <satastro/unharmcs.h>
#include <satastro/unmathfn.h>

#include "test_bits.h"

namespace satastro {
namespace {

// ------------------------------------------------------------------------
// The routine as it stood before the rewrite, copied verbatim (only renamed):
// working state at namespace level, inputs by value.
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
  RS = (R2 == 0.0L) ? std::numeric_limits<long double>::quiet_NaN() : xm::sqrt(1.0L / R2);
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


void REFERENCEGEOHARM(TVECT3 RC, TMATR33 CT, TMATR33 TC, TVECT3& FORCE) {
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

// ------------------------------------------------------------------------

std::string BITS(long double A) {
  unsigned char B[10];
  std::memcpy(B, &A, 10);
  static const char* HEX = "0123456789abcdef";
  std::string S;
  for (int I = 9; I >= 0; --I) {
    S += HEX[B[I] >> 4];
    S += HEX[B[I] & 15];
  }
  return S;
}

TVECT3 VEC(long double X, long double Y, long double Z) { return TVECT3{{X, Y, Z}}; }

// The position at radius R (km), latitude LAT and longitude LON (degrees).
TVECT3 SPHERICAL(long double R, long double LAT, long double LON) {
  const long double B = LAT * GRARAD, L = LON * GRARAD;
  return VEC(R * std::cos(B) * std::cos(L), R * std::cos(B) * std::sin(L), R * std::sin(B));
}

// A rotation that mixes all components, and its transpose.
struct TROTATION {
  TMATR33 CT, TC;
};
TROTATION IDENTITYROT() {
  TROTATION T;
  FORROTMATR(3, 0.0L, T.CT);
  T.TC = T.CT;
  return T;
}
TROTATION TILTED(long double A1, long double A3) {
  TMATR33 X, Z;
  FORROTMATR(1, A1, X);
  FORROTMATR(3, A3, Z);
  TROTATION T;
  TOMULTMATR(Z, X, T.CT);
  TRANSPMATR(T.CT, T.TC);
  return T;
}

// The positions: every degree of freedom of the recursions and the degenerate
// places, from below the surface to beyond the geostationary radius.
std::vector<TVECT3> POSITIONS() {
  std::vector<TVECT3> P;
  // On the axis, both signs of z and of the zero x and y.
  const long double AXIS[] = {6378.1363L, 6678.0L, 42164.0L};
  for (long double Z : AXIS) {
    P.push_back(VEC(0.0L, 0.0L, Z));
    P.push_back(VEC(0.0L, 0.0L, -Z));
    P.push_back(VEC(-0.0L, 0.0L, Z));
    P.push_back(VEC(0.0L, -0.0L, -Z));
    P.push_back(VEC(-0.0L, -0.0L, Z));
  }
  // Near the poles: a few metres and a few millimetres off the axis.
  P.push_back(VEC(1.0E-3L, 2.0E-3L, 7000.0L));
  P.push_back(VEC(-1.0E-6L, 3.0E-6L, -7000.0L));
  P.push_back(SPHERICAL(6778.0L, 89.9999L, 30.0L));
  P.push_back(SPHERICAL(6778.0L, -89.99L, -150.0L));
  // In the equator plane, z = +0 and -0.
  P.push_back(VEC(7000.0L, 0.0L, 0.0L));
  P.push_back(VEC(0.0L, -7000.0L, -0.0L));
  P.push_back(VEC(-26560.0L, 1.0L, 0.0L));
  // LEO to GEO over the latitudes and longitudes.
  const long double RADII[] = {6378.1363L, 6678.0L, 7178.0L, 12000.0L, 26560.0L, 42164.0L};
  const long double LATS[] = {-75.0L, -30.0L, 0.5L, 23.4L, 51.6L, 87.0L};
  const long double LONS[] = {-179.0L, -91.0L, -12.0L, 0.0L, 37.0L, 90.0L, 133.0L, 180.0L};
  for (long double R : RADII)
    for (long double B : LATS)
      for (long double L : LONS) P.push_back(SPHERICAL(R, B, L));
  // Inside the Earth, far out, and extreme magnitudes.
  P.push_back(VEC(100.0L, -50.0L, 20.0L));
  P.push_back(VEC(1.0E6L, 2.0E6L, -3.0E6L));
  P.push_back(VEC(1.0E-300L, 0.0L, 1.0E-300L));
  P.push_back(VEC(1.0E300L, 1.0E300L, 0.0L));
  return P;
}

// Runs both routines from the same initial FORCE and compares the bits.
void EXPECTSAMEBITS(const TVECT3& RC, const TROTATION& T, const TVECT3& START, const std::string& WHAT) {
  TVECT3 WANT = START, GOT = START;
  REFERENCEGEOHARM(RC, T.CT, T.TC, WANT);
  FORCEDUETOGEOHARM(RC, T.CT, T.TC, GOT);
  for (int I = 1; I <= 3; ++I)
    EXPECT_TRUE(SAMEBITS(GOT[I], WANT[I]))
        << WHAT << " r = (" << static_cast<double>(RC[1]) << ", " << static_cast<double>(RC[2]) << ", "
        << static_cast<double>(RC[3]) << ") component " << I << ": " << BITS(GOT[I]) << " want "
        << BITS(WANT[I]);
}

// Every position under three rotations and three initial values of FORCE
// (the routine adds to it: +0, -0 and a value of its own size).
void EXPECTSAMEBITSEVERYWHERE(const std::string& WHAT) {
  const TROTATION ROTS[] = {IDENTITYROT(), TILTED(0.4L, 2.1L), TILTED(-1.3L, -0.7L)};
  const TVECT3 STARTS[] = {TVECT3{}, VEC(-0.0L, -0.0L, -0.0L), VEC(1.0E-6L, -3.0E-7L, 2.0E-9L)};
  for (const TVECT3& RC : POSITIONS())
    for (const TROTATION& T : ROTS)
      for (const TVECT3& S : STARTS) EXPECTSAMEBITS(RC, T, S, WHAT);
}

// Saves the coefficient store and puts it back, so that the order of the
// tests does not matter.
class HarmonicsRewrite : public ::testing::Test {
 protected:
  void SetUp() override {
    SAVEDZON = CZON;
    SAVEDTESC = CTES;
    SAVEDTESS = STES;
  }
  void TearDown() override {
    CZON = SAVEDZON;
    CTES = SAVEDTESC;
    STES = SAVEDTESS;
  }
  TREALARRAY<12> SAVEDZON;
  TREALARRAY<77> SAVEDTESC, SAVEDTESS;
};

TEST_F(HarmonicsRewrite, SameBitsWithTheLoadedCoefficients) {
  HARMCSVALUE();
  EXPECTSAMEBITSEVERYWHERE("HARMCSVALUE");
}

TEST_F(HarmonicsRewrite, SameBitsWithAnEmptyStore) {
  CZON = TREALARRAY<12>{};
  CTES = TREALARRAY<77>{};
  STES = TREALARRAY<77>{};
  EXPECTSAMEBITSEVERYWHERE("zero store");
}

// Changes a user may make: one zonal, one tesseral and one sectorial term
// scaled, the unused CZON[1] set, negative zeros, an infinity and a NaN in
// the store (which then carry into the result as the old routine did).
TEST_F(HarmonicsRewrite, SameBitsAfterChangesOfTheStore) {
  struct TCHANGE {
    const char* WHAT;
    void (*APPLY)();
  };
  const TCHANGE CHANGES[] = {
      {"J2 doubled, C(3,1) and S(12,12) set", [] {
         CZON[2] = 2.0L * CZON[2];
         CTES[2] = 1.0E-5L;
         STES[77] = -3.0E-7L;
       }},
      {"CZON[1] set (never read)", [] { CZON[1] = 123.0L; }},
      {"negative zeros", [] {
         CZON[5] = -0.0L;
         CTES[12] = -0.0L;
         STES[12] = -0.0L;
         STES[1] = -0.0L;
       }},
      {"infinite C(4,2)", [] { CTES[14] = std::numeric_limits<long double>::infinity(); }},
      {"NaN S(7,5)", [] { STES[44] = std::numeric_limits<long double>::quiet_NaN(); }},
      {"NaN C(6,0)", [] { CZON[6] = std::numeric_limits<long double>::quiet_NaN(); }},
  };
  for (const TCHANGE& C : CHANGES) {
    HARMCSVALUE();
    C.APPLY();
    EXPECTSAMEBITSEVERYWHERE(C.WHAT);
  }
}

// The Earth's centre gives NaN in every component, as documented, and so
// does a NaN position.
TEST_F(HarmonicsRewrite, CentreAndNaNPositionGiveNaN) {
  HARMCSVALUE();
  const long double NAN_ = std::numeric_limits<long double>::quiet_NaN();
  const TVECT3 BAD[] = {VEC(0.0L, 0.0L, 0.0L), VEC(-0.0L, -0.0L, -0.0L), VEC(NAN_, 7000.0L, 0.0L)};
  for (const TVECT3& RC : BAD) {
    TVECT3 F;
    FORCEDUETOGEOHARM(RC, IDENTITYROT().CT, IDENTITYROT().TC, F);
    for (int I = 1; I <= 3; ++I) EXPECT_TRUE(std::isnan(F[I]));
    EXPECTSAMEBITS(RC, TILTED(0.4L, 2.1L), TVECT3{}, "degenerate");
  }
}

// The result may be written into the array that holds the position, or a row
// of a rotation: every input is read as it was on entry.
TEST_F(HarmonicsRewrite, OutputMayBeAnInput) {
  HARMCSVALUE();
  const TROTATION T = TILTED(0.4L, 2.1L);
  const TVECT3 RC = SPHERICAL(6778.0L, 51.6L, 37.0L);
  {
    TVECT3 WANT = RC, GOT = RC;
    REFERENCEGEOHARM(RC, T.CT, T.TC, WANT);
    FORCEDUETOGEOHARM(GOT, T.CT, T.TC, GOT);
    for (int I = 1; I <= 3; ++I) EXPECT_TRUE(SAMEBITS(GOT[I], WANT[I])) << "FORCE = RC, " << I;
  }
  for (int ROW = 1; ROW <= 3; ++ROW) {
    TROTATION U = T;
    TVECT3 WANT = T.TC[ROW];
    REFERENCEGEOHARM(RC, T.CT, T.TC, WANT);
    FORCEDUETOGEOHARM(RC, U.CT, U.TC, U.TC[ROW]);
    for (int I = 1; I <= 3; ++I) EXPECT_TRUE(SAMEBITS(U.TC[ROW][I], WANT[I])) << "FORCE = TC row " << ROW;
    U = T;
    WANT = T.CT[ROW];
    REFERENCEGEOHARM(RC, T.CT, T.TC, WANT);
    FORCEDUETOGEOHARM(RC, U.CT, U.TC, U.CT[ROW]);
    for (int I = 1; I <= 3; ++I) EXPECT_TRUE(SAMEBITS(U.CT[ROW][I], WANT[I])) << "FORCE = CT row " << ROW;
  }
}

}  // namespace
}  // namespace satastro
