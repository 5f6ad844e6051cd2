// Earth orientation tables: the IERS C04 file and finals2000A excerpts read
// as the files give them, the interpolation (Lagrange and linear) with the
// leap-second steps taken out, the span refused or held as chosen, the
// messages of malformed files, and the ITRF of frame_matrix with a table.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <locale>
#include <sstream>
#include <string>
#include <vector>

#include <satastro/astro.h>
#include <satastro/eop.h>
#include <satastro/error.h>

#include "test_bits.h"
#include "test_errors.h"

using namespace satastro;

namespace {

const std::string IERSDATA = "/usr/lib/python3/dist-packages/astropy/utils/iers/";
const std::string C04 = IERSDATA + "data/eopc04_IAU2000.62-now";
const std::string FINALS = IERSDATA + "tests/data/finals2000A-2016-04-30-test";
const std::string EXCERPT = IERSDATA + "tests/data/iers_a_excerpt";

std::shared_ptr<const EopTable> c04() {
  static const std::shared_ptr<const EopTable> table = EopTable::from_file(C04);
  return table;
}

// A table of the given days, values from f(mjd).
std::shared_ptr<const EopTable> made(long double first, int days, long double (*f)(long double),
                                     EopInterpolation how,
                                     EopOutside outside = EopOutside::Refuse) {
  std::vector<EopRecord> r;
  for (int k = 0; k < days; ++k) {
    const long double mjd = first + static_cast<long double>(k);
    r.push_back({mjd, f(mjd), -f(mjd), f(mjd) * 1e-3L, false});
  }
  return std::make_shared<const EopTable>(std::move(r), "made", "test", EopOptions{how, outside, nullptr});
}

}  // namespace

// Every day of the C04 file gives the file's own values, bit for bit,
// against a reading of its columns independent of the table's.
TEST(EopTable, C04DaysAreTheFilesValues) {
  const auto t = c04();
  EXPECT_EQ(t->format(), "EOP C04");
  std::ifstream in(C04);
  std::string line;
  std::size_t days = 0;
  while (std::getline(in, line)) {
    std::istringstream f(line);
    f.imbue(std::locale::classic());
    int y, m, d;
    long long mjd;
    long double x, yp, dut;
    if (!(f >> y >> m >> d >> mjd >> x >> yp >> dut)) continue;
    const EopValues v = t->at(static_cast<long double>(mjd));
    ASSERT_TRUE(SAMEBITS(v.ut1_minus_utc_s, dut)) << line;
    ASSERT_TRUE(SAMEBITS(v.x_pole_arcsec, x)) << line;
    ASSERT_TRUE(SAMEBITS(v.y_pole_arcsec, yp)) << line;
    EXPECT_FALSE(v.held);
    ++days;
  }
  EXPECT_EQ(days, t->records().size());
  EXPECT_EQ(days, 22248U);
  EXPECT_EQ(t->first_mjd(), 37665.0L);
  EXPECT_EQ(t->last_mjd(), 59912.0L);
}

// finals2000A: the Bulletin A columns, the predictions flagged, a line
// without values ending the table.
TEST(EopTable, Finals2000A) {
  const auto e = EopTable::from_file(EXCERPT);
  EXPECT_EQ(e->format(), "finals2000A");
  ASSERT_EQ(e->records().size(), 60U);
  EXPECT_EQ(e->first_mjd(), 57048.0L);
  EXPECT_EQ(e->records()[0].x_pole_arcsec, 0.002902L);
  EXPECT_EQ(e->records()[0].y_pole_arcsec, 0.302160L);
  EXPECT_EQ(e->records()[0].ut1_minus_utc_s, -0.4867876L);
  EXPECT_FALSE(e->records()[0].predicted);
  EXPECT_TRUE(e->records().back().predicted);
  // Bulletin B where a day has it, A on the predicted days after.
  const auto b = EopTable::from_file(EXCERPT, EopOptions{EopInterpolation::Linear, EopOutside::Refuse, nullptr, true});
  EXPECT_EQ(b->records()[0].x_pole_arcsec, 0.002890L);
  EXPECT_EQ(b->records()[0].y_pole_arcsec, 0.302200L);
  EXPECT_EQ(b->records()[0].ut1_minus_utc_s, -0.4867861L);
  EXPECT_EQ(b->records().back().x_pole_arcsec, e->records().back().x_pole_arcsec);
  EXPECT_TRUE(b->records().back().predicted);
  const auto f = EopTable::from_file(FINALS);
  EXPECT_EQ(f->records().size(), 181U);
  EXPECT_EQ(f->first_mjd(), 57419.0L);
  const std::string text =
      "16 2 1 57419.00 I -0.003225 0.000031  0.299494 0.000025  I 0.0262864 0.0000042  1.3154 0.0035\n"
      "16 2 2 57420.00 P -0.004706 0.000030  0.301252 0.000024  P 0.0249911 0.0000057  1.2412 0.0034\n"
      "16 2 3 57421.00                                                                             \n"
      "16 2 4 57422.00\n";
  const auto g = EopTable::from_text(text, "tail");
  ASSERT_EQ(g->records().size(), 2U);
  EXPECT_TRUE(g->records()[1].predicted);
  EXPECT_TRUE(g->at(57419.5L).predicted);
  EXPECT_FALSE(g->at(57419.0L).predicted);
}

// The 20 C04 layout (an hour column before a fractional MJD) reads as 14 C04.
TEST(EopTable, C04WithHourColumn) {
  const std::string text =
      "# YR  MM  DD  HH       MJD        x          y     UT1-UTC\n"
      "1962  01  01  00  37665.00  -0.012700   0.213000   0.0326338   0.0017230\n"
      "1962  01  02  00  37666.00  -0.015900   0.214100   0.0320547   0.0016690\n";
  const auto t = EopTable::from_text(text, "c04-20");
  ASSERT_EQ(t->records().size(), 2U);
  EXPECT_EQ(t->format(), "EOP C04");
  EXPECT_EQ(t->records()[1].mjd, 37666.0L);
  EXPECT_EQ(t->records()[1].ut1_minus_utc_s, 0.0320547L);
  EXPECT_EQ(t->records()[0].x_pole_arcsec, -0.012700L);
}

// Lagrange on four days reproduces a cubic and linear a line; the first and
// last intervals are linear under both.
TEST(EopTable, InterpolationMethods) {
  auto cubic = [](long double m) {
    const long double u = (m - 50000.0L) / 10.0L;
    return 0.1L + 0.2L * u - 0.05L * u * u + 0.01L * u * u * u;
  };
  auto line = [](long double m) { return 0.3L + 0.001L * (m - 50000.0L); };
  const auto lag = made(50000.0L, 20, cubic, EopInterpolation::Lagrange4);
  const auto lin = made(50000.0L, 20, line, EopInterpolation::Linear);
  for (const long double m : {50001.25L, 50007.5L, 50012.999L, 50017.0001L}) {
    EXPECT_NEAR(static_cast<double>(lag->at(m).x_pole_arcsec - cubic(m)), 0.0, 1e-15) << m;
    EXPECT_NEAR(static_cast<double>(lag->at(m).y_pole_arcsec + cubic(m)), 0.0, 1e-15) << m;
    EXPECT_NEAR(static_cast<double>(lin->at(m).x_pole_arcsec - line(m)), 0.0, 1e-16) << m;
  }
  // The end intervals: the chord.
  for (const long double m : {50000.5L, 50018.5L}) {
    const long double a = cubic(std::floor(m)), b = cubic(std::floor(m) + 1.0L);
    EXPECT_NEAR(static_cast<double>(lag->at(m).x_pole_arcsec - (a + b) / 2.0L), 0.0, 1e-16) << m;
  }
  // Linear on the cubic is the chord inside too.
  const auto chord = made(50000.0L, 20, cubic, EopInterpolation::Linear);
  EXPECT_NEAR(static_cast<double>(chord->at(50007.5L).x_pole_arcsec - (cubic(50007.0L) + cubic(50008.0L)) / 2.0L), 0.0,
              1e-16);
}

// UT1 - UTC steps by a second at the leap second of 2017 January 1 (and of
// 1972 July 1); across it the interpolation follows UT1, not the step:
// midway through 2016 December 31 the value is near that of the day, where
// interpolating the step would give half a second more.
TEST(EopTable, LeapSecondStepsAreTakenOut) {
  const auto t = c04();
  for (const long double day : {57753.0L, 41498.0L}) {  // 2016-12-31, 1972-06-30
    const EopValues before = t->at(day), after = t->at(day + 1.0L);
    EXPECT_NEAR(static_cast<double>(after.ut1_minus_utc_s - before.ut1_minus_utc_s), 1.0, 0.01) << day;
    for (const long double frac : {0.25L, 0.5L, 0.999L}) {
      const long double v = t->at(day + frac).ut1_minus_utc_s;
      EXPECT_NEAR(static_cast<double>(v - before.ut1_minus_utc_s), 0.0, 0.005) << day << " " << frac;
    }
    // Linear: UT1 - TAI on the chord.
    const auto lin = std::make_shared<const EopTable>(t->records(), t->format(), t->source(),
                                                      EopOptions{EopInterpolation::Linear, EopOutside::Refuse, nullptr});
    const long double mid = lin->at(day + 0.5L).ut1_minus_utc_s;
    EXPECT_NEAR(static_cast<double>(mid - (before.ut1_minus_utc_s + after.ut1_minus_utc_s - 1.0L) / 2.0L), 0.0, 1e-12)
        << day;
  }
}

// Outside the span: refused, or the end values held and flagged (UT1 - TAI
// held, so a leap second after the end would still be followed).
TEST(EopTable, OutsideTheSpan) {
  EXPECT_EQ(MESSAGEOF<error>([] { c04()->at(37664.5L); }),
            "EopTable::at: the moment MJD 37664.5 (UTC) is outside the table \"" + C04 + "\", MJD 37665 to 59912");
  EXPECT_EQ(MESSAGEOF<error>([] { c04()->at(59912.001L); }),
            "EopTable::at: the moment MJD 59912.001 (UTC) is outside the table \"" + C04 + "\", MJD 37665 to 59912");
  EXPECT_EQ(MESSAGEOF<error>([] { c04()->at(std::nanl("")); }), "EopTable::at: utc_mjd = nan is not a finite number");
  EXPECT_FALSE(c04()->at(59912.0L).held);
  const auto hold = EopTable::from_file(C04, EopOptions{EopInterpolation::Lagrange4, EopOutside::Hold, nullptr});
  const EopValues late = hold->at(Time::parse("2024-01-01"));
  EXPECT_TRUE(late.held);
  EXPECT_EQ(late.x_pole_arcsec, c04()->records().back().x_pole_arcsec);
  EXPECT_NEAR(static_cast<double>(late.ut1_minus_utc_s - c04()->records().back().ut1_minus_utc_s), 0.0, 1e-15);
  const EopValues early = hold->at(30000.0L);
  EXPECT_TRUE(early.held);
  EXPECT_EQ(early.y_pole_arcsec, c04()->records().front().y_pole_arcsec);
  EXPECT_FALSE(hold->at(50000.5L).held);
}

// Malformed files: each message names the source and the line.
TEST(EopTable, MalformedFiles) {
  const std::string day1 =
      "1962   1   1  37665  -0.012700   0.213000   0.0326338   0.0017230   0.000000   0.000000\n";
  const std::string day2 =
      "1962   1   2  37666  -0.015900   0.214100   0.0320547   0.0016690   0.000000   0.000000\n";
  const std::string fin1 =
      "16 2 1 57419.00 I -0.003225 0.000031  0.299494 0.000025  I 0.0262864 0.0000042  1.3154 0.0035\n";
  struct Case {
    std::string text, message;
  };
  const Case cases[] = {
      {"", "EOP table \"bad\": no line of EOP C04 or finals2000A data"},
      {"  header\n# only\n", "EOP table \"bad\": no line of EOP C04 or finals2000A data"},
      {"header\n" + day1, "EOP table \"bad\": holds 1 day: a table needs at least two"},
      {day1 + "1962   1   2  37666  -0.0159x0   0.214100   0.0320547\n",
       "EOP table \"bad\", line 2: x \"-0.0159x0\" is not a number"},
      {day1 + "1962   1   2  37666  -0.015900   0.214100   ,0320547\n",
       "EOP table \"bad\", line 2: UT1-UTC \",0320547\" is not a number"},
      {day1 + "1962   1   2  37667  -0.015900   0.214100   0.0320547\n",
       "EOP table \"bad\", line 2: the MJD 37667 is not that of the date 1962-1-2 (37666)"},
      {day1 + "1962  13   2  37666  -0.015900   0.214100   0.0320547\n",
       "EOP table \"bad\", line 2: the date 1962 13 2 is not a calendar date"},
      {day1 + "777777000000002415   1   2  37666  0.1 0.2 0.3\n",
       "EOP table \"bad\", line 2: the date 777777000000002415 1 2 is not a calendar date"},
      {day1 + "1962   1   2  37666  -0.015900\n",
       "EOP table \"bad\", line 2: \"1962   1   2  37666  -0.015900\" has fewer than 7 fields (date, MJD, x, y, "
       "UT1-UTC)"},
      {day1 + "1962 1 2.5 37666 0.1 0.2 0.3\n",
       "EOP table \"bad\", line 2: the date and MJD \"1962 1 2.5 37666\" are not numbers"},
      {day1 + "1962  01  02  06  37666.25  -0.015900   0.214100   0.0320547\n",
       "EOP table \"bad\", line 2: the hour 6 is not 0: the table holds days at 0 h"},
      {day1 + day1, "EOP table \"bad\", line 2: the MJD 37665 does not follow the one before (37665)"},
      {day1 + "1962   3   1  37724  -0.015900   0.214100   0.0320547   0.0016690   0.000000   0.000000\n",
       "EOP table \"bad\", line 2: the MJD 37724 leaves a gap of 59 days after the one before"},
      {day1 + "1962   1   2  37666  12.000000   0.214100   0.0320547   0.0016690   0.000000   0.000000\n",
       "EOP table \"bad\", line 2: x = 12 arcsec is not within +-10"},
      {day1 + "1962   1   2  37666   0.100000 -10.500000   0.0320547   0.0016690   0.000000   0.000000\n",
       "EOP table \"bad\", line 2: y = -10.5 arcsec is not within +-10"},
      {day1 + "1962   1   2  37666   0.100000   0.200000   3.5000000   0.0016690   0.000000   0.000000\n",
       "EOP table \"bad\", line 2: UT1-UTC = 3.5 s is not within +-2"},
      {day1 + day2 + std::string(1100, ' ') + "\n", "EOP table \"bad\", line 3: longer than 1024 characters"},
      {day1 + std::string("1962   1   2  37666  0.1\0 0.2 0.3\n", 33), "EOP table \"bad\", line 2: holds a NUL character"},
      {fin1 + "16 2 2 57420.50 I -0.004706 0.000030  0.301252 0.000024  I 0.0249911 0.0000057\n",
       "EOP table \"bad\", line 2: the MJD 57420.5 is not a whole day"},
      {fin1 + "16 2 2 57420.00 I -0.0047x6 0.000030  0.301252 0.000024  I 0.0249911 0.0000057\n",
       "EOP table \"bad\", line 2: x \"-0.0047x6\" in columns 19-27 is not a number"},
      {fin1 + "16 2 2 57420.00 I -0.004706 0.000030  0.301252 0.000024  I 0.02499.1 0.0000057\n",
       "EOP table \"bad\", line 2: UT1-UTC \" 0.02499.1\" in columns 59-68 is not a number"},
      {fin1 + "16a2 2 57420.00 I -0.004706 0.000030  0.301252 0.000024  I 0.0249911 0.0000057\n",
       "EOP table \"bad\", line 2: the date \"16a2 2\" in columns 1-6 is not YYMMDD"},
  };
  for (const Case& c : cases) EXPECT_EQ(MESSAGEOF<error>([&] { EopTable::from_text(c.text, "bad"); }), c.message);
  // The files themselves: a missing one; astropy's excerpt whose dates were
  // edited away from their MJDs.
  EXPECT_EQ(MESSAGEOF<error>([] { EopTable::from_file("/nonexistent/eop.txt"); }),
            "EOP table: cannot read the file \"/nonexistent/eop.txt\"");
  const std::string edited = IERSDATA + "tests/data/finals2000A-2016-02-30-test";
  EXPECT_EQ(MESSAGEOF<error>([&] { EopTable::from_file(edited); }),
            "EOP table \"" + edited + "\", line 1: the MJD 57359 is not that of the date 2016-2-1 (57419)");
  // Records given directly.
  EXPECT_EQ(MESSAGEOF<error>([] { EopTable({{1.0L, 0.0L, 0.0L, 0.0L, false}}, "m", "made", {}); }),
            "EopTable \"made\": holds 1 day: a table needs at least two");
  EXPECT_EQ(MESSAGEOF<error>([] {
              EopTable({{50001.0L, 0.0L, 0.0L, 0.0L, false}, {50000.0L, 0.0L, 0.0L, 0.0L, false}}, "m", "made", {});
            }),
            "EopTable \"made\": records[1].mjd = 50000 is not increasing");
}

// A line that is not whole is refused with its line, never read as far as
// it goes nor taken for the end of the series: a C04 line cut inside a
// value (its fields and decimals are those of every other day), a
// finals2000A line cut inside a field or without a value it must have,
// days with values after the days without them. finals2000A's optional
// columns are read as far as the line has them.
TEST(EopTable, LinesThatAreNotWhole) {
  const std::string c1 =
      "1962   1   1  37665  -0.012700   0.213000   0.0326338   0.0017230   0.000000   0.000000\n";
  const std::string c2 =
      "1962   1   2  37666  -0.015900   0.214100   0.0320547   0.0016690   0.000000   0.000000\n";
  const std::string short1 = "1962   1   1  37665  -0.012700   0.213000   0.0326338\n";
  // Bulletin A to the nutation's errors (column 134), and a day to column 185
  // with Bulletin B.
  const std::string a = "15 127 57049.00 I  0.002371 0.000039  0.303081 0.000035  I-0.4880090 0.0000121  1.1461 0.0051"
                        "  I    -0.148    0.049    -0.021    0.073";
  const std::string f1 = "15 126 57048.00 I  0.002902 0.000024  0.302160 0.000040  I-0.4867876 0.0000073  1.2748 0.0071"
                         "  I    -0.155    0.119    -0.040    0.034  0.002890  0.302200 -0.4867861    -0.194    -0.055\n";
  const std::string f2 = a + "\n";
  const std::string f3 = "15 128 57050.00 I  0.002261 0.000048  0.304429 0.000038  I-0.4890652 0.0000071\n";
  const std::string none = "15 129 57051.00\n";
  const std::string f4 = "15 130 57052.00 P  0.002000 0.000048  0.305000 0.000038  P-0.4900000 0.0000071\n";
  struct Case {
    std::string text, message;
    bool bulletin_b = false;
  };
  const std::string at = "EOP table \"bad\", line ";
  const Case cases[] = {
      {c1 + c2 + "1962   1   3  37667  -0.019000   0.215200   -0.17", at + "3: has 7 fields, not the 10 of the first day (line 1): the line is not whole"},
      {c1 + c2 + "1962   1   3  37667  -0.019000   0.215200\n", at + "3: \"1962   1   3  37667  -0.019000   0.215200\" has fewer than 7 fields (date, MJD, x, y, UT1-UTC)"},
      {"# header\n" + short1 + "1962   1   2  37666  -0.015900   0.214100  -0.03\n",
       at + "3: field 7 \"-0.03\" has 2 decimals, not the 7 of the first day (line 2): the line is not whole"},
      {c1 + c2.substr(0, c2.size() - 4) + "\n", at + "2: field 10 \"0.000\" has 3 decimals, not the 6 of the first day (line 1): the line is not whole"},
      {c1 + "1962   1   2  37666.0  -0.015900   0.214100   0.0320547   0.0016690   0.000000   0.000000\n",
       at + "2: the date and MJD \"1962 1 2 37666.0\" are not numbers"},
      {f1 + a.substr(0, 62) + "\n", at + "2: ends at column 62, inside UT1-UTC (columns 59-68): the line is not whole"},
      {f1 + a.substr(0, 101) + "\n", at + "2: ends at column 101, inside dX (columns 98-106): the line is not whole"},
      {f1 + a.substr(0, 46) + "\n", at + "2: UT1-UTC in columns 59-68 is blank (the line ends at column 46)"},
      {f1 + a.substr(0, 27) + std::string(19, ' ') + a.substr(46) + "\n", at + "2: y in columns 38-46 is blank"},
      {f1 + none + f2, at + "3: a day with values after the day without them of line 2: the series has a gap"},
      {f1 + f2 + f3 + none + none + f4, at + "6: a day with values after the day without them of line 4: the series has a gap"},
      {f1.substr(0, 144) + "\n" + f2, at + "1: Bulletin B y in columns 145-154 is blank where the other Bulletin B values are given", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MESSAGEOF<error>([&] {
                EopTable::from_text(c.text, "bad",
                                    EopOptions{EopInterpolation::Linear, EopOutside::Refuse, nullptr, c.bulletin_b});
              }),
              c.message)
        << c.text;
  // The optional columns as far as each line has them: Bulletin B on the
  // first day, A on the days that end before it; the days without values
  // at the end close the series.
  const EopOptions b{EopInterpolation::Linear, EopOutside::Refuse, nullptr, true};
  for (const bool with_b : {false, true}) {
    const auto t = EopTable::from_text(f1 + f2 + f3 + none + none, "ok", with_b ? b : EopOptions{});
    ASSERT_EQ(t->records().size(), 3U);
    EXPECT_EQ(t->records()[0].ut1_minus_utc_s, with_b ? -0.4867861L : -0.4867876L);
    EXPECT_EQ(t->records()[1].x_pole_arcsec, 0.002371L);
    EXPECT_EQ(t->records()[2].ut1_minus_utc_s, -0.4890652L);
  }
  // A C04 file whose last line ends without its line feed is whole.
  EXPECT_EQ(EopTable::from_text(c1 + c2.substr(0, c2.size() - 1), "ok")->records().size(), 2U);
}

// frame_matrix with a table: the systems that are not Earth-fixed keep
// their bits; the terrestrial system is that of the table's UT1 - UTC, bit
// for bit; the ITRF adds the polar motion; without a table the ITRF is the
// terrestrial system, bit for bit.
TEST(EopTable, FrameMatrixWithTable) {
  const auto eop = c04();
  const Frame frames[] = {Frame::Fixed, Frame::Mean, Frame::True, Frame::Terrestrial, Frame::ITRF};
  auto earth = [](Frame f) { return f == Frame::Terrestrial || f == Frame::ITRF; };
  auto same = [](const Mat33& a, const Mat33& b) {
    for (std::size_t i = 0; i < 3; ++i)
      for (std::size_t j = 0; j < 3; ++j)
        if (!SAMEBITS(a[i][j], b[i][j])) return false;
    return true;
  };
  for (const char* m : {"1975-05-05T05:05:05", "2016-12-31T23:59:59", "2022-01-01T12:00:00"}) {
    const Time t = Time::parse(m);
    const EopValues v = eop->at(t);
    for (const Frame a : frames)
      for (const Frame b : frames) {
        const Mat33 with = frame_matrix(a, b, t, *eop);
        const auto plain = [&](Frame x) { return x == Frame::ITRF ? Frame::Terrestrial : x; };
        if (!earth(a) && !earth(b)) {
          EXPECT_TRUE(same(with, frame_matrix(a, b, t))) << m;
        } else if (a != Frame::ITRF && b != Frame::ITRF) {
          EXPECT_TRUE(same(with, frame_matrix(a, b, t, v.ut1_minus_utc_s))) << m;
        }
        EXPECT_TRUE(same(frame_matrix(a, b, t, 0.2L), frame_matrix(plain(a), plain(b), t, 0.2L))) << m;
      }
    // ITRF = W * terrestrial.
    const Mat33 w = polar_motion_matrix(v.x_pole_arcsec, v.y_pole_arcsec);
    const Mat33 tr = frame_matrix(Frame::Fixed, Frame::Terrestrial, t, v.ut1_minus_utc_s);
    const Mat33 itrf = frame_matrix(Frame::Fixed, Frame::ITRF, t, *eop);
    for (std::size_t i = 0; i < 3; ++i)
      for (std::size_t j = 0; j < 3; ++j) {
        long double p = 0.0L;
        for (std::size_t k = 0; k < 3; ++k) p += w[i][k] * tr[k][j];
        EXPECT_NEAR(static_cast<double>(itrf[i][j] - p), 0.0, 1e-18);
      }
    // The pole turns the z axis by x_p towards x and by y_p towards -y
    // (the terrestrial pole in the ITRF is at (x_p, -y_p)).
    const Mat33 ti = frame_matrix(Frame::Terrestrial, Frame::ITRF, t, *eop);
    const long double rad = 3.14159265358979323846L / 648000.0L;
    EXPECT_NEAR(static_cast<double>(ti[0][2]), static_cast<double>(v.x_pole_arcsec * rad), 1e-15);
    EXPECT_NEAR(static_cast<double>(ti[1][2]), static_cast<double>(-v.y_pole_arcsec * rad), 1e-15);
  }
  EXPECT_EQ(frame_from_name("ITRF"), Frame::ITRF);
  EXPECT_EQ(frame_from_name("itrs"), Frame::ITRS);  // the ITRS of the IAU 2006 models, not this one
  EXPECT_STREQ(frame_name(Frame::ITRF), "itrf");
  EXPECT_EQ(MESSAGEOF<error>([] { polar_motion_matrix(std::nanl(""), 0.0L); }),
            "polar_motion_matrix: x_pole_arcsec = nan is not a finite number");
}
