// Earth orientation: obliquity, fundamental arguments, nutation, precession,
// sidereal time and the frame matrices, with cross-checks against ERFA.
#include <gtest/gtest.h>
#include <erfa.h>

#include <cmath>
#include <limits>
#include <vector>

#include "uncontyp.h"
#include "unforfun.h"
#include "unfornut.h"
#include "unforpnm.h"

namespace {

// ERFA takes a moment as two doubles; 2400000.5 + MJD keeps the MJD exact.
constexpr double MJDZERO = 2400000.5;

// Moments from 1960 January 1 (MJD 36934) to 2100 January 1 (MJD 88069),
// at uneven fractions of the day. Each is a double, so the 80-bit code and
// ERFA see the same moment.
std::vector<double> MOMENTS() {
  std::vector<double> M;
  for (int k = 0; k <= 48; ++k) M.push_back(36934.0 + 1065.3125 * k + 0.0078125 * (k % 7) * 11.0);
  M.push_back(51544.5);   // J2000.0
  M.push_back(88069.0);   // 2100
  return M;
}

long double CENTURIES(double MJD) { return (static_cast<long double>(MJD) - 51544.5L) / 36525.0L; }

// The difference of two angles, reduced to (-pi, pi].
long double ANGLEDIFF(long double A, long double B) {
  long double D = std::fmod(A - B, PI22);
  if (D > PI) D -= PI22;
  if (D <= -PI) D += PI22;
  return D;
}

}  // namespace

// ---------------------------------------------------------------- obliquity

TEST(Obliquity, AtJ2000IsTheConstantTerm) {
  EXPECT_EQ(TOGETEPSMEAN(51544.5L), 84381.448L * SECRAD);
  EXPECT_NEAR(static_cast<double>(TOGETEPSMEAN(51544.5L)), 0.4090928042223, 1e-13);
}

// Same polynomial, ERFA in double: the difference is double rounding of a
// value of 0.41 rad (ulp 5.6e-17) and of T. 2e-15 rad (4e-10") is far below
// the smallest coefficient's effect (0.00059" T^2 = 5.7e-10 rad in 1960).
TEST(ErfaCrossCheck, ObliquityAgainstEraObl80) {
  for (double T : MOMENTS())
    EXPECT_NEAR(static_cast<double>(TOGETEPSMEAN(T)), eraObl80(MJDZERO, T), 2e-15) << T;
}

// ---------------------------------------------------------------- fundamental arguments

TEST(FundamentalArguments, AtJ2000AreTheConstantsInRadians) {
  TFUNDARG A;
  CLCFUNDARG(51544.5L, A);
  const long double DEG[6] = {0.0L, 218.3164325L, 134.96298139L, 357.52772333L, 93.27191028L,
                              297.85036306L};
  for (int i = 1; i <= 5; ++i) EXPECT_EQ(A[i], DEG[i] * GRARAD) << i;
  EXPECT_NEAR(static_cast<double>(A[1]), 3.8103405583, 1e-10);  // not reduced by a turn
}

TEST(FundamentalArguments, NegativeTimesStayNegative) {
  TFUNDARG A;
  CLCFUNDARG(51544.5L - 3652.5L, A);  // T = -0.1
  // l' = -3242.3773122..., nine whole turns removed toward zero.
  EXPECT_NEAR(static_cast<double>(A[3] * RADGRA), -2.3773122, 1e-6);
  for (int i = 1; i <= 5; ++i) {
    EXPECT_LT(A[i], 0.0L) << i;
    EXPECT_GT(A[i], -PI22) << i;
  }
}

// The IAU 1980 arguments as published in arcseconds and whole turns (the
// form ERFA's nutation uses), computed independently of the table in
// degrees. The degrees table rounds the constants to 8 decimals (5e-9 deg,
// 9e-11 rad), so 1.5e-10 rad holds within two centuries of J2000.0 while a
// wrong digit of a rate or a wrong sign fails by far.
TEST(FundamentalArguments, AgreeWithThePublishedArcsecondForm) {
  const long double AS = SECRAD;
  for (double MJD : MOMENTS()) {
    const long double T = CENTURIES(MJD);
    TFUNDARG A;
    CLCFUNDARG(MJD, A);
    const long double L = (485866.733L + (715922.633L + (31.310L + 0.064L * T) * T) * T) * AS +
                          std::fmod(1325.0L * T, 1.0L) * PI22;
    const long double LP = (1287099.804L + (1292581.224L + (-0.577L - 0.012L * T) * T) * T) * AS +
                           std::fmod(99.0L * T, 1.0L) * PI22;
    const long double F = (335778.877L + (295263.137L + (-13.257L + 0.011L * T) * T) * T) * AS +
                          std::fmod(1342.0L * T, 1.0L) * PI22;
    const long double D = (1072261.307L + (1105601.328L + (-6.891L + 0.019L * T) * T) * T) * AS +
                          std::fmod(1236.0L * T, 1.0L) * PI22;
    const long double OM = (450160.280L + (-482890.539L + (7.455L + 0.008L * T) * T) * T) * AS +
                           std::fmod(-5.0L * T, 1.0L) * PI22;
    EXPECT_NEAR(static_cast<double>(ANGLEDIFF(A[2], L)), 0.0, 1.5e-10) << MJD;
    EXPECT_NEAR(static_cast<double>(ANGLEDIFF(A[3], LP)), 0.0, 1.5e-10) << MJD;
    EXPECT_NEAR(static_cast<double>(ANGLEDIFF(A[4], F)), 0.0, 1.5e-10) << MJD;
    EXPECT_NEAR(static_cast<double>(ANGLEDIFF(A[5], D)), 0.0, 1.5e-10) << MJD;
    EXPECT_NEAR(static_cast<double>(ANGLEDIFF(A[1] - A[4], OM)), 0.0, 1.5e-10) << MJD;
  }
}

// The whole turns are a 16-bit count in the method (32767 turns of L is
// T = 24.5 centuries). Past it the reduction goes on without a wrap: every
// element is R - 360 trunc(R/360) of its polynomial, in (-2pi, 2pi).
TEST(FundamentalArguments, ReductionBeyondTheSixteenBitTurnCount) {
  const long double TS[] = {24.0L, 24.6L, -24.6L, 30.0L, -100.0L, 1.0e4L, -1.0e7L, 1.0e15L};
  for (long double T : TS) {
    TFUNDARG A;
    CLCFUNDARG(51544.5L + T * 36525.0L, A);
    const long double TT = (51544.5L + T * 36525.0L - 51544.5L) / 36525.0L;
    const long double T2 = TT * TT, T3 = T2 * TT;
    const long double R1 = (481267.8812772222L * TT + 218.3164325L) - 0.00161167L * T2 + 0.00000528L * T3;
    for (int i = 1; i <= 5; ++i) {
      EXPECT_TRUE(std::isfinite(A[i])) << T;
      EXPECT_LT(std::fabs(A[i]), PI22) << T << " " << i;
    }
    if (std::fabs(T) <= 100.0L) {
      EXPECT_EQ(A[1], (R1 - 360.0L * std::trunc(R1 / 360.0L)) * GRARAD) << T;
    }
  }
}

TEST(FundamentalArguments, NonFiniteMomentsGiveNaN) {
  const long double BAD[] = {std::numeric_limits<long double>::quiet_NaN(),
                             std::numeric_limits<long double>::infinity(),
                             -std::numeric_limits<long double>::infinity()};
  for (long double T : BAD) {
    TFUNDARG A;
    CLCFUNDARG(T, A);
    for (int i = 1; i <= 5; ++i) EXPECT_TRUE(std::isnan(A[i]));
    long double DP, DE;
    CLCNUT(T, DP, DE);
    EXPECT_TRUE(std::isnan(DP));
    EXPECT_TRUE(std::isnan(DE));
    EXPECT_TRUE(std::isnan(TOGETEPSMEAN(T)));
  }
}

// ---------------------------------------------------------------- nutation

TEST(Nutation, AtJ2000) {
  long double DP, DE;
  CLCNUT(51544.5L, DP, DE);
  EXPECT_NEAR(static_cast<double>(DP * RADSEC), -13.9234, 5e-5);
  EXPECT_NEAR(static_cast<double>(DE * RADSEC), -5.7738, 5e-5);
}

// ERFA sums the same 106 terms with the published decimal coefficients in
// double; here they are single-precision numbers (relative error at most
// 2^-24). The sum of the coefficients' sizes is below 19.7" in longitude and
// 9.9" in obliquity (constant parts plus rates over 1.4 centuries), so the
// two sums differ by at most 19.7" * 2^-24 = 1.2e-6" = 5.7e-12 rad; the
// rounding of the arguments adds under 1e-14 rad. Tolerance 7e-12 rad
// (1.4e-6"): a row mistyped by one unit of its last digit (0.0001" =
// 4.8e-10 rad), a wrong multiplier or a wrong sign fails.
TEST(ErfaCrossCheck, NutationAgainstEraNut80) {
  for (double T : MOMENTS()) {
    long double DP, DE;
    CLCNUT(T, DP, DE);
    double EDP, EDE;
    eraNut80(MJDZERO, T, &EDP, &EDE);
    EXPECT_NEAR(static_cast<double>(DP), EDP, 7e-12) << T;
    EXPECT_NEAR(static_cast<double>(DE), EDE, 7e-12) << T;
  }
}

// ---------------------------------------------------------------- precession

TEST(Precession, SameEpochIsTheIdentity) {
  const long double TS[] = {51544.5L, 36934.25L, 88069.0L};
  for (long double T : TS) {
    long double Z0, TH, Z;
    CLCPRECANGLES(T, T, Z0, TH, Z);
    EXPECT_EQ(Z0, 0.0L);
    EXPECT_EQ(TH, 0.0L);
    EXPECT_EQ(Z, 0.0L);
    TMATR33 P;
    CLCPRECMATR(T, T, P);
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) EXPECT_EQ(P[i][j], i == j ? 1.0L : 0.0L);
  }
}

TEST(Precession, FromJ2000AreTheClassicalSeries) {
  const long double T = 0.37L;
  long double Z0, TH, Z;
  CLCPRECANGLES(51544.5L, 51544.5L + T * 36525.0L, Z0, TH, Z);
  const long double TT = (51544.5L + T * 36525.0L - 51544.5L) / 36525.0L;
  EXPECT_NEAR(static_cast<double>(Z0),
              static_cast<double>(2306.2181L * TT + 0.30188L * TT * TT + 0.017998L * TT * TT * TT), 1e-12);
  EXPECT_NEAR(static_cast<double>(TH),
              static_cast<double>(2004.3109L * TT - 0.42665L * TT * TT - 0.041833L * TT * TT * TT), 1e-12);
  EXPECT_NEAR(static_cast<double>(Z),
              static_cast<double>(2306.2181L * TT + 1.09468L * TT * TT + 0.018203L * TT * TT * TT), 1e-12);
}

// The same expressions in double in ERFA: angles below 0.02 rad, so double
// rounding stays under 1e-17 rad; 1e-15 rad (2e-10") still fails a wrong
// last digit of the cubic terms (1e-6" T^3 = 4.8e-12 rad at T = 1).
// ERFA's start epoch is J2000.0 too; a second table moves it to 1980 and
// 2050 to test the terms in DE.
TEST(ErfaCrossCheck, PrecessionAnglesAgainstEraPrec76) {
  const double EPOCHS[] = {51544.5, 44239.0, 69807.25};
  for (double E : EPOCHS) {
    for (double T : MOMENTS()) {
      long double Z0, TH, Z;
      CLCPRECANGLES(E, T, Z0, TH, Z);
      double EZ0, EZ, ETH;
      eraPrec76(MJDZERO, E, MJDZERO, T, &EZ0, &EZ, &ETH);
      EXPECT_NEAR(static_cast<double>(Z0 * SECRAD), EZ0, 1e-15) << E << " " << T;
      EXPECT_NEAR(static_cast<double>(TH * SECRAD), ETH, 1e-15) << E << " " << T;
      EXPECT_NEAR(static_cast<double>(Z * SECRAD), EZ, 1e-15) << E << " " << T;
    }
  }
}

// The precession matrix against eraPmat76 and the nutation matrix against
// eraNumat (both built from the same rotations in double): 1e-15 per element.
TEST(ErfaCrossCheck, PrecessionAndNutationMatrices) {
  for (double T : MOMENTS()) {
    TMATR33 P;
    CLCPRECMATR(51544.5L, T, P);
    double RP[3][3];
    eraPmat76(MJDZERO, T, RP);
    long double DP, DE;
    CLCNUT(T, DP, DE);
    const long double EPS = TOGETEPSMEAN(T);
    TMATR33 N;
    CLCNUTMATR(T, DP, DE, EPS, N);
    double RN[3][3];
    eraNumat(static_cast<double>(EPS), static_cast<double>(DP), static_cast<double>(DE), RN);
    for (int i = 1; i <= 3; ++i) {
      for (int j = 1; j <= 3; ++j) {
        EXPECT_NEAR(static_cast<double>(P[i][j]), RP[i - 1][j - 1], 1e-15) << T;
        EXPECT_NEAR(static_cast<double>(N[i][j]), RN[i - 1][j - 1], 1e-15) << T;
      }
    }
  }
}

TEST(NutationMatrix, ZeroNutationIsTheIdentityAndTimeIsUnused) {
  TMATR33 N;
  CLCNUTMATR(51544.5L, 0.0L, 0.0L, 0.4090928L, N);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) EXPECT_NEAR(static_cast<double>(N[i][j]), i == j ? 1.0 : 0.0, 1e-19);
  TMATR33 A, B;
  CLCNUTMATR(0.0L, 6.7e-5L, -2.8e-5L, 0.409L, A);
  CLCNUTMATR(88069.0L, 6.7e-5L, -2.8e-5L, 0.409L, B);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) EXPECT_EQ(A[i][j], B[i][j]);
}
