// The central force, the geopotential harmonics and their coefficient store,
// the satellite coefficients and the drag model.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <satastro/uncontyp.h>
#include <satastro/unforatm.h>
#include <satastro/unforceh.h>
#include <satastro/unforcem.h>
#include <satastro/unforfun.h>
#include <satastro/unforsop.h>
#include <satastro/unharmcs.h>

using namespace satastro;

namespace {

TMATR33 IDENTITY() {
  TMATR33 M;
  FORROTMATR(0, 0.0L, M);
  return M;
}

TVECT3 VEC(long double X, long double Y, long double Z) {
  TVECT3 V;
  V[1] = X;
  V[2] = Y;
  V[3] = Z;
  return V;
}

long double NORM(const TVECT3& V) { return std::sqrt(V[1] * V[1] + V[2] * V[2] + V[3] * V[3]); }

// The harmonic acceleration of the store at a terrestrial position.
TVECT3 HARMONIC(const TVECT3& R) {
  TVECT3 F;
  FORCEDUETOGEOHARM(R, IDENTITY(), IDENTITY(), F);
  return F;
}

long double BINOMIAL(int N, int K) {
  long double B = 1.0L;
  for (int I = 1; I <= K; ++I) B = B * static_cast<long double>(N - K + I) / static_cast<long double>(I);
  return B;
}

// The m-th derivative of the Legendre polynomial P_n at T, from the explicit
// polynomial P_n(t) = 2^-n sum_k (-1)^k C(n,k) C(2n-2k,n) t^(n-2k),
// differentiated term by term (independent of the recursions under test).
long double LEGENDREDERIV(int N, int M, long double T) {
  long double SUM = 0.0L;
  for (int K = 0; 2 * K <= N; ++K) {
    const int P = N - 2 * K;
    if (P < M) continue;
    long double C = BINOMIAL(N, K) * BINOMIAL(2 * N - 2 * K, N);
    if (K % 2 == 1) C = -C;
    for (int J = 0; J < M; ++J) C = C * static_cast<long double>(P - J);
    SUM = SUM + C * std::pow(T, static_cast<long double>(P - M));
  }
  return SUM / std::pow(2.0L, static_cast<long double>(N));
}

// The non-central potential of the store at a terrestrial position, in
// spherical coordinates with the C library's functions.
long double POTENTIAL(const TVECT3& X) {
  const long double R = NORM(X);
  const long double SINPHI = X[3] / R;
  const long double COSPHI = std::sqrt(X[1] * X[1] + X[2] * X[2]) / R;
  const long double LAMBDA = std::atan2(X[2], X[1]);
  long double U = 0.0L;
  int K = 0;
  for (int M = 0; M <= 12; ++M) {
    for (int N = (M >= 2 ? M : 2); N <= 12; ++N) {
      long double C, S;
      if (M == 0) {
        C = CZON[N];
        S = 0.0L;
      } else {
        ++K;
        C = CTES[K];
        S = STES[K];
      }
      const long double TRIG = C * std::cos(M * LAMBDA) + S * std::sin(M * LAMBDA);
      U += GEOFM / R * std::pow(GEOR0 / R, static_cast<long double>(N)) * LEGENDREDERIV(N, M, SINPHI) *
           std::pow(COSPHI, static_cast<long double>(M)) * TRIG;
    }
  }
  return U;
}

// Central finite-difference gradient of POTENTIAL.
TVECT3 GRADIENT(const TVECT3& X, long double H) {
  TVECT3 G;
  for (int I = 1; I <= 3; ++I) {
    TVECT3 XP = X, XM = X;
    XP[I] += H;
    XM[I] -= H;
    G[I] = (POTENTIAL(XP) - POTENTIAL(XM)) / (2.0L * H);
  }
  return G;
}

// Empties the coefficient store for one test and reloads it afterwards.
class HarmonicsStore : public ::testing::Test {
 protected:
  void SetUp() override { CLEAR(); }
  void TearDown() override { HARMCSVALUE(); }
  static void CLEAR() {
    CZON = TREALARRAY<12>{};
    CTES = TREALARRAY<77>{};
    STES = TREALARRAY<77>{};
  }
};

}  // namespace

// ---------------------------------------------------------------- central force

TEST(CentralForce, MagnitudeAndDirection) {
  // At 6878.1363 km (500 km above the equator) mu/r^2 = 8.425510E-3 km/s^2.
  const TVECT3 R = VEC(3000.0L, -4000.0L, 5000.0L);
  const long double S = 6878.1363L / NORM(R);
  const TVECT3 RC = VEC(R[1] * S, R[2] * S, R[3] * S);
  TVECT3 F = VEC(1.0L, 1.0L, 1.0L);  // assigned, not added
  THEMAINFORCE(RC, F);
  EXPECT_NEAR(static_cast<double>(NORM(F)), 8.425510E-3, 5E-10);
  for (int I = 1; I <= 3; ++I) EXPECT_NEAR(static_cast<double>(F[I] / NORM(F) + RC[I] / NORM(RC)), 0.0, 1E-15);
}

TEST(CentralForce, OriginGivesNaN) {
  TVECT3 F;
  THEMAINFORCE(TVECT3{}, F);
  for (int I = 1; I <= 3; ++I) EXPECT_TRUE(std::isnan(F[I]));
}

// ---------------------------------------------------------------- coefficient store

TEST(HarmonicCoefficients, StoreHoldsTheTable) {
  HARMCSVALUE();
  int NONZERO = 0;
  for (int N = 1; N <= 12; ++N) NONZERO += (CZON[N] != 0.0L);
  for (int K = 1; K <= 77; ++K) NONZERO += (CTES[K] != 0.0L) + (STES[K] != 0.0L);
  EXPECT_EQ(NONZERO, 165);  // all 166 values but CZON[1] = 0
  EXPECT_EQ(CZON[1], 0.0L);
  EXPECT_EQ(CZON[2], -1.082636023E-03L);
  EXPECT_EQ(CZON[12], 1.819117E-07L);
  EXPECT_EQ(CTES[1], -2.41399954E-10L);   // n = 2, m = 1
  EXPECT_EQ(STES[11], -2.37844845E-08L);  // n = 12, m = 1
  EXPECT_EQ(CTES[12], 1.57453604E-06L);   // n = 2, m = 2
  EXPECT_EQ(STES[23], 1.97201324E-07L);   // n = 3, m = 3
  EXPECT_EQ(CTES[50], 2.21369255E-12L);   // n = 6, m = 6
  EXPECT_EQ(CTES[77], -2.10894892E-20L);  // n = m = 12
  EXPECT_EQ(STES[77], -9.8382986E-20L);
}

// ---------------------------------------------------------------- harmonics

TEST(Harmonics, AccelerationIsTheGradientOfThePotential) {
  HARMCSVALUE();
  const TVECT3 POSITIONS[] = {
      VEC(6878.1363L, 0.0L, 0.0L),           // on the equator
      VEC(-4100.0L, 3300.0L, 4700.0L),       // mid latitude, northern
      VEC(1200.0L, -6500.0L, -2600.0L),      // southern
      VEC(20000.0L, 15000.0L, -30000.0L),    // far out
      VEC(0.0L, 0.0L, 7000.0L),              // on the terrestrial z axis
      VEC(0.0L, 0.0L, -6600.0L),             // on the negative z axis
  };
  for (const TVECT3& X : POSITIONS) {
    const TVECT3 A = HARMONIC(X);
    const TVECT3 G = GRADIENT(X, 0.01L);
    const long double SIZE = NORM(G);
    for (int I = 1; I <= 3; ++I)
      EXPECT_NEAR(static_cast<double>(A[I]), static_cast<double>(G[I]), static_cast<double>(1E-9L * SIZE))
          << "component " << I << " at (" << static_cast<double>(X[1]) << ", " << static_cast<double>(X[2])
          << ", " << static_cast<double>(X[3]) << ")";
  }
}

TEST(Harmonics, RotatedIntoTheFixedSystem) {
  HARMCSVALUE();
  // CT: fixed -> terrestrial, an arbitrary rotation; TC its transpose.
  TMATR33 A, B, CT, TC;
  FORROTMATR(3, 1.234L, A);
  FORROTMATR(1, 0.0004L, B);
  TOMULTMATR(B, A, CT);
  TRANSPMATR(CT, TC);
  const TVECT3 RFIX = VEC(-2500.0L, 5400.0L, 3900.0L);
  TVECT3 RTER, ATER, AFIX, AWANT;
  MULTMATRVEC(CT, RFIX, RTER);
  ATER = HARMONIC(RTER);
  MULTMATRVEC(TC, ATER, AWANT);
  FORCEDUETOGEOHARM(RFIX, CT, TC, AFIX);
  for (int I = 1; I <= 3; ++I)
    EXPECT_NEAR(static_cast<double>(AFIX[I]), static_cast<double>(AWANT[I]), static_cast<double>(1E-15L * NORM(ATER)));
}

TEST_F(HarmonicsStore, OnlyJ2GivesTheClosedForm) {
  CZON[2] = -1.082636023E-03L;
  const long double J2 = -CZON[2];
  const TVECT3 POSITIONS[] = {VEC(6878.1363L, 0.0L, 0.0L), VEC(-4100.0L, 3300.0L, 4700.0L),
                              VEC(0.0L, 0.0L, -7000.0L), VEC(30000.0L, -20000.0L, 10000.0L)};
  for (const TVECT3& X : POSITIONS) {
    const long double R = NORM(X);
    const long double Z2 = 5.0L * X[3] * X[3] / (R * R);
    const long double K = 1.5L * J2 * GEOFM * GEOR0 * GEOR0 / std::pow(R, 5.0L);
    const TVECT3 WANT = VEC(K * X[1] * (Z2 - 1.0L), K * X[2] * (Z2 - 1.0L), K * X[3] * (Z2 - 3.0L));
    const TVECT3 A = HARMONIC(X);
    for (int I = 1; I <= 3; ++I)
      EXPECT_NEAR(static_cast<double>(A[I]), static_cast<double>(WANT[I]), static_cast<double>(1E-16L * NORM(WANT)));
  }
}

TEST_F(HarmonicsStore, EmptyStoreAddsNothingAndCallsAccumulate) {
  const TVECT3 X = VEC(-4100.0L, 3300.0L, 4700.0L);
  TVECT3 F = VEC(1.5E-3L, -2.5E-3L, 3.5E-3L);
  const TVECT3 F0 = F;
  FORCEDUETOGEOHARM(X, IDENTITY(), IDENTITY(), F);
  for (int I = 1; I <= 3; ++I) EXPECT_EQ(F[I], F0[I]);

  HARMCSVALUE();
  const TVECT3 ONE = HARMONIC(X);
  TVECT3 TWICE;
  FORCEDUETOGEOHARM(X, IDENTITY(), IDENTITY(), TWICE);
  FORCEDUETOGEOHARM(X, IDENTITY(), IDENTITY(), TWICE);
  for (int I = 1; I <= 3; ++I) EXPECT_EQ(TWICE[I], 2.0L * ONE[I]);
}

TEST(Harmonics, ZAxisTakesOnlyOrdersZeroAndOne) {
  HARMCSVALUE();
  const TVECT3 X = VEC(0.0L, 0.0L, 7100.0L);
  const TVECT3 FULL = HARMONIC(X);
  // The same with the orders 2 to 12 removed from the store.
  for (int K = 23 - 11; K <= 77; ++K) {
    CTES[K] = 0.0L;
    STES[K] = 0.0L;
  }
  const TVECT3 LOW = HARMONIC(X);
  HARMCSVALUE();
  for (int I = 1; I <= 3; ++I) {
    EXPECT_TRUE(std::isfinite(FULL[I]));
    EXPECT_NEAR(static_cast<double>(FULL[I]), static_cast<double>(LOW[I]), static_cast<double>(1E-18L * NORM(LOW)));
  }
  // Order 1 gives a horizontal component there (C(n,1), S(n,1) tilt the field).
  EXPECT_NE(FULL[1], 0.0L);
  EXPECT_NE(FULL[2], 0.0L);
}

TEST(Harmonics, OriginGivesNaN) {
  HARMCSVALUE();
  TVECT3 F;
  FORCEDUETOGEOHARM(TVECT3{}, IDENTITY(), IDENTITY(), F);
  for (int I = 1; I <= 3; ++I) EXPECT_TRUE(std::isnan(F[I]));
}

// ---------------------------------------------------------------- satellite coefficients

TEST(SatelliteCoefficients, QuotedValues) {
  EXPECT_NEAR(static_cast<double>(TOGETREFLVALUE(1.1L, 2.0L, 400.0L)), 2.50833E-11, 1E-22);
  EXPECT_EQ(TOGETREFLVALUE(1.1L, 2.0L, 400.0L), 1.1L * 4.5606E-9L * 2.0L / 400.0L);
  EXPECT_NEAR(static_cast<double>(TOGETREFLVALUE(1.3L, 1.5L, 900.0L) * 1000000.0L), 0.0000098813, 1E-17);
  EXPECT_EQ(TOGETBALLVALUE(2.0L, 400.0L), 5000.0L);
  EXPECT_EQ(TOGETBALLVALUE(5.0L, 400.0L), 12500.0L);
  EXPECT_TRUE(std::isnan(TOGETREFLVALUE(1.0L, 1.0L, 0.0L)));
  EXPECT_TRUE(std::isnan(TOGETBALLVALUE(1.0L, 0.0L)));
}

// ---------------------------------------------------------------- drag

TEST(Drag, DensityModel) {
  EXPECT_EQ(ATMDENSITY(200.0L), 2E-13L);
  EXPECT_NEAR(static_cast<double>(ATMDENSITY(260.0L) / (2E-13L / std::exp(1.0L))), 1.0, 1E-17);
  EXPECT_NEAR(static_cast<double>(ATMDENSITY(140.0L) / (2E-13L * std::exp(1.0L))), 1.0, 1E-17);
}

TEST(Drag, HeightAboveTheEllipsoid) {
  const long double R = 6578.1363L;
  EXPECT_NEAR(static_cast<double>(TOGETFLYHEIGHT(VEC(R, 0.0L, 0.0L))), 200.0, 1E-12);
  EXPECT_NEAR(static_cast<double>(TOGETFLYHEIGHT(VEC(0.0L, -R, 0.0L))), 200.0, 1E-12);
  // The polar radius is GEOR0 (1 - GEOAL).
  EXPECT_NEAR(static_cast<double>(TOGETFLYHEIGHT(VEC(0.0L, 0.0L, R))), 200.0 + 6378.1363 / 298.257, 1E-11);
  EXPECT_NEAR(static_cast<double>(TOGETFLYHEIGHT(VEC(0.0L, 0.0L, -R))), 221.38, 0.005);
  EXPECT_TRUE(std::isnan(TOGETFLYHEIGHT(TVECT3{})));
}

TEST(Drag, AccelerationAndDiagnostics) {
  const long double SAVED = SATBALLCOEF;
  const TVECT3 RC = VEC(3000.0L, -5000.0L, 3500.0L);
  const TVECT3 VC = VEC(-5.1L, -2.2L, 4.9L);
  const long double H = TOGETFLYHEIGHT(RC);
  const long double RHO = ATMDENSITY(H);

  SATBALLCOEF = 12500.0L;
  ALTIMIN = 1E10L;
  TVECT3 F = VEC(1E-3L, 0.0L, -1E-3L);
  FORCEDUETOATM(0.0L, RC, VC, F);
  const long double K = RHO * 12500.0L * NORM(VC);  // -rho B |v| v
  EXPECT_NEAR(static_cast<double>(F[1]), static_cast<double>(1E-3L - K * VC[1]), 1E-20);
  EXPECT_NEAR(static_cast<double>(F[2]), static_cast<double>(-K * VC[2]), 1E-20);
  EXPECT_NEAR(static_cast<double>(F[3]), static_cast<double>(-1E-3L - K * VC[3]), 1E-20);
  EXPECT_EQ(ATMDENS, RHO);
  EXPECT_EQ(ALTISAT, H);
  EXPECT_EQ(ALTIMIN, H);

  // A higher point lowers nothing; a zero velocity or coefficient gives no
  // drag, but the diagnostics still follow the last evaluation.
  TVECT3 Z;
  FORCEDUETOATM(0.0L, VEC(0.0L, 0.0L, 9000.0L), VC, Z);
  EXPECT_EQ(ALTIMIN, H);
  EXPECT_GT(ALTISAT, H);
  Z = TVECT3{};
  FORCEDUETOATM(0.0L, RC, TVECT3{}, Z);
  for (int I = 1; I <= 3; ++I) EXPECT_EQ(Z[I], 0.0L);
  SATBALLCOEF = 0.0L;
  Z = TVECT3{};
  FORCEDUETOATM(0.0L, VEC(6500.0L, 0.0L, 0.0L), VC, Z);
  for (int I = 1; I <= 3; ++I) EXPECT_EQ(Z[I], 0.0L);
  EXPECT_NEAR(static_cast<double>(ALTISAT), 6500.0 - 6378.1363, 1E-12);
  EXPECT_EQ(ALTIMIN, ALTISAT);
  EXPECT_EQ(ATMDENS, ATMDENSITY(ALTISAT));
  SATBALLCOEF = SAVED;
}
