// Earth orientation: obliquity, fundamental arguments, nutation, precession,
// sidereal time and the frame matrices, with cross-checks against ERFA.
#include <gtest/gtest.h>
#include <erfa.h>
#include <erfam.h>

#include <cmath>
#include <limits>
#include <vector>

#include <satastro/uncontyp.h>
#include <satastro/unforfun.h>
#include <satastro/unfornut.h>
#include <satastro/unforpnm.h>
#include <satastro/unforrom.h>
#include <satastro/unforsit.h>
#include <satastro/unfortim.h>

using namespace satastro;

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

// ---------------------------------------------------------------- sidereal time

TEST(SiderealTime, AtZeroHoursUt1OfJ2000Day) {
  const long double AJS = -0.5L / 36525.0L;
  const long double S0 = 1.753368559233266L +
                         (628.3319706888409L + (6.770713944903336E-6L - 4.508767234318685E-10L * AJS) * AJS) * AJS;
  EXPECT_EQ(TOGETGMSTIME(51544.0L, 0.0L), S0);
  EXPECT_NEAR(static_cast<double>(S0), 1.7447671, 1e-7);  // 6 h 39 min 52.27 s
}

TEST(SiderealTime, UniversalTimeCorrectionActsAsAShiftOfTheMoment) {
  const long double TS[] = {51544.0L, 55627.11458333L, 40000.7L};
  for (long double T : TS) {
    EXPECT_EQ(TOGETGMSTIME(T, 86400.0L), TOGETGMSTIME(T + 1.0L, 0.0L)) << T;
    EXPECT_NEAR(static_cast<double>(TOGETGMSTIME(T, 0.5L)),
                static_cast<double>(TOGETGMSTIME(T + 0.5L / 86400.0L, 0.0L)), 1e-15)
        << T;
  }
}

// Far before J2000.0 the sum of step 6 is negative and far from it the
// count of turns exceeds 16 bits (about 327 centuries): the result stays a
// reduced angle in [0, 2pi), never a wrapped count's value.
TEST(SiderealTime, AlwaysInOneTurn) {
  const long double TS[] = {51400.3L, 36934.0L, 0.0L, -0.25L, -1.0e6L, 51544.5L + 400.0L * 36525.0L,
                            51544.5L - 400.0L * 36525.0L, 1.0e12L, -1.0e15L, 3.0e18L};
  for (long double T : TS) {
    const long double G = TOGETGMSTIME(T, 0.0L);
    EXPECT_GE(G, 0.0L) << T;
    EXPECT_LT(G, PI22) << T;
  }
  EXPECT_TRUE(std::isnan(TOGETGMSTIME(std::numeric_limits<long double>::quiet_NaN(), 0.0L)));
  EXPECT_TRUE(std::isnan(TOGETGMSTIME(std::numeric_limits<long double>::infinity(), 0.0L)));
  EXPECT_TRUE(std::isnan(TOGETGMSTIME(0.0L, -std::numeric_limits<long double>::infinity())));
}

// ERFA evaluates the 1982 expression at the moment itself; here it is taken
// at 0 h UT1 and the fraction of the day is multiplied by the rate of 0 h.
// The two differ by the second-order term 0.093 s T^2 over one day (1e-15
// rad); ERFA's double rounding of 8.6E6 s of angle adds 2e-13 rad. 1e-12 rad
// (1.4e-8 s of time) fails any wrong digit of the constant, the first two
// polynomial coefficients or the first two terms of the rate.
TEST(ErfaCrossCheck, MeanSiderealTimeAgainstEraGmst82) {
  std::vector<double> TS = MOMENTS();
  TS.push_back(-0.25);       // a negative MJD: the day is truncated toward zero
  TS.push_back(-1000.375);
  for (double T : TS)
    EXPECT_NEAR(static_cast<double>(ANGLEDIFF(TOGETGMSTIME(T, 0.0L), eraGmst82(MJDZERO, T))), 0.0, 1e-12)
        << T;
  // UT1 - UTC of +0.4 s.
  EXPECT_NEAR(static_cast<double>(ANGLEDIFF(TOGETGMSTIME(55627.0L, 0.4L),
                                            eraGmst82(MJDZERO + 55627.0, 0.4 / 86400.0))),
              0.0, 1e-12);
}

// The equation of the equinoxes of 1994 (eraEqeq94, given the TT moment)
// adds to dpsi cos(eps) the terms 0.00264" sin(Om) + 0.000063" sin(2 Om),
// which this routine leaves out; with them removed, what is left is the
// single-precision nutation (7e-12 rad) and the mean sidereal time (2e-13
// rad). A wrong sign or a wrong time scale of the equation fails.
TEST(ErfaCrossCheck, ApparentSiderealTimeAgainstEraEqeq94) {
  for (double T : MOMENTS()) {
    long double TD, DT;
    TRANSUTCTOTDT(T, TD, DT);
    const double TDD = static_cast<double>(TD);
    const double TC = ((MJDZERO - ERFA_DJ00) + TDD) / ERFA_DJC;
    const double OM = (450160.280 + (-482890.539 + (7.455 + 0.008 * TC) * TC) * TC) * ERFA_DAS2R +
                      std::fmod(-5.0 * TC, 1.0) * ERFA_D2PI;
    const double EQ = eraEqeq94(MJDZERO, TDD) - ERFA_DAS2R * (0.00264 * std::sin(OM) + 0.000063 * std::sin(2.0 * OM));
    const double WANT = eraGmst82(MJDZERO, T) + EQ;
    EXPECT_NEAR(static_cast<double>(ANGLEDIFF(TOGETGASTIME(T, 0.0L), WANT)), 0.0, 1e-11) << T;
  }
}

TEST(SiderealTime, ApparentIsMeanPlusEquationOfEquinoxesUnreduced) {
  const long double T = 55627.11458333L;
  long double TD, DT;
  TRANSUTCTOTDT(T, TD, DT);
  long double DP, DE;
  CLCNUT(TD, DP, DE);
  EXPECT_EQ(TOGETGASTIME(T, 0.3L), TOGETGMSTIME(T, 0.3L) + DP * std::cos(TOGETEPSMEAN(TD)));
  // Just after 0 h mean sidereal time the apparent time is below zero
  // (the equation of the equinoxes is -12.8" on 2000 January 1).
  long double U = 51544.72L;
  for (int k = 0; k < 2; ++k) {  // two Newton steps onto GMST = 0
    long double G = TOGETGMSTIME(U, 0.0L);
    if (G > PI) G -= PI22;
    U -= G / (PI22 * 1.00273790935L);
  }
  U += 1.0E-9L;
  ASSERT_LT(TOGETGMSTIME(U, 0.0L), 1.0E-6L);
  long double TDU, DTU, DPU, DEU;
  TRANSUTCTOTDT(U, TDU, DTU);
  CLCNUT(TDU, DPU, DEU);
  ASSERT_LT(DPU, 0.0L);
  EXPECT_LT(TOGETGASTIME(U, 0.0L), 0.0L);
}

TEST(EarthRotation, IsTheZRotationByApparentSiderealTime) {
  const long double T = 55627.11458333L;
  TMATR33 RZ, WANT;
  EARTHROTMATR(T, 0.2L, RZ);
  FORROTMATR(3, TOGETGASTIME(T, 0.2L), WANT);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) EXPECT_EQ(RZ[i][j], WANT[i][j]);
}

// ---------------------------------------------------------------- frame matrices

namespace {

void EXPECTIDENTITY(const TMATR33& M, long double TOL, long double T) {
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j)
      EXPECT_NEAR(static_cast<double>(M[i][j]), i == j ? 1.0 : 0.0, static_cast<double>(TOL)) << T;
}

long double DETERMINANT(const TMATR33& M) {
  return M[1][1] * (M[2][2] * M[3][3] - M[2][3] * M[3][2]) - M[1][2] * (M[2][1] * M[3][3] - M[2][3] * M[3][1]) +
         M[1][3] * (M[2][1] * M[3][2] - M[2][2] * M[3][1]);
}

}  // namespace

TEST(FrameMatrices, AtJ2000PrecessionVanishes) {
  TMATR33 PF, PN, NUT;
  FROMMEANTOFIXEQUM(51544.5L, PF);
  EXPECTIDENTITY(PF, 0.0L, 51544.5L);
  FROMFIXTOTRUEEQUM(51544.5L, PN);
  long double DP, DE;
  CLCNUT(51544.5L, DP, DE);
  CLCNUTMATR(51544.5L, DP, DE, TOGETEPSMEAN(51544.5L), NUT);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) EXPECT_EQ(PN[i][j], NUT[i][j]);
}

TEST(FrameMatrices, InversesAreTranspositionsAndRotationsAreProper) {
  for (double T : MOMENTS()) {
    TMATR33 PN, NP, PROD, PF, PREC;
    FROMFIXTOTRUEEQUM(T, PN);
    FROMTRUETOFIXEQUM(T, NP);
    TOMULTMATR(NP, PN, PROD);
    EXPECTIDENTITY(PROD, 1e-18L, T);
    EXPECT_NEAR(static_cast<double>(DETERMINANT(PN)), 1.0, 1e-18);
    FROMMEANTOFIXEQUM(T, PF);
    CLCPRECMATR(51544.5L, T, PREC);
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) {
        EXPECT_EQ(NP[i][j], PN[j][i]);
        EXPECT_EQ(PF[i][j], PREC[j][i]);
      }
    long double TDB;
    TMATR33 PTM, PZM;
    FROMFIXTOTERRAM(T, 0.0L, TDB, PTM);
    FROMTERRATOFIXM(PTM, PZM);
    TOMULTMATR(PZM, PTM, PROD);
    EXPECTIDENTITY(PROD, 1e-18L, T);
    EXPECT_NEAR(static_cast<double>(DETERMINANT(PTM)), 1.0, 1e-18);
  }
}

TEST(FrameMatrices, TerrestrialIsRotationTimesNutationTimesPrecessionAtTdb) {
  const long double UTC = 55627.11458333L, DUT = 0.25L;
  long double TDB, TD, DT, WTDB;
  TMATR33 PTM, RZ, PN, WANT;
  FROMFIXTOTERRAM(UTC, DUT, TDB, PTM);
  TRANSUTCTOTDT(UTC, TD, DT);
  TRANSTDTTOTDB(TD, WTDB);
  EXPECT_EQ(TDB, WTDB);
  EARTHROTMATR(UTC, DUT, RZ);
  FROMFIXTOTRUEEQUM(WTDB, PN);
  TOMULTMATR(RZ, PN, WANT);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) EXPECT_EQ(PTM[i][j], WANT[i][j]);
}

// ERFA's precession-nutation matrix of 1976/1980 (eraPnm80) and the
// celestial-to-terrestrial matrix R3(GST) times it. The single-precision
// nutation coefficients allow 7e-12 rad; 1e-11 per element. For the
// terrestrial matrix ERFA's sidereal time is given the same equation of the
// equinoxes (see the sidereal-time check).
TEST(ErfaCrossCheck, FrameMatricesAgainstEraPnm80) {
  for (double T : MOMENTS()) {
    long double TD, DT, TDB;
    TRANSUTCTOTDT(T, TD, DT);
    TRANSTDTTOTDB(TD, TDB);
    TMATR33 PN;
    FROMFIXTOTRUEEQUM(TDB, PN);
    double R[3][3];
    eraPnm80(MJDZERO, static_cast<double>(TDB), R);
    long double TDBOUT;
    TMATR33 PTM;
    FROMFIXTOTERRAM(T, 0.0L, TDBOUT, PTM);
    double RC[3][3];
    eraCr(R, RC);
    eraRz(static_cast<double>(TOGETGASTIME(T, 0.0L)), RC);
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) {
        EXPECT_NEAR(static_cast<double>(PN[i][j]), R[i - 1][j - 1], 1e-11) << T;
        EXPECT_NEAR(static_cast<double>(PTM[i][j]), RC[i - 1][j - 1], 1e-11) << T;
      }
  }
}
