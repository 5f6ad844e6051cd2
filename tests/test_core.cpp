// Shared constants, the elementary functions and the matrix algebra.
#include <gtest/gtest.h>

#include <cstdlib>

#include <cmath>

#include <satastro/uncontyp.h>
#include <satastro/unforcoo.h>
#include <satastro/unforfun.h>
#include "unjoblst.h"
#include <satastro/unmathfn.h>

#include "test_bits.h"

using namespace satastro;

namespace {

void EXPECTNEAR33(const TMATR33& A, const TMATR33& B, long double TOL) {
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) EXPECT_NEAR(static_cast<double>(A[i][j]), static_cast<double>(B[i][j]), TOL);
}

}  // namespace

TEST(Constants, DerivedValuesAreThe80BitOnes) {
  EXPECT_TRUE(SAMEBITS(SECRAD, 4.8481368110953599358E-6L));
  EXPECT_TRUE(SAMEBITS(RADSEC, 206264.80624709635516L));
  // Rounded directly, 648000/pi is one unit in the last place smaller.
  EXPECT_LT(648000.0L / PI, RADSEC);
  EXPECT_TRUE(SAMEBITS(GRARAD, 0.017453292519943295769L));
  EXPECT_TRUE(SAMEBITS(RADGRA, 57.295779513082320877L));
  EXPECT_TRUE(SAMEBITS(PI22, 6.2831853071795864770L));
  EXPECT_TRUE(SAMEBITS(GEOAL, 0.0033528131778969144061L));
  EXPECT_TRUE(SAMEBITS(PI / 5.0L, 0.62831853071795864770L));
}

TEST(Constants, ForceSelectionStartsAsCodeZero) {
  // The store's value at the program's start, looked at in a fresh run of
  // this test alone (other tests of this program set the store).
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::exit(CHARSELF == '\0' ? 0 : 1), testing::ExitedWithCode(0), "");
}

TEST(ElementaryFunctions, AgreeWithTheCLibrary) {
  // Whatever the implementation, the results are within a few units of the
  // last place of the C library's.
  for (long double X : {-7.5L, -1.0L, -1.0E-5L, 0.3L, 1.0L, 2.0L, 6.2L, 100.0L, 1.0E6L}) {
    // The x87 reduction uses a 66-bit pi: its error grows with |X|.
    const double TOL = 1e-15 + 2e-20 * std::fabs(static_cast<double>(X));
    EXPECT_NEAR(static_cast<double>(xm::sin(X)), static_cast<double>(sinl(X)), TOL);
    EXPECT_NEAR(static_cast<double>(xm::cos(X)), static_cast<double>(cosl(X)), TOL);
    EXPECT_NEAR(static_cast<double>(xm::atan(X)), static_cast<double>(atanl(X)), 1e-15);
    long double S, C;
    xm::sincos(X, S, C);
    EXPECT_TRUE(SAMEBITS(S, xm::sin(X)));
    EXPECT_TRUE(SAMEBITS(C, xm::cos(X)));
  }
  for (long double X : {1.0E-300L, 0.5L, 1.0L, 2.0L, 10.0L, 6378.1363L, 1.0E300L}) {
    EXPECT_NEAR(static_cast<double>(xm::sqrt(X) / sqrtl(X)), 1.0, 1e-18);
    EXPECT_NEAR(static_cast<double>(xm::ln(X)), static_cast<double>(logl(X)), 1e-15 * std::fabs(static_cast<double>(logl(X))) + 1e-18);
  }
  for (long double X : {-700.0L, -20.5L, -1.0L, 0.0L, 1.0E-10L, 1.0L, 3.7L, 700.0L}) {
    EXPECT_NEAR(static_cast<double>(xm::exp(X) / expl(X)), 1.0, 1e-17);
  }
  EXPECT_EQ(xm::exp(0.0L), 1.0L);
  EXPECT_EQ(xm::exp(-1.0E6L), 0.0L);
  EXPECT_TRUE(std::isinf(xm::exp(1.0E6L)));
  EXPECT_TRUE(std::isnan(xm::sin(std::nanl(""))));
  // Beyond the x87 reduction range the result is still a sine.
  EXPECT_LE(std::fabs(xm::sin(1.0E30L)), 1.0L);
}

TEST(Datan2, QuadrantsAndAxes) {
  struct {
    long double S, C, A;
  } CASES[] = {
      {0.0L, 1.0L, 0.0L},         {1.0L, 0.0L, PI / 2.0L},        {0.0L, -1.0L, PI},
      {-1.0L, 0.0L, 1.5L * PI},   {-1.0L, 1.0L, 1.75L * PI},      {0.0L, 0.0L, 1.5L * PI},
      {1.0L, 1.0L, 0.25L * PI},   {1.0L, -1.0L, 0.75L * PI},      {-1.0L, -1.0L, 1.25L * PI},
  };
  for (const auto& C : CASES) {
    long double A = DATAN2(C.S, C.C);
    EXPECT_NEAR(static_cast<double>(A), static_cast<double>(C.A), 1e-17) << static_cast<double>(C.S) << ", "
                                                                        << static_cast<double>(C.C);
    EXPECT_GE(A, 0.0L);
    EXPECT_LT(A, PI22);
  }
  // A negative angle smaller than half a unit in the last place of 2pi
  // becomes 2pi itself when 2pi is added.
  EXPECT_EQ(DATAN2(-3.0E-20L, 5.0L), PI22);
  // Only the ratio and the signs matter.
  EXPECT_EQ(DATAN2(3.0L, 4.0L), DATAN2(300.0L, 400.0L));
}

// The angle of (cos x, sin x) in (-pi, pi], with the half turn added or
// taken off where the cosine is negative; the axes and the origin.
TEST(AnomalyDiff, AngleInTheHalfTurns) {
  for (int K = -11; K <= 11; ++K) {
    const long double X = K * PI / 12.0L;
    EXPECT_NEAR(static_cast<double>(ANOMALYDIFF(xm::sin(X), xm::cos(X))), static_cast<double>(X), 1e-17) << K;
  }
  struct {
    long double D, N, A;
  } CASES[] = {
      {0.0L, -1.0L, PI},  {-0.0L, -1.0L, PI},  {1.0L, 0.0L, PI / 2.0L},  {-1.0L, 0.0L, -PI / 2.0L},
      {-1.0E-30L, -1.0L, -PI},
  };
  for (const auto& C : CASES)
    EXPECT_NEAR(static_cast<double>(ANOMALYDIFF(C.D, C.N)), static_cast<double>(C.A), 1e-17)
        << static_cast<double>(C.D) << ", " << static_cast<double>(C.N);
  EXPECT_TRUE(std::isnan(ANOMALYDIFF(0.0L, 0.0L)));
}

TEST(RotationMatrices, AxesAndInverse) {
  TMATR33 I{}, M, N, P;
  for (int i = 1; i <= 3; ++i) I[i][i] = 1.0L;
  for (int AXIS : {0, 4, -1, 100}) {
    FORROTMATR(AXIS, 0.7L, M);
    EXPECTNEAR33(M, I, 0.0L);
  }
  const long double A = 0.3L;
  const long double S = sinl(A), C = cosl(A);
  FORROTMATR(1, A, M);
  EXPECTNEAR33(M, TMATR33{{{{1, 0, 0}}, {{0, C, S}}, {{0, -S, C}}}}, 1e-18);
  FORROTMATR(2, A, M);
  EXPECTNEAR33(M, TMATR33{{{{C, 0, -S}}, {{0, 1, 0}}, {{S, 0, C}}}}, 1e-18);
  FORROTMATR(3, A, M);
  EXPECTNEAR33(M, TMATR33{{{{C, S, 0}}, {{-S, C, 0}}, {{0, 0, 1}}}}, 1e-18);
  // R3(a) R3(-a) = I, and the transpose is the inverse.
  FORROTMATR(3, -A, N);
  TOMULTMATR(M, N, P);
  EXPECTNEAR33(P, I, 1e-18);
  TRANSPMATR(M, N);
  TOMULTMATR(M, N, P);
  EXPECTNEAR33(P, I, 1e-18);
  // A positive rotation of the axes about z turns the x axis vector to -y.
  TVECT3 X{{1, 0, 0}}, V;
  FORROTMATR(3, PI / 2.0L, M);
  MULTMATRVEC(M, X, V);
  EXPECT_NEAR(static_cast<double>(V[2]), -1.0, 1e-18);
}

TEST(MatrixAlgebra, OutputMayBeAnInput) {
  TMATR33 A, B, C;
  FORROTMATR(1, 0.4L, A);
  FORROTMATR(2, -1.1L, B);
  TOMULTMATR(A, B, C);
  TMATR33 A1 = A, B1 = B;
  TOMULTMATR(A1, B, A1);  // into the first input
  TOMULTMATR(A, B1, B1);  // into the second input
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) {
      EXPECT_EQ(A1[i][j], C[i][j]);
      EXPECT_EQ(B1[i][j], C[i][j]);
    }
  // The product is not commutative here, so an aliasing fault would show.
  TMATR33 D;
  TOMULTMATR(B, A, D);
  EXPECT_NE(D[1][2], C[1][2]);

  TVECT3 V{{1.0L, 2.0L, 3.0L}}, W;
  MULTMATRVEC(C, V, W);
  MULTMATRVEC(C, V, V);
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(V[i], W[i]);

  TMATR33 T = C;
  TRANSPMATR(T, T);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) EXPECT_EQ(T[i][j], C[j][i]);
}

TEST(SphericalCoordinates, PoleAndEquator) {
  TVECT3 V;
  DESCFROMSPHERCOOR(1.2L, PI / 2.0L, 5.0L, V);
  EXPECT_NEAR(static_cast<double>(V[1]), 0.0, 1e-17);
  EXPECT_NEAR(static_cast<double>(V[2]), 0.0, 1e-17);
  EXPECT_EQ(V[3], 5.0L);
  DESCFROMSPHERCOOR(PI / 2.0L, 0.0L, 2.0L, V);
  EXPECT_NEAR(static_cast<double>(V[1]), 0.0, 1e-17);
  EXPECT_EQ(V[2], 2.0L);
  EXPECT_EQ(V[3], 0.0L);
}
