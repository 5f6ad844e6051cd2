// Civil date <-> MJD and the time scales UTC, TT and TDB, with the cross-check
// of TT - UTC and TDB - TT against ERFA.
#include <gtest/gtest.h>
#include <erfa.h>

#include <climits>
#include <cmath>
#include <limits>

#include <satastro/unfordat.h>
#include <satastro/unfortim.h>

using namespace satastro;

namespace {

struct CIVIL {
  int D, M, Y, H, MIN;
  long double S;
};

CIVIL TODATE(long double TMJD) {
  CIVIL C{};
  TRANSMJDTODATE(TMJD, C.D, C.M, C.Y, C.H, C.MIN, C.S);
  return C;
}

void EXPECTDATE(const CIVIL& GOT, const CIVIL& WANT, long double STOL = 0.0L) {
  EXPECT_EQ(GOT.D, WANT.D);
  EXPECT_EQ(GOT.M, WANT.M);
  EXPECT_EQ(GOT.Y, WANT.Y);
  EXPECT_EQ(GOT.H, WANT.H);
  EXPECT_EQ(GOT.MIN, WANT.MIN);
  EXPECT_NEAR(static_cast<double>(GOT.S), static_cast<double>(WANT.S), static_cast<double>(STOL));
}

// TT - UTC in seconds at the UTC moment T.
long double TTMINUSUTC(long double T) {
  long double TDT, DT;
  TRANSUTCTOTDT(T, TDT, DT);
  return DT * 86400.0L;
}

// The Gregorian MJD of a date from ERFA (independent of the code under test).
long double ERFAMJD(int Y, int M, int D) {
  double DJM0, DJM;
  EXPECT_EQ(eraCal2jd(Y, M, D, &DJM0, &DJM), 0);
  return static_cast<long double>(DJM);
}

}  // namespace

// ---------------------------------------------------------------- dates

TEST(DateToMjd, KnownMomentsAndTwoDigitYears) {
  struct CASE {
    CIVIL C;
    long double MJD;
  };
  const CASE CASES[] = {
      {{1, 1, 2000, 0, 0, 0.0L}, 51543.875L},  // Moscow midnight is 21 h UTC the day before
      {{1, 1, 2000, 3, 0, 0.0L}, 51544.0L},    // 0 h UTC
      {{1, 3, 1900, 3, 0, 0.0L}, 15079.0L},    // day 1 of the March-based count
      {{29, 2, 2004, 3, 0, 0.0L}, 53064.0L},   // a four-year cycle's last day
      {{1, 3, 2004, 3, 0, 0.0L}, 53065.0L},
      {{28, 2, 2100, 3, 0, 0.0L}, 88127.0L},   // last date of the exact range
      {{1, 3, 4, 3, 0, 0.0L}, 53065.0L},       // 4 is 2004
      {{1, 3, 84, 3, 0, 0.0L}, ERFAMJD(2084, 3, 1)},  // 84 is 2084
      {{1, 1, 99, 3, 0, 0.0L}, 51179.0L},      // 99 is 1999
      {{1, 1, 85, 3, 0, 0.0L}, 46066.0L},      // 85 is 1985
      {{0, 3, 2004, 3, 0, 0.0L}, 53064.0L},    // day 0 is the last day of the month before
      {{1, 13, 2003, 3, 0, 0.0L}, 53005.0L},   // month 13 is January of the next year
      {{1, 1, 2000, 3, 0, 43200.0L}, 51544.5L},  // seconds are not limited to 60
  };
  for (const CASE& K : CASES)
    EXPECT_EQ(FROMDATETOMJD(K.C.D, K.C.M, K.C.Y, K.C.H, K.C.MIN, K.C.S), K.MJD)
        << K.C.D << "." << K.C.M << "." << K.C.Y;
  // The clock time enters as ((s/60 + min)/60 + h)/24 - 0.125.
  EXPECT_EQ(FROMDATETOMJD(29, 2, 2036, 5, 45, 0.0L), 64752.0L + 5.75L / 24.0L - 0.125L);
}

// Every day of the exact range, both ways, against ERFA's Gregorian calendar
// (which agrees with the four-year rule from 1 March 1900 to 28 February 2100).
TEST(DateToMjd, EveryDayOfTheRangeAgreesWithErfaBothWays) {
  const long double FIRST = ERFAMJD(1900, 3, 1), LAST = ERFAMJD(2100, 2, 28);
  int Y = 1900, M = 3, D = 1, COUNT = 0;
  for (long double MJD = FIRST; MJD <= LAST; MJD += 1.0L, ++COUNT) {
    double DJM0, DJM;
    ASSERT_EQ(eraCal2jd(Y, M, D, &DJM0, &DJM), 0);
    ASSERT_EQ(static_cast<long double>(DJM), MJD);
    // 7:30 Moscow time is 4:30 UTC.
    ASSERT_EQ(FROMDATETOMJD(D, M, Y, 7, 30, 0.0L), MJD + 0.1875L) << D << "." << M << "." << Y;
    const CIVIL C = TODATE(MJD + 0.1875L);
    ASSERT_TRUE(C.D == D && C.M == M && C.Y == Y && C.H == 7 && C.MIN == 30 && C.S == 0.0L)
        << D << "." << M << "." << Y << " came back as " << C.D << "." << C.M << "." << C.Y;
    // Next day.
    int IY, IM, ID;
    double FD;
    ASSERT_EQ(eraJd2cal(DJM0, DJM + 1.0, &IY, &IM, &ID, &FD), 0);
    Y = IY, M = IM, D = ID;
  }
  EXPECT_EQ(COUNT, 200 * 365 + 49);  // leap days 1904 to 2096
}

TEST(MjdToDate, KnownMoments) {
  EXPECTDATE(TODATE(51543.875L), {1, 1, 2000, 0, 0, 0.0L});
  EXPECTDATE(TODATE(51544.0L), {1, 1, 2000, 3, 0, 0.0L});
  EXPECTDATE(TODATE(53064.0L), {29, 2, 2004, 3, 0, 0.0L});
  EXPECTDATE(TODATE(53064.875L), {1, 3, 2004, 0, 0, 0.0L});  // midnight after 29 February
  EXPECTDATE(TODATE(53064.87L), {29, 2, 2004, 23, 52, 48.0L}, 1e-6L);
  EXPECTDATE(TODATE(88127.5L), {28, 2, 2100, 15, 0, 0.0L});
  // 2100 is taken as a leap year: the day after 28 February is 29 February.
  EXPECTDATE(TODATE(88128.5L), {29, 2, 2100, 15, 0, 0.0L});
  // 64752.114583333 is 59.99997 s short of 5:45: carried into the minute.
  EXPECTDATE(TODATE(64752.114583333L), {29, 2, 2036, 5, 45, 0.0L});
  EXPECTDATE(TODATE(FROMDATETOMJD(15, 11, 2003, 18, 35, 12.25L)), {15, 11, 2003, 18, 35, 12.25L}, 1e-6L);
}

TEST(MjdToDate, CarryAtTheEndOfTheDayLeavesTheDate) {
  // 0.0004 s before Moscow midnight: 24 h 0 min 0 s of the same day.
  EXPECTDATE(TODATE(51543.875L - 0.0004L / 86400.0L), {31, 12, 1999, 24, 0, 0.0L});
}

TEST(MjdToDate, DegenerateInputsGiveZeroFieldsAndNaN) {
  for (long double T : {std::numeric_limits<long double>::quiet_NaN(), std::numeric_limits<long double>::infinity(),
                        -std::numeric_limits<long double>::infinity(), 1.0E30L, -2.0E9L}) {
    const CIVIL C = TODATE(T);
    EXPECT_TRUE(C.D == 0 && C.M == 0 && C.Y == 0 && C.H == 0 && C.MIN == 0) << static_cast<double>(T);
    EXPECT_TRUE(std::isnan(C.S));
  }
  // Far outside the calendar range, but still converted without undefined
  // behaviour (the sanitizer build checks).
  for (long double T : {-5.0E8L, -1.0L, 0.0L, 1.0E5L, 9.9E8L}) {
    const CIVIL C = TODATE(T);
    EXPECT_FALSE(std::isnan(C.S));
  }
}

TEST(DateToMjd, ExtremeFieldsDoNotOverflow) {
  for (int V : {INT_MIN, INT_MIN + 1, -1, 0, INT_MAX - 1, INT_MAX}) {
    EXPECT_TRUE(std::isfinite(FROMDATETOMJD(V, 1, 2000, 0, 0, 0.0L)));
    EXPECT_TRUE(std::isfinite(FROMDATETOMJD(1, V, 2000, 0, 0, 0.0L)));
    EXPECT_TRUE(std::isfinite(FROMDATETOMJD(1, 1, V, 0, 0, 0.0L)));
    EXPECT_TRUE(std::isfinite(FROMDATETOMJD(1, 1, 2000, V, V, 0.0L)));
  }
  EXPECT_TRUE(std::isnan(FROMDATETOMJD(1, 1, 2000, 0, 0, std::numeric_limits<long double>::quiet_NaN())));
}

TEST(SecondsOfDay, SplitAndCarry) {
  struct CASE {
    long double SECPART;
    int H, MIN;
    long double S;
  };
  const CASE CASES[] = {
      {0.0L, 0, 0, 0.0L},
      {3661.5L, 1, 1, 1.5L},
      {59.9985L, 0, 0, 59.9985L},    // below 59.999: kept
      {3599.9995L, 1, 0, 0.0L},      // carry through the minute into the hour
      {119.9995L, 0, 2, 0.0L},       // carry into the minute only
      {86399.9995L, 24, 0, 0.0L},    // the hour reads 24
      {86400.0L, 24, 0, 0.0L},
      {45296.789L, 12, 34, 56.789L},
  };
  for (const CASE& K : CASES) {
    int H, MIN;
    long double S;
    FROMSECPARTTOHOURMINSEC(K.SECPART, H, MIN, S);
    EXPECT_EQ(H, K.H) << static_cast<double>(K.SECPART);
    EXPECT_EQ(MIN, K.MIN) << static_cast<double>(K.SECPART);
    EXPECT_NEAR(static_cast<double>(S), static_cast<double>(K.S), 1e-9) << static_cast<double>(K.SECPART);
  }
  for (long double BAD : {std::numeric_limits<long double>::quiet_NaN(), 1.0E12L, -1.0E20L}) {
    int H = 7, MIN = 7;
    long double S = 0.0L;
    FROMSECPARTTOHOURMINSEC(BAD, H, MIN, S);
    EXPECT_TRUE(H == 0 && MIN == 0 && std::isnan(S));
  }
}

// ---------------------------------------------------------------- TT - UTC

TEST(UtcToTt, TableValues) {
  struct CASE {
    long double T, SEC;
  };
  const CASE CASES[] = {
      {15020.0L, 0.0L},            // 1900 January 1: start of the line
      {25246.5L, 15.67L},          // half way along the line
      {35473.0L, 31.34L},          // TABLONE rows, exactly
      {35747.0L, 31.56L},
      {36112.0L, 32.00L},
      {36477.0L, 32.52L},
      {36842.0L, 33.00L},
      {37208.0L, 33.45L},
      {37436.5L, 33.72L},          // half way between the last two rows
      {37665.0L, 34.029858L},      // the jump at 1962 January 1
      {38333.0L, 34.029858L + 668.0L * 0.0011232L},
      {38761.0L, 35.72413L},
      {39887.5L, 38.370978L},      // 36.39717 + 761.5 * 0.002592
      {41316.999L, 36.39717L + 2190.999L * 0.002592L},
      {41317.0L, 42.184L},
      {51178.5L, 63.184L},
      {51179.0L, 64.184L},
      {51544.0L, 64.184L},
      {56108.99L, 66.184L},
      {56109.0L, 67.184L},         // the last step holds for all later dates
      {88000.0L, 67.184L},
      {1.0E7L, 67.184L},
  };
  for (const CASE& K : CASES) EXPECT_NEAR(static_cast<double>(TTMINUSUTC(K.T)), static_cast<double>(K.SEC), 1e-9)
      << static_cast<double>(K.T);
  EXPECT_LT(TTMINUSUTC(15000.0L), 0.0L);  // the line continues below zero before 1900
  EXPECT_NEAR(static_cast<double>(TTMINUSUTC(37665.0L - 1e-6L)), 33.99, 1e-6);
  long double TDT, DT;
  TRANSUTCTOTDT(52958.6493055556L, TDT, DT);
  EXPECT_EQ(TDT, 52958.6493055556L + DT);
  EXPECT_EQ(DT, 64.184L / 86400.0L);
}

TEST(UtcToTt, NonFiniteMoments) {
  long double TDT, DT;
  TRANSUTCTOTDT(std::numeric_limits<long double>::quiet_NaN(), TDT, DT);
  EXPECT_TRUE(std::isnan(TDT) && std::isnan(DT));
  TRANSUTCTOTDT(std::numeric_limits<long double>::infinity(), TDT, DT);
  EXPECT_EQ(DT, 67.184L / 86400.0L);
  EXPECT_TRUE(std::isinf(TDT) && TDT > 0);
  TRANSUTCTOTDT(-std::numeric_limits<long double>::infinity(), TDT, DT);
  EXPECT_TRUE(std::isinf(TDT) && TDT < 0);
}

// ---------------------------------------------------------------- TDB - TT

TEST(TtToTdb, NearJ2000) {
  long double TDB;
  TRANSTDTTOTDB(51544.5L, TDB);
  // G = 357.528 degrees = 6.24 rad: 0.001658 sin(6.24 + 0.0167 sin 6.24) s.
  const long double G = 357.528L * 3.14159265358979323846L / 180.0L;
  EXPECT_NEAR(static_cast<double>((TDB - 51544.5L) * 86400.0L),
              0.001658 * std::sin(static_cast<double>(G) + 0.0167 * std::sin(static_cast<double>(G))), 1e-9);
  EXPECT_NEAR(static_cast<double>((TDB - 51544.5L) * 86400.0L), -0.0000727, 0.0000001);
}

// ---------------------------------------------------------------- against ERFA

namespace {

// Leap seconds that ERFA knows and the table of TT - UTC (which ends with the
// step of 2012 July 1) does not.
int LATERLEAPS(long double MJD) { return (MJD >= 57204.0L ? 1 : 0) + (MJD >= 57754.0L ? 1 : 0); }

}  // namespace

// TT - UTC = TAI - UTC + 32.184 s. For every month from 1960 to 2100 the
// moments 0 h of the 1st, 1 s before it and noon of the 15th are compared, so
// every row's start and formula is met.
//  - From 1962 on both compute the same formulas of the early UTC system and
//    the same whole-second steps: agreement to 1e-8 s (the double arithmetic
//    of ERFA's drift term), after removing the leap seconds after 2012.
//  - 1960 and 1961: ERFA follows the official formulas of those years (two
//    drifting segments with a step of -0.05 s on 1961 August 1), the table
//    here interpolates smoothly between its values of 1959 October 1,
//    1960 October 1 and 1962 January 1 (33.99 s against the official
//    34.03 s); the two differ by up to 0.08 s (measured 0.072 s). The rows
//    themselves are pinned by UtcToTt.TableValues.
TEST(ErfaCrossCheck, TtMinusUtcAgainstEraDat) {
  double WORSTEARLY = 0.0;
  for (int Y = 1960; Y <= 2100; ++Y)
    for (int M = 1; M <= 12; ++M) {
      const long double FIRST = ERFAMJD(Y, M, 1);
      struct MOMENT {
        long double MJD;
        int Y, M, D;
        double FD;
      };
      double DJM0, DJM;
      eraCal2jd(Y, M, 1, &DJM0, &DJM);
      int LY, LM, LD;
      double LFD;
      eraJd2cal(DJM0, DJM - 1.0, &LY, &LM, &LD, &LFD);
      const MOMENT MOMENTS[] = {
          {FIRST, Y, M, 1, 0.0},
          {FIRST + 14.5L, Y, M, 15, 0.5},
          {FIRST - 1.0L / 86400.0L, LY, LM, LD, 86399.0 / 86400.0},
      };
      for (const MOMENT& K : MOMENTS) {
        if (K.Y < 1960) continue;
        double TAIUTC;
        ASSERT_GE(eraDat(K.Y, K.M, K.D, K.FD, &TAIUTC), 0);
        const long double WANT = static_cast<long double>(TAIUTC) + 32.184L - LATERLEAPS(K.MJD);
        const double DIFF = std::fabs(static_cast<double>(TTMINUSUTC(K.MJD) - WANT));
        if (K.MJD < 37665.0L) {
          WORSTEARLY = std::max(WORSTEARLY, DIFF);
          EXPECT_LT(DIFF, 0.08) << K.D << "." << K.M << "." << K.Y << " fd " << K.FD;
        } else {
          EXPECT_LT(DIFF, 1e-8) << K.D << "." << K.M << "." << K.Y << " fd " << K.FD;
        }
      }
    }
  EXPECT_GT(WORSTEARLY, 0.05);  // the two models of 1960-1961 do differ
}

// TDB - TT: ERFA's eraDtdb evaluates the full Fairhead-Bretagnon series
// (geocentric: u = v = 0). The formula here keeps the annual term of
// 1.658 ms and its 2g harmonic (13.8 us) through the 0.0167 sin G inside the
// sine; it leaves out the planetary terms (the largest, from Jupiter, of
// 22.4 us, then several of about 5 us) and the secular terms, which sum to
// at most about 50 us over 1960-2100; measured 37 us, so the bound is
// 40 us. A wrong sign or a wrong amplitude of the main term shows as an
// error of up to 3.3 ms; the constants themselves are pinned by
// TtToTdb.NearJ2000.
TEST(ErfaCrossCheck, TdbMinusTtAgainstEraDtdb) {
  double WORST = 0.0;
  for (long double T = 36934.0L; T <= 88069.0L; T += 7.25L) {
    long double TDB;
    TRANSTDTTOTDB(T, TDB);
    const double OURS = static_cast<double>((TDB - T) * 86400.0L);
    const double THEIRS = eraDtdb(2400000.5, static_cast<double>(T), 0.0, 0.0, 0.0, 0.0);
    WORST = std::max(WORST, std::fabs(OURS - THEIRS));
    EXPECT_NEAR(OURS, THEIRS, 40e-6) << static_cast<double>(T);
  }
  EXPECT_GT(WORST, 10e-6);  // the left-out terms are there
}
