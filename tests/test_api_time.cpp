// Typed moments: one Time in UTC, TT and TDB, the complete table of leap
// seconds, ISO text both ways, and the bad inputs with their messages.
#include <gtest/gtest.h>

#include <erfa.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>

#include <satastro/error.h>
#include <satastro/time.h>
#include <satastro/unfordat.h>
#include <satastro/unfortim.h>

#include "test_bits.h"
#include "test_errors.h"

using namespace satastro;

namespace {

// TT - UTC from ERFA (TAI - UTC + 32.184 s) at a UTC calendar date.
double erfa_tt_minus_utc(int y, int m, int d, double fraction) {
  // eraDat's status is not looked at. The fraction of the day matters only before 1972, when TAI -
  // UTC drifted within a day; from then on it is constant between steps.
  double dat = 0.0;
  eraDat(y, m, d, fraction, &dat);
  return dat + 32.184;
}

}  // namespace

// The cases from 2012 to 2017 come in pairs, the last ordinary second before a step and the
// midnight after it, so a step applied a day early or late shows up as a whole second.
TEST(Time, TtMinusUtcFollowsEveryLeapSecond) {
  struct Case {
    const char* iso;
    int y, m, d;
  };
  // Around each step since 2012 and a few before, against ERFA's table.
  const Case cases[] = {
      {"1980-06-01T00:00:00Z", 1980, 6, 1},   {"1999-01-01T00:00:00Z", 1999, 1, 1},
      {"2012-06-30T23:59:59Z", 2012, 6, 30},  {"2012-07-01T00:00:00Z", 2012, 7, 1},
      {"2015-06-30T23:59:59Z", 2015, 6, 30},  {"2015-07-01T00:00:00Z", 2015, 7, 1},
      {"2016-12-31T23:59:59Z", 2016, 12, 31}, {"2017-01-01T00:00:00Z", 2017, 1, 1},
      {"2026-12-25T00:00:00Z", 2026, 12, 25},
  };
  for (const Case& c : cases) {
    // The built-in table is passed explicitly, so a newer table on the machine cannot change the
    // outcome.
    const Time t = Time::parse(c.iso, LeapSecondTable::builtin());
    EXPECT_NEAR(static_cast<double>(t.tt_minus_utc()), erfa_tt_minus_utc(c.y, c.m, c.d, 0.5), 1e-9) << c.iso;
  }
  // 37 s of TAI - UTC plus 32.184 s, here through the default table.
  EXPECT_NEAR(static_cast<double>(Time::parse("2026-12-25T00:00:00Z").tt_minus_utc()), 69.184, 1e-12);
}

// 1960 and 1961: TT - UTC by the official relations (the rate and the steps
// of 1961 January 1 and August 1) against eraDat, every sixth of a day; the
// steps themselves: 5 ms more in the last minute of 1960, 50 ms fewer in
// that of 1961 July 31. From 1962 to 1972 the library's rates agree too.
TEST(Time, TtMinusUtcOf1960And1961IsTheOfficialRelation) {
  const auto table = LeapSecondTable::builtin();
  double worst = 0.0;
  // From 1960 January 1 (MJD 36934) up to 1972 January 1 (MJD 41317), 4383 days with about six
  // samples each, so the drift within a day is tested as well as the steps between days.
  for (long double mjd = 36934.0L; mjd < 41317.0L; mjd += 1.0L / 6.0L) {
    int y, m, d;
    double f;
    // The date goes in as two parts, 2400000.5 and the MJD, which keeps the digits a single Julian
    // date in a double would lose. It returns the calendar day and the fraction eraDat needs.
    eraJd2cal(2400000.5, static_cast<double>(mjd), &y, &m, &d, &f);
    const Time t = Time::from_mjd(mjd, Scale::UTC, table);
    const double diff = static_cast<double>(t.tt_minus_utc()) - erfa_tt_minus_utc(y, m, d, f);
    // Taken before the assertion, so worst includes the sample that ends the loop.
    worst = std::max(worst, std::fabs(diff));
    ASSERT_NEAR(diff, 0.0, 1e-9) << y << "-" << m << "-" << d << " " << f;
  }
  EXPECT_LT(worst, 1e-9);

  // The step of 5 ms makes the last minute run to 23:59:60.005, so 60.003 is a moment inside it.
  const Time last1960 = Time::from_utc(1960, 12, 31, 23, 59, 60.003L, table);
  EXPECT_TRUE(last1960.in_leap_second());
  EXPECT_EQ(last1960.iso_utc(3), "1960-12-31T23:59:60.003Z");
  // One ordinary second plus the 5 ms step. The limit of 1e-7 s leaves room for the slow rate of
  // about 1.5e-8 s per second.
  EXPECT_NEAR(static_cast<double>(Time::from_utc(1961, 1, 1, 0, 0, 0.0L, table)
                                      .seconds_since(Time::from_utc(1960, 12, 31, 23, 59, 59.0L, table))),
              1.005, 1e-7);  // UTC seconds then ran 1.5e-8 slow
  // That day ended at 23:59:59.95, so 59.97 names a reading the clock did not show and is refused
  // instead of being moved to a neighbour.
  EXPECT_NE(MESSAGEOF<satastro::error>([&] { Time::from_utc(1961, 7, 31, 23, 59, 59.97L, table); })
                .find("second = 59.97 does not exist on this day: UTC stepped from 23:59:59.95 to 0 h"),
            std::string::npos);
  // From 59.5 the day has 0.45 s left before it jumps to midnight, which is the difference
  // expected here.
  const Time before = Time::from_utc(1961, 7, 31, 23, 59, 59.5L, table);
  EXPECT_NEAR(static_cast<double>(Time::from_utc(1961, 8, 1, 0, 0, 0.0L, table).seconds_since(before)), 0.45, 1e-7);
  // A TT in the skipped 50 ms is the moment after the step.
  for (const long double s : {0.451L, 0.46L, 0.49L, 0.5L}) {
    const Time t = before.plus_seconds(s);
    // MJD 37512 is 1961 August 1. Each offset exceeds the 0.45 s left, the first by only 1 ms, so
    // the UTC must already belong to the new day and not fall in the gap.
    EXPECT_GE(t.mjd(Scale::UTC), 37512.0L) << static_cast<double>(s);
    EXPECT_NEAR(static_cast<double>(t.seconds_since(before)), static_cast<double>(s), 1e-9);
  }
  // 0.46 s less the 0.45 s left of the day is 0.01 s after midnight.
  EXPECT_EQ(before.plus_seconds(0.46L).iso_utc(2), "1961-08-01T00:00:00.01Z");
  // The same gap reached through an MJD: 0.02 s before midnight would read 23:59:59.98, between
  // 59.95 and the end of the day.
  EXPECT_NE(MESSAGEOF<satastro::error>([&] { Time::from_mjd(37512.0L - 0.02L / 86400.0L, Scale::UTC, table); })
                .find("(UTC) names no moment: UTC stepped from 23:59:59.95 to 0 h of MJD 37512"),
            std::string::npos);
}

// 1962 to 1972: the fractional steps of UTC are moments of their own, as
// the steps of 1961: a positive one is a leap second of its length
// (23:59:60.0 to 23:59:60.1), a negative one skips the day's last tenth.
TEST(Time, TheFractionalStepsOf1962To1972AreSteps) {
  const auto table = LeapSecondTable::builtin();
  struct Case {
    int y, m, d;            // the day the step ends
    long double step_s;     // TAI - UTC at the next midnight less before it
  };
  // The last step brought TAI - UTC from 9.892242 s to exactly 10 s at the start of 1972, hence
  // its odd length; the step of January 1968 is the negative one.
  const Case cases[] = {{1963, 10, 31, 0.1L}, {1964, 3, 31, 0.1L},  {1964, 8, 31, 0.1L},  {1964, 12, 31, 0.1L},
                        {1965, 2, 28, 0.1L},  {1965, 6, 30, 0.1L},  {1965, 8, 31, 0.1L},  {1968, 1, 31, -0.1L},
                        {1971, 12, 31, 0.107758L}};
  for (const Case& c : cases) {
    const Time before = Time::from_utc(c.y, c.m, c.d, 23, 59, 59.0L, table);
    // One microsecond past the step: 1.100001 s after 23:59:59 for a step of +0.1 s, 0.900001 s
    // for -0.1 s. The microsecond keeps the moment clear of rounding at the boundary itself.
    const Time midnight = before.plus_seconds(1.0L + c.step_s + 1e-6L);
    // The first 11 characters are the date and the T, taken from the same string, so this checks
    // the time of day alone; the next expectation checks that the day has changed.
    EXPECT_EQ(midnight.iso_utc(3), midnight.iso_utc(3).substr(0, 11) + "00:00:00.000Z") << c.y << "-" << c.m;
    EXPECT_GT(midnight.mjd(Scale::UTC), std::floor(before.mjd(Scale::UTC)) + 1.0L - 1e-9L) << c.y;
    if (c.step_s > 0.0L) {
      // Halfway through the step: 60.05 s for a step of 0.1 s and 60.053879 s for the one of 1971.
      // Both print as 60.05 with two decimals below.
      const Time in = Time::from_utc(c.y, c.m, c.d, 23, 59, 60.0L + c.step_s / 2.0L, table);
      EXPECT_TRUE(in.in_leap_second()) << c.y;
      EXPECT_NEAR(static_cast<double>(in.seconds_since(before)), static_cast<double>(1.0L + c.step_s / 2.0L), 1e-7);
      EXPECT_TRUE(before.plus_seconds(1.0L + c.step_s / 2.0L).in_leap_second()) << c.y;
      EXPECT_EQ(before.plus_seconds(1.0L + c.step_s / 2.0L).iso_utc(2).substr(11), "23:59:60.05Z") << c.y;
    } else {
      // With the last tenth skipped, the day ends at 23:59:59.9 and 59.95 does not exist.
      EXPECT_NE(MESSAGEOF<satastro::error>([&] { Time::from_utc(c.y, c.m, c.d, 23, 59, 59.95L, table); })
                    .find("does not exist on this day: UTC stepped from 23:59:59.9 to 0 h"),
                std::string::npos);
      // Elapsed time is still valid there: 0.95 s after 23:59:59 is 0.05 s into the next day,
      // since only 0.9 s was left.
      EXPECT_GE(before.plus_seconds(0.95L).mjd(Scale::UTC), std::floor(before.mjd(Scale::UTC)) + 1.0L);
    }
  }
}

TEST(Time, BeforeTheLibrarysLastStepEveryScaleIsTheLibrarys) {
  // Before 2015 July 1 TT is TRANSUTCTOTDT's and TDB TRANSTDTTOTDB's, bit
  // for bit, over the smooth rates of the 1960s and the steps after.
  const long double utcs[] = {20000.25L, 36000.5L, 38000.125L, 41317.0L, 45000.75L, 51544.5L, 57203.99L};
  // The last value, 57203.99, lies just before the step at MJD 57204, 2015 July 1, so adding a
  // later one would break the comparison.
  for (long double utc : utcs) {
    const Time t = Time::from_mjd(utc, Scale::UTC);
    long double tt, dt, tdb;
    // TT and TDB come back through reference arguments, and TDB is formed from the TT just
    // obtained, so the order of the two calls matters.
    TRANSUTCTOTDT(utc, tt, dt);
    TRANSTDTTOTDB(tt, tdb);
    EXPECT_TRUE(SAMEBITS(t.mjd(Scale::UTC), utc));
    EXPECT_TRUE(SAMEBITS(t.mjd(Scale::TT), tt)) << static_cast<double>(utc);
    EXPECT_TRUE(SAMEBITS(t.mjd(Scale::TDB), tdb)) << static_cast<double>(utc);
  }
}

TEST(Time, CalendarFieldsAreUtcAndTheLibrarysDayFraction) {
  // The library's civil input is UTC + 3 h: the same moment given both ways.
  const Time t = Time::from_utc(2005, 7, 30, 12, 42, 10.5L);
  // The hour is 15 for 12 h UTC because of the 3 h offset. At this MJD neighbouring 80-bit long
  // doubles are about 3.6e-15 day apart, so with that type the limit of 1e-15 asks for equality.
  EXPECT_NEAR(static_cast<double>(t.mjd(Scale::UTC) - FROMDATETOMJD(30, 7, 2005, 15, 42, 10.5L)), 0.0, 1e-15);
  double d1, d2;
  eraCal2jd(2005, 7, 30, &d1, &d2);
  // eraCal2jd puts the MJD of 0 h in its second part, so the whole days can be compared directly.
  EXPECT_EQ(static_cast<double>(std::floor(t.mjd(Scale::UTC))), d2);
  EXPECT_EQ(t.iso_utc(3), "2005-07-30T12:42:10.500Z");
}

TEST(Time, TextRoundTripsAndEachScaleKeepsItsValue) {
  struct Case {
    const char* text;
    const char* iso;
  };
  // The accepted forms: a T or a space between date and time, a date alone, no seconds, a
  // fraction, a zero offset, and with or without the Z. The printed form is the same for them all.
  const Case cases[] = {
      {"2026-12-25T00:00:00Z", "2026-12-25T00:00:00.000Z"},
      {"2026-12-25 00:00:00.25", "2026-12-25T00:00:00.250Z"},
      {"2000-01-01", "2000-01-01T00:00:00.000Z"},
      {"1999-12-31T23:59", "1999-12-31T23:59:00.000Z"},
      {"2100-02-28T23:59:59.9994Z", "2100-02-28T23:59:59.999Z"},
      {"1900-03-01T00:00:00Z", "1900-03-01T00:00:00.000Z"},
      {"2016-12-31T23:59:60.5Z", "2016-12-31T23:59:60.500Z"},
      {"2026-12-25T06:30:00+00:00", "2026-12-25T06:30:00.000Z"},
  };
  for (const Case& c : cases) EXPECT_EQ(Time::parse(c.text).iso_utc(3), c.iso) << c.text;
  // Printing rounds to the nearest, and 59.9996 becomes 60.000 without a carry into the next day,
  // because that minute really has a second 60.
  EXPECT_EQ(Time::parse("2016-12-31T23:59:59.9996Z").iso_utc(3), "2016-12-31T23:59:60.000Z");
  EXPECT_EQ(Time::parse("2015-03-01T10:00:00Z").iso_utc(3), "2015-03-01T10:00:00.000Z");

  for (Scale s : {Scale::UTC, Scale::TT, Scale::TDB}) {
    // The middle value is 30 s after the midnight of the 2017 leap second. Read as TT it is
    // 23:59:21.816 UTC of the day before, so the scales put it on opposite sides of the step.
    for (long double x : {51544.5L, 57754.0L + 30.0L / 86400.0L, 61400.123456789L}) {
      const Time t = Time::from_mjd(x, s);
      // The value in the scale it was given in is returned bit for bit, not converted away and
      // back.
      EXPECT_TRUE(SAMEBITS(t.mjd(s), x)) << scale_name(s);
      // The other scales convert back to the same moment within rounding.
      for (Scale o : {Scale::UTC, Scale::TT, Scale::TDB})
        EXPECT_NEAR(static_cast<double>((Time::from_mjd(t.mjd(o), o).mjd(s) - x) * 86400.0L), 0.0, 1e-8);
    }
  }
}

// The 2016 leap second seen from both sides: two seconds of uniform time pass from 23:59:59 to
// midnight, and TT - UTC grows by one.
TEST(Time, ALeapSecondIsNamedAndCountedInUniformTime) {
  const Time before = Time::parse("2016-12-31T23:59:59Z");
  const Time leap = Time::parse("2016-12-31T23:59:60Z");
  const Time after = Time::parse("2017-01-01T00:00:00Z");
  EXPECT_FALSE(before.in_leap_second());
  EXPECT_TRUE(leap.in_leap_second());
  EXPECT_NEAR(static_cast<double>(leap.seconds_since(before)), 1.0, 1e-9);
  EXPECT_NEAR(static_cast<double>(after.seconds_since(before)), 2.0, 1e-9);
  EXPECT_NEAR(static_cast<double>(after.tt_minus_utc() - before.tt_minus_utc()), 1.0, 1e-9);
  // From TT inside the leap second, the moment knows it is one.
  const Time fromtt = Time::from_mjd(leap.mjd(Scale::TT) + 0.25L / 86400.0L, Scale::TT);
  EXPECT_TRUE(fromtt.in_leap_second());
  EXPECT_EQ(fromtt.iso_utc(2), "2016-12-31T23:59:60.25Z");
  // Adding seconds counts the leap second: one second leads to 23:59:60 and the second one to
  // midnight.
  EXPECT_EQ(before.plus_seconds(2.0L).iso_utc(3), "2017-01-01T00:00:00.000Z");
}

TEST(Time, LeapSecondFileExtendsTheTableAndIsChecked) {
  const std::string dir = ::testing::TempDir();
  // The temporary stream is destroyed at the end of its statement, which flushes and closes the
  // file before its path is handed to from_file.
  const auto write = [&](const char* name, const std::string& text) {
    const std::string path = dir + name;
    std::ofstream(path) << text;
    return path;
  };
  // The built-in steps (a few), a made-up step in 2030 and a later expiry.
  const std::string good = write("leap_good.list",
                                 "#$\t3913697179\n#@\t4165516800\n2272060800\t10\t# 1 Jan 1972\n"
                                 "3692217600\t37\t# 1 Jan 2017\n4102444800\t38\t# 1 Jan 2030\n");
  const auto t = LeapSecondTable::from_file(good);
  EXPECT_EQ(t->steps().back().tai_minus_utc_s, 38.0L);
  // The file counts seconds from 1900 January 1, MJD 15020: 4165516800 / 86400 = 48212 days, so
  // the table expires at MJD 63232.
  EXPECT_EQ(t->expiry_mjd(), 15020.0L + 4165516800.0L / 86400.0L);
  // 38 s from the made-up step of 2030 plus 32.184 s.
  EXPECT_NEAR(static_cast<double>(Time::parse("2030-06-01T00:00:00Z", t).tt_minus_utc()), 70.184, 1e-12);
  EXPECT_FALSE(Time::parse("2030-06-01T00:00:00Z", t).past_expiry());
  // Expiry is judged by the table a Time was made with: the same text is within the file's table
  // and past the end of the built-in one.
  EXPECT_TRUE(Time::parse("2030-06-01T00:00:00Z", LeapSecondTable::builtin()).past_expiry());

  struct Bad {
    const char* name;
    const char* text;
    const char* message;
  };
  // The steps used are 3692217600 s, MJD 57754 (2017 January 1), 4102444800 s, MJD 62502 (2030
  // January 1), and 4133980800 s, a year later. leap_negative.list holds a single step of 36 s, so
  // the 37 s it is measured against comes from the built-in table.
  const Bad bad[] = {
      {"leap_noexpiry.list", "2272060800\t10\n", "no expiry line"},
      {"leap_disagree.list", "#@\t4165516800\n3692217600\t36\n", "disagrees with the built-in table"},
      {"leap_order.list", "#@\t4165516800\n4102444800\t38\n3692217600\t37\n", "is not after the one before"},
      {"leap_garbage.list", "#@\t4165516800\nfoo bar\n", "line 2: \"foo bar\" is not"},
      // Numbers that are not whole numbers of seconds, each named with its line.
      {"leap_expiry_negative.list", "#@ -1\n4102444800\t38\n", "line 1: the expiry \"#@ -1\" is not a whole number"},
      {"leap_expiry_fraction.list", "#@ 4165516800.5\n4102444800\t38\n", "line 1: the expiry"},
      {"leap_fraction.list", "#@\t4165516800\n4102444800\t38.9\n", "line 2: \"4102444800\t38.9\" is not"},
      {"leap_trailing.list", "#@\t4165516800\n4102444800\t38abc\n", "line 2: \"4102444800\t38abc\" is not"},
      {"leap_signed.list", "#@\t4165516800\n-4102444800\t38\n", "line 2:"},
      {"leap_one_field.list", "#@\t4165516800\n4102444800\n", "line 2:"},
      // A day without 23:59:59 is refused, in the file and in a table made directly.
      {"leap_negative.list", "#@\t4165516800\n4102444800\t36\n",
       "line 2: TAI - UTC = 36 s is below the 37 s before it: a negative leap second is not supported"},
      {"leap_negative_later.list", "#@\t4165516800\n4102444800\t38\n4133980800\t37\n",
       "line 3: TAI - UTC = 37 s is below the 38 s"},
  };
  for (const Bad& b : bad) {
    try {
      LeapSecondTable::from_file(write(b.name, b.text));
      // Reached only when from_file accepts the text. It records a failure without throwing, so
      // the remaining cases still run.
      ADD_FAILURE() << b.name;
    } catch (const satastro::error& e) {
      EXPECT_NE(std::string(e.what()).find(b.message), std::string::npos) << e.what();
    }
  }
  EXPECT_THROW(LeapSecondTable::from_file(dir + "no_such_file.list"), satastro::error);
  EXPECT_NE(MESSAGEOF<satastro::error>([&] { LeapSecondTable::from_file(dir); }).find("is a directory"),
            std::string::npos);
  // The second line is a comment of 5001 characters; the length limit applies to comments too.
  EXPECT_NE(MESSAGEOF<satastro::error>([&] {
              LeapSecondTable::from_file(write("leap_long.list", "#@\t4165516800\n#" + std::string(5000, 'x') + "\n"));
            }).find("line 2: longer than 4096 characters"),
            std::string::npos);
  // A copy of the built-in steps with 36 s after 37 s at MJD 62502, given straight to the
  // constructor, so the refusal does not depend on reading a file.
  std::vector<LeapSecond> lowered = LeapSecondTable::builtin()->steps();
  lowered.push_back({62502.0L, 36.0L});
  EXPECT_NE(MESSAGEOF<satastro::error>([&] { LeapSecondTable(lowered, 63000.0L, "test"); })
                .find("a negative leap second is not supported"),
            std::string::npos);
}

// A step of three seconds: UTC runs 23:59:60, :61, :62, each printed as it
// is, with TT uniform through them.
TEST(Time, ALeapOfSeveralSecondsIsNamedSecondBySecond) {
  std::vector<LeapSecond> steps = LeapSecondTable::builtin()->steps();
  // The 37 s in force before it plus three.
  steps.push_back({62502.0L, 40.0L});  // 2030 January 1, +3 s
  const auto table = std::make_shared<const LeapSecondTable>(steps, 63000.0L, "test");
  const Time before = Time::parse("2029-12-31T23:59:59.5Z", table);
  const Time after = Time::parse("2030-01-01T00:00:00.5Z", table);
  // Half a second left of 23:59:59, three leap seconds and half a second of the new day make 4 s.
  EXPECT_NEAR(static_cast<double>(after.seconds_since(before)), 4.0, 1e-9);
  struct Case {
    const char* text;
    long double since_before;  // s of TT after 23:59:59.5
  };
  // Offsets from 23:59:59.5: second 60.5 is 1 s later, 61.25 is 1.75 s and 62.999 is 3.499 s.
  const Case cases[] = {{"2029-12-31T23:59:60.500Z", 1.0L}, {"2029-12-31T23:59:61.250Z", 1.75L},
                        {"2029-12-31T23:59:62.999Z", 3.499L}};
  for (const Case& c : cases) {
    const Time t = Time::parse(c.text, table);
    EXPECT_TRUE(t.in_leap_second()) << c.text;
    EXPECT_EQ(t.iso_utc(3), c.text);
    EXPECT_NEAR(static_cast<double>(t.seconds_since(before)), static_cast<double>(c.since_before), 1e-9) << c.text;
    // The same moment from its TT prints the same.
    EXPECT_EQ(Time::from_mjd(t.mjd(Scale::TT), Scale::TT, table).iso_utc(3), c.text);
    // Reached by elapsed time as well, so parsing, conversion from TT and addition must agree on
    // the name of the moment.
    EXPECT_EQ(before.plus_seconds(c.since_before).iso_utc(3), c.text);
  }
  EXPECT_EQ(before.plus_seconds(4.0L).iso_utc(3), "2030-01-01T00:00:00.500Z");
  // Three extra seconds are 60, 61 and 62, so 63 is the first one that does not exist.
  EXPECT_NE(MESSAGEOF<satastro::error>([&] { Time::parse("2029-12-31T23:59:63Z", table); })
                .find("this minute holds no leap second"),
            std::string::npos);
}

TEST(Time, TheSystemTableIsTakenOnlyWhenNewer) {
  // The comparisons are "at least", so the test holds both on a machine with a newer table and on
  // one where the built-in table is used.
  const auto s = LeapSecondTable::standard();
  EXPECT_GE(s->expiry_mjd(), LeapSecondTable::builtin()->expiry_mjd());
  EXPECT_GE(s->steps().size(), LeapSecondTable::builtin()->steps().size());
}

TEST(Time, BadInputNamesTheArgumentAndItsValue) {
  struct Case {
    const char* what;
    std::function<void()> call;
    const char* message;
  };
  // The year and the date range are refused by different messages: 2101 fails the limit on the
  // year, while March 2100 has a permitted year but lies past 2100-02-28. MJD 100000, in 2132,
  // meets the same range.
  const Case cases[] = {
      {"month 13", [] { Time::from_utc(2026, 13, 1, 0, 0, 0.0L); }, "Time::from_utc: month = 13 is not in 1 to 12"},
      {"day 30 of February", [] { Time::from_utc(2024, 2, 30, 0, 0, 0.0L); },
       "Time::from_utc: day = 30 is not in 1 to 29 for 2024-02"},
      {"hour 24", [] { Time::from_utc(2026, 1, 1, 24, 0, 0.0L); }, "hour = 24 is not in 0 to 23"},
      {"minute 60", [] { Time::from_utc(2026, 1, 1, 0, 60, 0.0L); }, "minute = 60 is not in 0 to 59"},
      {"second 60 without a leap second", [] { Time::from_utc(2026, 1, 1, 23, 59, 60.0L); },
       "second = 60 is not in 0 to 60: this minute holds no leap second"},
      {"NaN second", [] { Time::from_utc(2026, 1, 1, 0, 0, NOTANUMBER); }, "second = nan"},
      {"year 2101", [] { Time::from_utc(2101, 1, 1, 0, 0, 0.0L); }, "year = 2101 is not in 1900 to 2100"},
      {"2100 March", [] { Time::from_utc(2100, 3, 1, 0, 0, 0.0L); }, "outside 1900-03-01 to 2100-02-28"},
      {"1900 February", [] { Time::parse("1900-02-28T12:00:00Z"); }, "outside 1900-03-01 to 2100-02-28"},
      {"not a moment", [] { Time::parse("yesterday"); },
       "Time::parse: \"yesterday\" is not a UTC moment of the form YYYY-MM-DDTHH:MM:SS[.fff][Z]"},
      {"trailing text", [] { Time::parse("2026-12-25T00:00:00Zx"); }, "is not a UTC moment"},
      {"an offset", [] { Time::parse("2026-12-25T03:00:00+03:00"); },
       "Time::parse: \"2026-12-25T03:00:00+03:00\" has a UTC offset other than 0"},
      {"no digits after the point", [] { Time::parse("2026-12-25T00:00:00."); }, "is not a UTC moment"},
      {"month 13 in text", [] { Time::parse("2026-13-01T00:00:00Z"); }, "month = 13 is not in 1 to 12"},
      {"infinite MJD", [] { Time::from_mjd(INFINITY, Scale::TT); }, "Time::from_mjd: mjd = inf is not a finite"},
      {"MJD out of range", [] { Time::from_mjd(100000.0L, Scale::UTC); }, "outside 1900-03-01 to 2100-02-28"},
      {"unknown scale", [] { scale_from_name("gps"); }, "scale = \"gps\" is not one of utc, tt, tdb"},
      {"19 decimals", [] { Time::parse("2026-12-25T00:00:00Z").iso_utc(19); },
       "Time::iso_utc: decimals = 19 is not in 0 to 18"},
      {"negative decimals", [] { Time::parse("2026-12-25T00:00:00Z").iso(Scale::TT, -1); },
       "Time::iso: decimals = -1 is not in 0 to 18"},
  };
  for (const Case& c : cases) {
    const std::string m = MESSAGEOF(c.call);
    EXPECT_NE(m.find(c.message), std::string::npos) << c.what << ": " << m;
    // The call is made a second time to check the type of the exception, after its text was
    // checked above; the lambdas hold no state, so both calls behave alike.
    EXPECT_THROW(c.call(), std::invalid_argument) << c.what;
  }
}

// The leap-second file in the IERS form (Leap_Second.dat: "MJD.0 day month
// year TAI-UTC", the expiry in words) gives the steps of the NTP form, and
// a line whose date is not its MJD is refused naming it.
TEST(ApiLeapSecondForms, TheIersFormReadsAsTheNtpForm) {
  // Reads a file of the installed astropy package by its absolute path, so the test needs that
  // package on the machine: a file that cannot be opened makes from_file throw.
  const auto iers = LeapSecondTable::from_file("/usr/lib/python3/dist-packages/astropy/utils/iers/data/Leap_Second.dat");
  const auto builtin = LeapSecondTable::builtin();
  // Fatal on a mismatch, because the loop indexes the built-in steps with the size of the table
  // that was read.
  ASSERT_EQ(iers->steps().size(), builtin->steps().size());
  for (std::size_t k = 0; k < iers->steps().size(); ++k) {
    EXPECT_EQ(iers->steps()[k].mjd, builtin->steps()[k].mjd);
    EXPECT_EQ(iers->steps()[k].tai_minus_utc_s, builtin->steps()[k].tai_minus_utc_s);
  }
  // This fixes the expiry of the installed file: a package update that carries a later one changes
  // the value.
  EXPECT_EQ(iers->expiry_mjd(), 60123.0L);  // 28 June 2023
  const std::string bad = ::testing::TempDir() + "leap_second_bad.dat";
  {
    std::FILE* f = std::fopen(bad.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("#  File expires on 28 June 2023\n    41317.0    1  1 1972       10\n    41499.0    2  7 1972       11\n", f);
    // Closing writes out the buffered text, so it has to come before from_file opens the same
    // path.
    std::fclose(f);
  }
  const std::string msg = MESSAGEOF<error>([&] { LeapSecondTable::from_file(bad); });
  EXPECT_NE(msg.find("line 3: \"    41499.0    2  7 1972       11\" is not \"MJD.0 day month year TAI-UTC\""),
            std::string::npos) << msg;
}
