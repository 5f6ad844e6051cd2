// The Sun and Moon ephemerides: their tables, the edge cases of the
// routines, and the positions against ERFA.
#include <gtest/gtest.h>
#include <erfa.h>

#include <cmath>
#include <iterator>
#include <limits>

#include <satastro/unfornut.h>
#include <satastro/unforpnm.h>
#include <satastro/unformun.h>
#include <satastro/unformup.h>
#include <satastro/unformus.h>

using namespace satastro;

namespace {

long double LENGTH(const TVECT3& X) {
  return std::sqrt(X[1] * X[1] + X[2] * X[2] + X[3] * X[3]);
}

// Angle between two vectors, arcseconds.
long double ANGLESEC(const TVECT3& A, const TVECT3& B) {
  const long double CX = A[2] * B[3] - A[3] * B[2];
  const long double CY = A[3] * B[1] - A[1] * B[3];
  const long double CZ = A[1] * B[2] - A[2] * B[1];
  const long double DOT = A[1] * B[1] + A[2] * B[2] + A[3] * B[3];
  return std::atan2(std::sqrt(CX * CX + CY * CY + CZ * CZ), DOT) * RADSEC;
}

// Moments spread from 1980 January 1 to 2060 January 1; a step of 17.3 days
// meets every phase of the Moon and of the year many times.
constexpr long double FIRSTMJD = 44239.0L;  // 1980 January 1
constexpr long double LASTMJD = 66154.0L;   // 2060 January 1
constexpr long double STEPMJD = 17.3L;

void EXPECTTERM(const MOONTERM& M, int ID, int IL, int ILP, int IF, long double COEF) {
  EXPECT_EQ(M.ID, ID);
  EXPECT_EQ(M.IL, IL);
  EXPECT_EQ(M.ILP, ILP);
  EXPECT_EQ(M.IF, IF);
  EXPECT_EQ(M.COEF, COEF);
}

}  // namespace

// ---------------------------------------------------------------- tables

TEST(EphemTables, MoonSeriesRowCountsAndSampleRows) {
  ASSERT_EQ(std::size(MOONLONTERMS), 71u);
  ASSERT_EQ(std::size(MOONLATTERMS), 45u);
  ASSERT_EQ(std::size(MOONPARTERMS), 37u);
  // First, a middle and the last term of each table, in the order of summation.
  EXPECTTERM(MOONLONTERMS[0], 4, 0, 0, 0, 13.9L);
  EXPECTTERM(MOONLONTERMS[4], -2, 1, 0, 0, -4586.47L);
  EXPECTTERM(MOONLONTERMS[42], 0, 1, 0, 0, 22639.5L);
  EXPECTTERM(MOONLONTERMS[70], -2, 2, 0, -2, 0.54L);
  EXPECTTERM(MOONLATTERMS[0], 2, 0, 0, 1, 117.26L);
  EXPECTTERM(MOONLATTERMS[1], 0, 0, 0, 1, 18461.35L);
  EXPECTTERM(MOONLATTERMS[25], 0, 1, 0, 1, 1010.16L);
  EXPECTTERM(MOONLATTERMS[44], 0, -3, 0, 1, -1.58L);
  EXPECTTERM(MOONPARTERMS[0], 4, 0, 0, 0, 0.260968L);
  EXPECTTERM(MOONPARTERMS[4], 0, 1, 0, 0, 186.539296L);
  EXPECTTERM(MOONPARTERMS[36], -2, 1, 0, 2, -0.083228L);
}

TEST(EphemTables, SunSeriesRowCountAndSampleRows) {
  ASSERT_EQ(std::size(SUNTERMS), 52u);
  const SUNTERM& FIRST = SUNTERMS[0];
  EXPECT_EQ(FIRST.BODY, 0);
  EXPECT_EQ(FIRST.I3, 1);
  EXPECT_EQ(FIRST.N, 0);
  EXPECT_EQ(FIRST.DLCOS, -0.22L);
  EXPECT_EQ(FIRST.DLSIN, 6892.76L);
  EXPECT_EQ(FIRST.DRCOS, -16707.37L);
  EXPECT_EQ(FIRST.DRSIN, -0.54L);
  EXPECT_EQ(FIRST.DBCOS, 0.0L);
  const SUNTERM& JUP = SUNTERMS[38];  // Jupiter, i3 = 1, ip = -1
  EXPECT_EQ(JUP.BODY, 5);
  EXPECT_EQ(JUP.I3, 1);
  EXPECT_EQ(JUP.IP, -1);
  EXPECT_EQ(JUP.DLCOS, -7.21L);
  EXPECT_EQ(JUP.DRSIN, -16.27L);
  EXPECT_EQ(JUP.DBSIN, -0.02L);
  const SUNTERM& LAST = SUNTERMS[51];  // Saturn, i3 = 2, ip = -2
  EXPECT_EQ(LAST.BODY, 6);
  EXPECT_EQ(LAST.I3, 2);
  EXPECT_EQ(LAST.IP, -2);
  EXPECT_EQ(LAST.DRCOS, -0.35L);
  EXPECT_EQ(LAST.DRSIN, 0.13L);
  // Rows per body: 6 elliptic, 17 Venus, 13 Mars, 12 Jupiter, 4 Saturn.
  int COUNT[7] = {};
  for (const SUNTERM& W : SUNTERMS) {
    ASSERT_GE(W.BODY, 0);
    ASSERT_LE(W.BODY, 6);
    ++COUNT[W.BODY];
    if (W.BODY == 0) {
      EXPECT_EQ(W.IP, 0);
    } else {
      EXPECT_EQ(W.N, 0);  // only the elliptic terms have powers of T
    }
  }
  EXPECT_EQ(COUNT[0], 6);
  EXPECT_EQ(COUNT[2], 17);
  EXPECT_EQ(COUNT[4], 13);
  EXPECT_EQ(COUNT[5], 12);
  EXPECT_EQ(COUNT[6], 4);
}

// ---------------------------------------------------------------- Moon

TEST(MoonSeries, CorrectedArgumentsMayOverwriteTheirInput) {
  for (long double T : {44239.0L, 51544.5L, 66154.0L}) {
    TFUNDARG F, FA;
    CLCFUNDARG(T, F);
    CORFUNDARG(T, F, FA);
    TFUNDARG G = F;
    CORFUNDARG(T, G, G);
    for (int I = 1; I <= 5; ++I) {
      EXPECT_EQ(G[I], FA[I]);
      // The corrections are below 150 arcseconds in every argument.
      EXPECT_LT(std::fabs(FA[I] - F[I]), 150.0L * SECRAD);
    }
    // l' is corrected by -(6.40 S1 + 1.89 S6) only.
    EXPECT_LE(std::fabs(FA[3] - F[3]), (6.40L + 1.89L) * SECRAD * (1.0L + 1e-15L));
  }
}

TEST(MoonSeries, LongitudeIsNotReducedAgain) {
  // After the reduction of the mean longitude to [0, 2pi), the series may
  // carry the true longitude past 2pi; before J2000.0 the mean longitude is
  // negative and the true one may pass below -2pi.
  struct CASE {
    long double T;
    bool ABOVE;
  };
  for (const CASE& C : {CASE{59014.0L, true}, CASE{59150.5L, true}, CASE{44369.75L, false}}) {
    long double V, B, D;
    MOONECLPOS(C.T, V, B, D);
    if (C.ABOVE) {
      EXPECT_GT(V, PI22);
    } else {
      EXPECT_LT(V, -PI22);
    }
    TFUNDARG F;
    CLCFUNDARG(C.T, F);
    EXPECT_LT(std::fabs(V - F[1]), 0.14L);  // within the equation of the centre and the rest
  }
}

TEST(MoonSeries, EquatorialVectorHasTheDistanceAsLength) {
  for (long double T = FIRSTMJD; T <= LASTMJD; T += 401.7L) {
    long double V, B, D;
    MOONECLPOS(T, V, B, D);
    TVECT3 R;
    MOONEQUPOS(T, R);
    EXPECT_NEAR(static_cast<double>(LENGTH(R) / D), 1.0, 1e-17);
    // The same rotation as BRMEQUPOS applied to the ecliptic position.
    TVECT3 Q;
    BRMEQUPOS(T, V, B, D, Q);
    for (int I = 1; I <= 3; ++I) EXPECT_NEAR(static_cast<double>(R[I] - Q[I]), 0.0, 1e-9);
    // The Moon stays between perigee and apogee.
    EXPECT_GT(D, 356000.0L);
    EXPECT_LT(D, 407000.0L);
  }
}

// ---------------------------------------------------------------- ecliptic to equatorial

TEST(EclipticToEquator, SpecialDirectionsAndLength) {
  const long double T = 59152.0L;
  const long double EPS = TOGETEPSMEAN(T);
  TVECT3 R;
  BRMEQUPOS(T, 0.0L, 0.0L, 2.5L, R);  // the equinox
  EXPECT_EQ(R[1], 2.5L);
  EXPECT_EQ(R[2], 0.0L);
  EXPECT_EQ(R[3], 0.0L);
  BRMEQUPOS(T, PI / 2.0L, 0.0L, 2.5L, R);  // 90 degrees along the ecliptic
  EXPECT_NEAR(static_cast<double>(R[1]), 0.0, 1e-18);
  EXPECT_NEAR(static_cast<double>(R[2] - 2.5L * std::cos(EPS)), 0.0, 1e-18);
  EXPECT_NEAR(static_cast<double>(R[3] - 2.5L * std::sin(EPS)), 0.0, 1e-18);
  BRMEQUPOS(T, 0.0L, PI / 2.0L, 1.0L, R);  // the ecliptic pole
  EXPECT_NEAR(static_cast<double>(R[2] + std::sin(EPS)), 0.0, 1e-18);
  EXPECT_NEAR(static_cast<double>(R[3] - std::cos(EPS)), 0.0, 1e-18);
  // A rotation: the length is |D|, also for a negative distance.
  for (long double D : {384400.0L, -1.5L}) {
    BRMEQUPOS(T, 4.1L, -0.08L, D, R);
    EXPECT_NEAR(static_cast<double>(LENGTH(R) / std::fabs(D)), 1.0, 1e-17);
    BRMFIXPOS(T, 4.1L, -0.08L, D, R);
    EXPECT_NEAR(static_cast<double>(LENGTH(R) / std::fabs(D)), 1.0, 1e-17);
  }
}

TEST(EclipticToEquator, FixedSystemAtJ2000IsTheMeanSystemOfDate) {
  for (long double V : {0.3L, 2.0L, 5.9L}) {
    TVECT3 E, F;
    BRMEQUPOS(MJD2000, V, 0.05L, 1.01L, E);
    BRMFIXPOS(MJD2000, V, 0.05L, 1.01L, F);
    for (int I = 1; I <= 3; ++I) EXPECT_EQ(F[I], E[I]);
  }
}

TEST(EclipticToEquator, FixedSystemUndoesThePrecession) {
  // Away from J2000.0 the vector of BRMFIXPOS, precessed to the date, is the
  // vector of BRMEQUPOS.
  for (long double T : {44239.0L, 66154.0L}) {
    TVECT3 E, F, P;
    BRMEQUPOS(T, 1.2L, -0.1L, 1.0L, E);
    BRMFIXPOS(T, 1.2L, -0.1L, 1.0L, F);
    TMATR33 M;
    CLCPRECMATR(MJD2000, T, M);
    for (int I = 1; I <= 3; ++I) P[I] = M[I][1] * F[1] + M[I][2] * F[2] + M[I][3] * F[3];
    for (int I = 1; I <= 3; ++I) EXPECT_NEAR(static_cast<double>(P[I] - E[I]), 0.0, 1e-17);
    EXPECT_GT(ANGLESEC(E, F), 500.0L);  // 50" a year of precession over 20 years
  }
}

// ---------------------------------------------------------------- Sun

TEST(SunSeries, LongitudeRangeAndNegativeFractions) {
  // After J2000.0 the longitude lies in [0, 2pi) and the latitude below 1".
  for (long double T = MJD2000; T <= LASTMJD; T += 97.3L) {
    long double V, B, R;
    SUNNEWCOMB(T, V, B, R);
    EXPECT_GE(V, 0.0L);
    EXPECT_LT(V, PI22);
    EXPECT_LT(std::fabs(B), 1.0L * SECRAD);
    EXPECT_GT(R, 0.983L);
    EXPECT_LT(R, 1.017L);
    SIMPLESUN(T, V, B, R);
    EXPECT_GE(V, 0.0L);
    EXPECT_LT(V, PI22);
    EXPECT_EQ(B, 0.0L);
  }
  // 1998 February 9: the Earth's mean anomaly (a + bT = -0.9 turns) and the
  // argument of the longitude are negative; the longitude comes out
  // negative, one turn below the direction of the Sun (about 320 degrees).
  long double V, B, R, VS, BS, RS;
  SUNNEWCOMB(50853.0L, V, B, R);
  SIMPLESUN(50853.0L, VS, BS, RS);
  EXPECT_LT(V, 0.0L);
  EXPECT_LT(VS, 0.0L);
  EXPECT_NEAR(static_cast<double>((V + PI22) * RADGRA), 320.0, 1.0);
  EXPECT_NEAR(static_cast<double>((VS - V) * RADSEC), 0.0, 50.0);
  EXPECT_EQ(BS, 0.0L);
}

TEST(SunSeries, LowAccuracyFormulaFollowsTheSeries) {
  // SIMPLESUN keeps the equation of the centre to its second harmonic, the
  // secular change of the eccentricity in distance and the Moon's distance
  // term, with a mean anomaly 8" off the one of the series. The terms it
  // leaves out add up to at most 50" (planetary and third-harmonic terms)
  // + 7" (the Moon) + 9" (long-period terms) in longitude, 8" more from the
  // mean anomaly, and to 1E-4 au in distance.
  long double WORSTV = 0.0L, WORSTR = 0.0L;
  for (long double T = FIRSTMJD; T <= LASTMJD; T += STEPMJD) {
    long double V, B, R, VS, BS, RS;
    SUNNEWCOMB(T, V, B, R);
    SIMPLESUN(T, VS, BS, RS);
    const long double DV = std::remainder(VS - V, PI22) * RADSEC;
    WORSTV = std::fmax(WORSTV, std::fabs(DV));
    WORSTR = std::fmax(WORSTR, std::fabs(RS - R));
  }
  EXPECT_LT(WORSTV, 80.0L);
  EXPECT_LT(WORSTR, 1e-4L);
}

TEST(MoonSeries, LowAccuracyFormulaFollowsTheSeries) {
  // SIMPLEMOON keeps the 14 largest longitude terms (down to 55"), the
  // latitude terms above 11" and nine parallax terms: the longitude terms it
  // leaves out add up to 468", the parallax terms to 6.53" (730 km of
  // distance).
  long double WORSTD = 0.0L, WORSTR = 0.0L;
  for (long double T = FIRSTMJD; T <= LASTMJD; T += STEPMJD) {
    long double V, B, R, VS, BS, RS;
    MOONECLPOS(T, V, B, R);
    SIMPLEMOON(T, VS, BS, RS);
    TVECT3 P, Q;
    BRMEQUPOS(T, V, B, 1.0L, P);
    BRMEQUPOS(T, VS, BS, 1.0L, Q);
    WORSTD = std::fmax(WORSTD, ANGLESEC(P, Q));
    WORSTR = std::fmax(WORSTR, std::fabs(RS - R));
  }
  EXPECT_LT(WORSTD, 500.0L);
  EXPECT_LT(WORSTR, 740.0L);
  // 1998 June 27: the mean longitude in turns is negative, and so is the
  // longitude, without normalisation.
  long double VS, BS, RS;
  SIMPLEMOON(51000.0L, VS, BS, RS);
  EXPECT_LT(VS, 0.0L);
  EXPECT_GT(VS, -PI22);
}

// ---------------------------------------------------------------- against ERFA

// The Moon of MOONECLPOS, in the fixed system by BRMFIXPOS, against ERFA's
// eraMoon98 (Meeus's abridged ELP-2000/82, geometric, in the GCRS, which is
// the mean system of J2000.0 to 0.02").
//  - eraMoon98 against ELP/MPP02 over 1950-2100: 2.9" rms, 18.3" worst in
//    direction; 6.1 km rms, 31.7 km worst in distance.
//  - The series here keeps longitude terms down to 0.5", latitude terms down
//    to 1" and parallax terms down to 0.009"; what it leaves out reaches
//    some 10" in direction and, through the parallax, about 15 km.
// Hence 30" in direction and 50 km in distance. A sign error or a mistyped
// digit in any longitude or latitude term above about 15", or in any parallax
// term above about 0.25" (one arcsecond of parallax is 112 km), breaks them.
TEST(MoonAgainstErfa, DirectionAndDistance1980To2060) {
  long double WORSTD = 0.0L, WORSTR = 0.0L;
  int COUNT = 0;
  for (long double T = FIRSTMJD; T <= LASTMJD; T += STEPMJD, ++COUNT) {
    long double V, B, D;
    MOONECLPOS(T, V, B, D);
    TVECT3 R;
    BRMFIXPOS(T, V, B, D, R);
    double PV[2][3];
    eraMoon98(2400000.5, static_cast<double>(T), PV);  // TT; TDB - TT is below 2 ms
    TVECT3 E;
    for (int I = 1; I <= 3; ++I) E[I] = PV[0][I - 1] * ASTRUNIT;
    WORSTD = std::fmax(WORSTD, ANGLESEC(R, E));
    WORSTR = std::fmax(WORSTR, std::fabs(LENGTH(R) - LENGTH(E)));
  }
  EXPECT_GT(COUNT, 1200);
  EXPECT_LT(WORSTD, 30.0L);
  EXPECT_LT(WORSTR, 50.0L);
}

// The Sun of SUNNEWCOMB, in the fixed system by BRMFIXPOS, against the
// geocentric Sun of ERFA's eraEpv00 (minus the Earth's heliocentric
// position; the Earth's position is good to a few km, 0.01").
//  - Newcomb's series as kept here (terms down to 0.01" and 1E-8 au) is good
//    to about 1" against its own theory; Newcomb's mean elements differ from
//    the modern ones by about a second of arc (a constant and a secular
//    offset in longitude, and 13" in the mean anomaly, which shows as an
//    annual term of 0.5" in longitude and 1.3E-6 au in distance), so against
//    a modern ephemeris the direction is good to 2" and the distance to
//    2.5E-6 au.
// Hence 3" and 2.7E-6 au (400 km). A sign error in any longitude term above
// about 2" or in any distance term above about 1.3E-6 au breaks them.
// The latitude, below 1", is compared on its own on the ecliptic of date:
// the terms left out are below 0.05" together, and the IAU 2006 ecliptic of
// ERFA is inclined to the one of this theory by 0.04"; hence 0.2", which the
// sign of the Moon's term (0.576") or of any planetary term above 0.1" breaks.
TEST(SunAgainstErfa, DirectionAndDistance1980To2060) {
  long double WORSTD = 0.0L, WORSTR = 0.0L, WORSTB = 0.0L;
  int COUNT = 0;
  for (long double T = FIRSTMJD; T <= LASTMJD; T += STEPMJD, ++COUNT) {
    long double V, B, AU;
    SUNNEWCOMB(T, V, B, AU);
    TVECT3 R;
    BRMFIXPOS(T, V, B, AU * ASTRUNIT, R);
    double PVH[2][3], PVB[2][3];
    eraEpv00(2400000.5, static_cast<double>(T), PVH, PVB);
    TVECT3 E;
    double SUN[3], ECL[3][3], SUNECL[3];
    for (int I = 1; I <= 3; ++I) {
      SUN[I - 1] = -PVH[0][I - 1];
      E[I] = SUN[I - 1] * ASTRUNIT;
    }
    WORSTD = std::fmax(WORSTD, ANGLESEC(R, E));
    WORSTR = std::fmax(WORSTR, std::fabs(LENGTH(R) - LENGTH(E)));
    eraEcm06(2400000.5, static_cast<double>(T), ECL);
    eraRxp(ECL, SUN, SUNECL);
    const double BETA = std::atan2(SUNECL[2], std::hypot(SUNECL[0], SUNECL[1]));
    WORSTB = std::fmax(WORSTB, std::fabs(B - BETA) * RADSEC);
  }
  EXPECT_GT(COUNT, 1200);
  EXPECT_LT(WORSTD, 3.0L);
  EXPECT_LT(WORSTR, 400.0L);
  EXPECT_LT(WORSTB, 0.2L);
}

TEST(EphemDegenerate, NaNMomentGivesNaN) {
  const long double NAN80 = std::numeric_limits<long double>::quiet_NaN();
  long double V, B, D;
  MOONECLPOS(NAN80, V, B, D);
  EXPECT_TRUE(std::isnan(V) && std::isnan(B) && std::isnan(D));
  SUNNEWCOMB(NAN80, V, B, D);
  EXPECT_TRUE(std::isnan(V) && std::isnan(B) && std::isnan(D));
  SIMPLESUN(NAN80, V, B, D);
  EXPECT_TRUE(std::isnan(V) && std::isnan(D));
  SIMPLEMOON(NAN80, V, B, D);
  EXPECT_TRUE(std::isnan(V) && std::isnan(B) && std::isnan(D));
  TVECT3 R;
  MOONEQUPOS(NAN80, R);
  EXPECT_TRUE(std::isnan(R[1]) && std::isnan(R[2]) && std::isnan(R[3]));
}
