// The orbit representations of tle.h: two-line element sets read and
// written, their states by the intermediate orbit (the library's bits), the
// sets of states, and condition vectors.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include <satastro/error.h>
#include <satastro/tle.h>
#include <satastro/unfornor.h>
#include <satastro/unforvec.h>

#include "test_bits.h"
#include "test_errors.h"
#include "test_tle_fields.h"

using namespace satastro;

namespace {

// A quiet NaN serves two purposes here: as a bad value put into a field or a vector, and in
// TwoDigitYears as the mark for a year whose January 1 is not listed.
const long double NAN80 = std::numeric_limits<long double>::quiet_NaN();

// Reads a text that should hold a single set. A count other than one is recorded as a failure
// without stopping; with several sets the first is returned, and with none at() would throw
// instead of reading past the end.
TwoLineElements one(const std::string& text) {
  const std::vector<TwoLineElements> sets = parse_tle(text);
  EXPECT_EQ(sets.size(), 1u);
  return sets.at(0);
}

}  // namespace

// ------------------------------------------------------------------- reading

TEST(ApiTleRead, FieldsOfKnownSets) {
  const TwoLineElements iss = one(ISS1 + "\n" + ISS2 + "\n");
  EXPECT_EQ(iss.name, "");
  EXPECT_EQ(iss.satellite_number, 25544);
  EXPECT_EQ(iss.classification, 'U');
  EXPECT_EQ(iss.international_designator, "98067A");
  EXPECT_EQ(iss.epoch_year, 2008);
  // The comparisons are exact, without a tolerance: the reader must give the same long double as
  // the compiler does for the same decimal digits.
  EXPECT_EQ(iss.epoch_day, 264.51782528L);
  EXPECT_EQ(iss.mean_motion_dot, -0.00002182L);
  EXPECT_EQ(iss.mean_motion_ddot, 0.0L);
  // The field has an implied decimal point before its five digits and a power of ten at its end,
  // so -11606-4 stands for -0.11606e-4.
  EXPECT_EQ(iss.bstar, -0.11606e-4L);
  EXPECT_EQ(iss.ephemeris_type, 0);
  EXPECT_EQ(iss.element_number, 292);
  EXPECT_EQ(iss.inclination_deg, 51.6416L);
  EXPECT_EQ(iss.node_deg, 247.4627L);
  EXPECT_EQ(iss.eccentricity, 0.0006703L);
  EXPECT_EQ(iss.arg_perigee_deg, 130.5360L);
  EXPECT_EQ(iss.mean_anomaly_deg, 325.0288L);
  EXPECT_EQ(iss.mean_motion, 15.72125391L);
  EXPECT_EQ(iss.revolution_number, 56353);
  // 2008 January 1 is MJD 54466.
  EXPECT_TRUE(SAMEBITS(iss.epoch().mjd(Scale::UTC), 54465.0L + 264.51782528L));

  // This text has no newline after its second line, so the end of the text must end a line as
  // well.
  const TwoLineElements van = one(VAN1 + "\n" + VAN2);
  EXPECT_EQ(van.satellite_number, 5);
  EXPECT_EQ(van.international_designator, "58002B");
  EXPECT_EQ(van.epoch_year, 2000);
  EXPECT_EQ(van.mean_motion_dot, 0.00000023L);
  EXPECT_EQ(van.bstar, 0.28098e-4L);
  EXPECT_EQ(van.eccentricity, 0.1859667L);
  EXPECT_EQ(van.element_number, 475);
  EXPECT_EQ(van.revolution_number, 41366);
  // 2000 January 1 is MJD 51544.
  EXPECT_TRUE(SAMEBITS(van.epoch().mjd(Scale::UTC), 51543.0L + 179.78495062L));
}

// The two-digit year turns over between 56 and 57: 57 to 99 belong to the 1900s and 00 to 56 to
// the 2000s. The list holds both sides of that edge and of the century.
TEST(ApiTleRead, TwoDigitYears) {
  const std::pair<const char*, int> years[] = {{"57", 1957}, {"58", 1958}, {"99", 1999},
                                               {"00", 2000}, {"08", 2008}, {"56", 2056}};
  for (const auto& [yy, year] : years) {
    // Columns are counted from 1, and replaced() also brings the checksum in column 69 up to date;
    // otherwise the changed year would be refused for its checksum before its value could be seen.
    const TwoLineElements e = one(replaced(ISS1, 19, yy) + "\n" + ISS2);
    EXPECT_EQ(e.epoch_year, year) << yy;
    // The modified Julian date is checked at the two ends of the range alone: January 1 is MJD
    // 35839 in 1957 and MJD 71998 in 2056. The years between get NaN and skip the check.
    const long double jan1 = year == 1957 ? 35839.0L : year == 2056 ? 71998.0L : NAN80;
    if (!std::isnan(jan1)) {
      // Day 1.0 of the year is January 1 at 0h, so one day is taken off before the day of the year
      // is added.
      EXPECT_TRUE(SAMEBITS(e.epoch().mjd(Scale::UTC), jan1 - 1.0L + 264.51782528L)) << yy;
    }
  }
  // The last day of a leap year and of a common one.
  EXPECT_EQ(one(replaced(ISS1, 19, "08366.99999999") + "\n" + ISS2).epoch().iso_utc(3), "2008-12-31T23:59:59.999Z");
  // Day 1.0 must fall exactly at midnight. In the line before, one unit of the last decimal is
  // 0.864 ms, so day 366.99999999 is still 23:59:59.999 of December 31.
  EXPECT_EQ(one(replaced(ISS1, 19, "09001.00000000") + "\n" + ISS2).epoch().iso_utc(0), "2009-01-01T00:00:00Z");
}

// CR LF, text after column 69, names (with and without "0 "), blank lines.
TEST(ApiTleRead, LineEndsNamesAndBlankLines) {
  // One text mixes the variations: an empty and a blank line first, a name with trailing spaces,
  // text behind column 69 on both kinds of line ends, a name with the "0 " prefix, and a last set
  // with neither a name nor a final newline.
  const std::string text = "\r\n   \nISS (ZARYA)   \r\n" + ISS1 + "\r\n" + ISS2 + "   extra 123\r\n\n0 VANGUARD 1\n" +
                           VAN1 + "\n" + VAN2 + "      0.00      4320.0        360.00\n" + ISS1 + "\n" + ISS2;
  const std::vector<TwoLineElements> sets = parse_tle(text);
  // Fatal on a wrong count, since the lines below index the sets directly.
  ASSERT_EQ(sets.size(), 3u);
  EXPECT_EQ(sets[0].name, "ISS (ZARYA)");
  EXPECT_EQ(sets[0].satellite_number, 25544);
  EXPECT_EQ(sets[0].revolution_number, 56353);
  EXPECT_EQ(sets[1].name, "VANGUARD 1");
  EXPECT_EQ(sets[1].satellite_number, 5);
  // A name belongs to the set right after it and does not carry over: the third set follows a
  // named one and still has an empty name.
  EXPECT_EQ(sets[2].name, "");
  // The same two lines give the same fields at the end of a long text as they do alone, so nothing
  // of the earlier sets leaks into a later one.
  expect_same_fields(sets[2], one(ISS1 + "\n" + ISS2));
  // A text without a set is an error, as the command line reports it.
  for (const char* none : {"", "\n \r\n", "# comments only\n"})
    EXPECT_EQ(MESSAGEOF<error>([&] { parse_tle(none); }), "parse_tle: no two-line set in the text") << none;
}

TEST(ApiTleRead, BadSetsNameTheLineColumnsAndProblem) {
  const std::string iss1bad = ISS1.substr(0, 68) + "3";
  // The message is the wanted beginning of the error text, so a case may give just the part up to
  // the columns. An empty message means that the text must be read without an error.
  struct Case {
    std::string text;
    const char* message;
  };
  // Fields are tried on both sides of their limits. The day of the year must be below the number
  // of days plus 1: in the leap year 2008 day 366.5 is read and 367.0 refused, in 2009 day 365.5
  // is read and 366.0 refused.
  const Case cases[] = {
      {iss1bad + "\n" + ISS2, "parse_tle: line 1: checksum 3 in column 69 does not match the computed 7"},
      {"name\n" + ISS1 + "\n" + ISS2.substr(0, 68) + "1",
       "parse_tle: line 3: checksum 1 in column 69 does not match the computed 7"},
      {ISS1 + "\n" + ISS2.substr(0, 68) + "x", "parse_tle: line 2: column 69 (checksum) \"x\" is not a digit"},
      {ISS1.substr(0, 68) + "\n" + ISS2, "parse_tle: line 1: 68 characters, a line of a set has at least 69"},
      {ISS1 + "\n\n" + ISS2.substr(0, 40), "parse_tle: line 3: 40 characters, a line of a set has at least 69"},
      {ISS2, "parse_tle: line 1: a line 2 without a line 1 before it"},
      {ISS1, "parse_tle: line 1: a line 1 is not followed by a line 2"},
      {ISS1 + "\nISS\n" + ISS2, "parse_tle: line 1: a line 1 is not followed by a line 2"},
      {"ISS\nZARYA\n" + ISS1 + "\n" + ISS2,
       "parse_tle: line 2: a second name line after the name line 1, not a line 1"},
      {ISS1 + "\n" + ISS2 + "\nISS\n", "parse_tle: line 3: the name line is not followed by a line 1"},
      {ISS1 + "\n" + replaced(ISS2, 3, "25545"),
       "parse_tle: line 2: columns 3-7: satellite number 25545 is not the 25544 of line 1"},
      {replaced(ISS1, 3, "2554A") + "\n" + ISS2,
       "parse_tle: line 1: columns 3-7 (satellite number) \"2554A\" is not a number of five digits or Alpha-5 (a "
       "letter, not I or O, and four digits)"},
      {replaced(ISS1, 19, "O8") + "\n" + ISS2,
       "parse_tle: line 1: columns 19-20 (epoch year) \"O8\" is not two digits"},
      {replaced(ISS1, 21, "264.5178x528") + "\n" + ISS2,
       "parse_tle: line 1: columns 21-32 (epoch day) \"264.5178x528\" is not a number"},
      {replaced(ISS1, 21, "366.51782528") + "\n" + ISS2, ""},
      {replaced(ISS1, 21, "367.01782528") + "\n" + ISS2,
       "parse_tle: line 1: columns 21-32 (epoch day) \"367.01782528\" is not in [1, 367) for 2008"},
      {replaced(replaced(ISS1, 19, "09"), 21, "365.51782528") + "\n" + ISS2, ""},
      {replaced(replaced(ISS1, 19, "09"), 21, "366.01782528") + "\n" + ISS2,
       "parse_tle: line 1: columns 21-32 (epoch day) \"366.01782528\" is not in [1, 366) for 2009"},
      {replaced(ISS1, 21, "000.51782528") + "\n" + ISS2, "parse_tle: line 1: columns 21-32 (epoch day)"},
      {replaced(ISS1, 34, "-.000-2182") + "\n" + ISS2,
       "parse_tle: line 1: columns 34-43 (first derivative of the mean motion / 2) \"-.000-2182\" is not a number"},
      {replaced(ISS1, 45, " 0000x-0") + "\n" + ISS2,
       "parse_tle: line 1: columns 45-52 (second derivative of the mean motion / 6) \" 0000x-0\" is not of the "
       "form \"+ddddd-e\""},
      {replaced(ISS1, 54, "-11606*4") + "\n" + ISS2, "parse_tle: line 1: columns 54-61 (B*) \"-11606*4\""},
      {ISS1 + "\n" + replaced(ISS2, 9, "200.0000"),
       "parse_tle: line 2: columns 9-16 (inclination) \"200.0000\" is not in 0 to 180 degrees"},
      {ISS1 + "\n" + replaced(ISS2, 44, "361.0000"),
       "parse_tle: line 2: columns 44-51 (mean anomaly) \"361.0000\" is not in 0 to 360 degrees"},
      {replaced(ISS1, 8, "\x01") + "\n" + ISS2,
       "parse_tle: line 1: columns 8-8 (classification) \"\x01\" is not a printable character"},
      {ISS1 + "\n" + replaced(ISS2, 9, " 51.64.6"),
       "parse_tle: line 2: columns 9-16 (inclination) \" 51.64.6\" is not a number"},
      {ISS1 + "\n" + replaced(ISS2, 18, "        "), "parse_tle: line 2: columns 18-25 (right ascension of the node)"},
      {ISS1 + "\n" + replaced(ISS2, 27, "00 6703"),
       "parse_tle: line 2: columns 27-33 (eccentricity) \"00 6703\" is not seven digits"},
      {ISS1 + "\n" + replaced(ISS2, 53, "15.7212539e"),
       "parse_tle: line 2: columns 53-63 (mean motion) \"15.7212539e\" is not a number"},
      {ISS1 + "\n" + replaced(ISS2, 64, "5635x"),
       "parse_tle: line 2: columns 64-68 (revolution number) \"5635x\" is not a whole number"},
  };
  for (const Case& c : cases) {
    const std::string got = MESSAGEOF<error>([&] { parse_tle(c.text); });
    // The empty message needs its own branch: every string begins with the empty string, so the
    // prefix test below would pass whatever happened.
    if (*c.message == '\0')
      EXPECT_EQ(got, "(no exception)");
    else
      EXPECT_EQ(got.rfind(c.message, 0), 0u) << got << "\nwanted: " << c.message;
  }
}

// The verification sets of python3-sgp4: every set reads but those whose
// checksums the file itself gets wrong (the sets 33333 to 33335 of its
// error cases).
TEST(ApiTleRead, VerificationSetsOfSgp4) {
  std::ifstream in("/usr/lib/python3/dist-packages/sgp4/SGP4-VER.TLE");
  // The sets come from an installed package, so the test is skipped, not failed, where that file
  // cannot be opened.
  if (!in) GTEST_SKIP() << "python3-sgp4 is not installed";
  std::vector<std::string> lines;
  // Keeps the element lines and drops comments and other text by their first two characters. What
  // follows column 69 stays on, since the reader ignores it.
  for (std::string l; std::getline(in, l);)
    if (l.rfind("1 ", 0) == 0 || l.rfind("2 ", 0) == 0) lines.push_back(l);
  ASSERT_EQ(lines.size(), 66u);
  int read = 0;
  for (std::size_t k = 0; k + 1 < lines.size(); k += 2) {
    const std::string text = lines[k] + "\n" + lines[k + 1];
    // Columns 3-7 are taken straight from the text, which gives a number to compare with that does
    // not come from the reader under test.
    const long number = std::stol(lines[k].substr(2, 5));
    if (number >= 33333 && number <= 33335) {
      // The refusal must be for the checksum and for no other reason; the next lines confirm this
      // by mending the checksums alone and reading the same set.
      EXPECT_NE(MESSAGEOF<error>([&] { parse_tle(text); }).find("checksum"), std::string::npos) << number;
      const TwoLineElements e = one(with_checksum(lines[k]) + "\n" + with_checksum(lines[k + 1]));
      EXPECT_EQ(e.satellite_number, number);
      continue;
    }
    const TwoLineElements e = one(text);
    EXPECT_EQ(e.satellite_number, number);
    // Written again, the set reads back the same.
    const auto again = e.lines();
    // The fields are compared and not the text, because a set may be laid out differently from
    // what lines() writes and still hold the same values.
    expect_same_fields(one(again[0] + "\n" + again[1]), e);
    ++read;
  }
  // 33 pairs less the three with wrong checksums leave 30. The count shows that the loop did not
  // pass over sets unnoticed.
  EXPECT_EQ(read, 30);
}

// ------------------------------------------------------------------- writing

TEST(ApiTleWrite, LinesReproduceStandardSets) {
  // With sets in the standard layout the written lines must match in each character, so blanks,
  // signs, leading zeros and the checksum are tested too, not just the values.
  for (const auto& [l1, l2] : {std::pair{ISS1, ISS2}, std::pair{VAN1, VAN2}}) {
    const auto lines = one(l1 + "\n" + l2).lines();
    EXPECT_EQ(lines[0], l1);
    EXPECT_EQ(lines[1], l2);
  }
}

// The values are chosen to have more digits than their columns or to lie at the edge of them, so
// that rounding, filling with blanks and the limits of each form show in the written lines.
TEST(ApiTleWrite, RoundTripToThePrintedPrecision) {
  TwoLineElements e;
  e.satellite_number = 7;
  e.classification = 'S';
  e.international_designator = "21001ABC";
  e.epoch_year = 1957;
  e.epoch_day = 5.123456789L + 1e-13L;  // printed 005.12345679
  // Eight decimals are printed and no digit before the point: -0.123456789 becomes -.12345679,
  // which fills the ten columns.
  e.mean_motion_dot = -0.123456789L;
  // As a fraction below 1 this is 0.123456789e-6, so the five digits round to 12346 and the
  // exponent is -6.
  e.mean_motion_ddot = 1.23456789e-7L;
  // Written as -0.00987654e-9, it keeps three significant digits in the five places: -00988-9. A
  // small value loses digits here instead of being refused.
  e.bstar = -9.87654e-12L;  // below the form's exponent: its digits at exponent -9
  e.ephemeris_type = 2;
  e.element_number = 9999;
  // Rounds up to 180.0000 at four decimals, which is still inside the range the reader accepts.
  e.inclination_deg = 179.99999L;
  e.node_deg = 0.00004L / 3.0L;
  e.eccentricity = 0.99999999L;  // printed 9999999... rounds to 1.0000000, not representable
  e.arg_perigee_deg = 359.9999L;
  e.mean_anomaly_deg = 1.5L;
  // With eight decimals this takes ten of the eleven columns, and the five-digit revolution number
  // follows without a blank between them: 0.0000123499999.
  e.mean_motion = 0.00001234L;
  e.revolution_number = 99999;
  // The eccentricity is printed without its leading "0.", so 1.0000000 has no form in seven
  // digits. The set must be refused rather than written as 0000000, and the message must name the
  // field.
  EXPECT_NE(MESSAGEOF<error>([&] { e.lines(); }).find("eccentricity"), std::string::npos);
  e.eccentricity = 0.9999999L;
  const auto lines = e.lines();
  EXPECT_EQ(lines[0], with_checksum("1 00007S 21001ABC 57005.12345679 -.12345679  12346-6 -00988-9 2 9999 "));
  EXPECT_EQ(lines[1], with_checksum("2 00007 180.0000   0.0000 9999999 359.9999   1.5000  0.0000123499999 "));
  EXPECT_EQ(lines[1].size(), 69u);
  // Reading gives the printed values, not the ones set above: the day comes back as 5.12345679 and
  // the inclination as 180.
  const TwoLineElements back = one(lines[0] + "\n" + lines[1]);
  EXPECT_EQ(back.epoch_day, 5.12345679L);
  EXPECT_EQ(back.mean_motion_dot, -0.12345679L);
  EXPECT_EQ(back.mean_motion_ddot, 0.12346e-6L);
  EXPECT_EQ(back.bstar, -0.00988e-9L);
  EXPECT_EQ(back.inclination_deg, 180.0L);
  EXPECT_EQ(back.node_deg, 0.0L);
  EXPECT_EQ(back.eccentricity, 0.9999999L);
  EXPECT_EQ(back.mean_motion, 0.00001234L);
  EXPECT_EQ(back.revolution_number, 99999);
  EXPECT_EQ(back.international_designator, "21001ABC");
  // Rounding happens once. Writing the values that were read back must give the same lines again.
  EXPECT_EQ(lines, back.lines());
}

// What the reader takes, lines() writes back: a field read with more
// decimals than the format's (as far as its columns hold them), a mean
// motion of 1.5E-9 rev/d, an exponent below the form's -9, Alpha-5
// catalogue numbers; each set read, written and read again gives the same
// bits, and the lines written are those read where they were in the
// format's own layout.
TEST(ApiTleWrite, WhatTheReaderTakesIsWrittenBack) {
  // A case is a pair of lines, and same_text tells whether they must come back character for
  // character or just with equal field values.
  struct Case {
    std::string l1, l2;
    bool same_text;  // written back character for character
  };
  // The numbers fill their columns with more decimals than usual, such as 3.248724 in eight
  // columns for the node. In the case marked false, 0.01234e-5 and 0.12340e-6 are one value, and
  // the writer picks the form without a leading zero.
  const Case cases[] = {
      {ISS1, replaced(ISS2, 18, "3.248724"), true},
      {ISS1, replaced(replaced(ISS2, 9, "51.64161"), 35, "130.5360"), true},
      {ISS1, replaced(ISS2, 53, ".0000000015"), true},
      {ISS1, replaced(ISS2, 53, "0.000000002"), true},
      {replaced(ISS1, 21, "1.0000000001"), ISS2, true},
      {replaced(ISS1, 21, "64.517825281"), ISS2, true},
      {replaced(ISS1, 54, "-00001-9"), ISS2, true},
      {replaced(ISS1, 45, " 01234-5"), ISS2, false},  // written 12340-6, the same value
      {replaced(ISS1, 3, "A0000"), replaced(ISS2, 3, "A0000"), true},
      {replaced(ISS1, 3, "Z9999"), replaced(ISS2, 3, "Z9999"), true},
      {replaced(ISS1, 3, "J2345"), replaced(ISS2, 3, "J2345"), true},
  };
  for (const Case& c : cases) {
    const TwoLineElements e = one(c.l1 + "\n" + c.l2);
    const auto lines = e.lines();
    if (c.same_text) {
      EXPECT_EQ(lines[0], c.l1);
      EXPECT_EQ(lines[1], c.l2);
    }
    // Equal fields are demanded of each case, also of those whose text has already been found the
    // same.
    expect_same_fields(one(lines[0] + "\n" + lines[1]), e);
  }
  // Alpha-5: A is 10, I and O are skipped (J 18, P 23, Z 33); the checksum
  // counts the digits alone.
  const std::pair<const char*, long> numbers[] = {
      {"A0000", 100000}, {"H9999", 179999}, {"J0000", 180000}, {"P0001", 230001}, {"Z9999", 339999}, {"99999", 99999}};
  // The leading letter counts ten-thousands: H is 17, so H9999 is 179999, and J0000 follows it as
  // 180000. The largest plain number, 99999, still has to be written in digits.
  for (const auto& [field, number] : numbers) {
    TwoLineElements e = one(ISS1 + "\n" + ISS2);
    e.satellite_number = number;
    const auto lines = e.lines();
    EXPECT_EQ(lines[0].substr(2, 5), field);
    EXPECT_EQ(lines[1].substr(2, 5), field);
    EXPECT_EQ(one(lines[0] + "\n" + lines[1]).satellite_number, number);
  }
  // ISS1 ends in 7. With the 2 replaced by a letter, which counts as zero, the sum falls by 2 and
  // the checksum becomes 5; the subtraction on characters works because no wrap below 0 occurs.
  EXPECT_EQ(replaced(ISS1, 3, "A5544")[68], ISS1[68] - 2);  // 2 of "25544" not counted
  // The wrong forms are the two letters left out, a small letter, a second letter and a blank
  // among the digits.
  for (const char* bad : {"I0000", "O1234", "a0000", "AA000", "A 000"}) {
    // read_catalogue returns its errors in a list where parse_tle throws. The bad number stands in
    // both lines, and the set must still count as one error, not two.
    const Catalogue c = read_catalogue(replaced(ISS1, 3, bad) + "\n" + replaced(ISS2, 3, bad));
    ASSERT_EQ(c.errors.size(), 1u) << bad;
    EXPECT_EQ(c.errors[0].what, "columns 3-7 (satellite number) \"" + std::string(bad) +
                                    "\" is not a number of five digits or Alpha-5 (a letter, not I or O, and four "
                                    "digits)");
  }
  // A mismatch is reported with the decoded numbers: B stands for 11, so B0007 appears as 110007.
  EXPECT_EQ(read_catalogue(replaced(ISS1, 3, "B0007") + "\n" + replaced(ISS2, 3, "B0008")).errors.at(0).what,
            "columns 3-7: satellite number 110008 is not the 110007 of line 1");
  EXPECT_EQ(read_catalogue(replaced(ISS1, 3, "B0007") + "\n" + ISS2.substr(0, 30)).errors.at(0).satellite_number,
            110007);
}

// lines() throws instead of cutting a value or letting it run into the next field, and names the
// field, its value and its columns.
TEST(ApiTleWrite, FieldsThatDoNotFitThrow) {
  const TwoLineElements iss = one(ISS1 + "\n" + ISS2);
  struct Case {
    std::function<void(TwoLineElements&)> change;
    const char* message;
  };
  // The cases lie just outside what the columns hold: 2057 would read back as 1957, 340000 is one
  // above Z9999, and the first derivative has no place for a digit before the point. A bstar of
  // 1e10 is 0.1e11, and the form has a single digit for the exponent.
  const Case cases[] = {
      {[](TwoLineElements& e) { e.epoch_year = 2057; }, "TwoLineElements::lines: epoch_year = 2057 does not fit columns 19-20"},
      {[](TwoLineElements& e) { e.satellite_number = 340000; }, "TwoLineElements::lines: satellite_number = 340000 does not fit columns 3-7"},
      {[](TwoLineElements& e) { e.satellite_number = -1; }, "TwoLineElements::lines: satellite_number = -1 does not fit columns 3-7"},
      {[](TwoLineElements& e) { e.mean_motion = 1.5e-12L; }, "TwoLineElements::lines: mean_motion = 1.5e-12 does not fit columns 53-63 (above 0: it rounds to 0 in them)"},
      {[](TwoLineElements& e) { e.inclination_deg = -1.0L; }, "TwoLineElements::lines: inclination_deg = -1 does not fit columns 9-16"},
      {[](TwoLineElements& e) { e.node_deg = NAN80; }, "TwoLineElements::lines: node_deg = nan does not fit columns 18-25"},
      {[](TwoLineElements& e) { e.mean_motion = 100.0L; }, "TwoLineElements::lines: mean_motion = 100 does not fit columns 53-63"},
      {[](TwoLineElements& e) { e.mean_motion_dot = 1.0L; }, "TwoLineElements::lines: mean_motion_dot = 1 does not fit columns 34-43"},
      {[](TwoLineElements& e) { e.bstar = 1e10L; }, "TwoLineElements::lines: bstar = 10000000000 does not fit columns 54-61"},
      {[](TwoLineElements& e) { e.element_number = 10000; }, "TwoLineElements::lines: element_number = 10000 does not fit columns 65-68"},
      {[](TwoLineElements& e) { e.international_designator = "123456789"; }, "TwoLineElements::lines: international_designator = \"123456789\""},
  };
  for (const Case& c : cases) {
    // Each case changes a fresh copy, so that the one changed field alone can be the cause of the
    // error.
    TwoLineElements e = iss;
    c.change(e);
    EXPECT_EQ(MESSAGEOF<error>([&] { e.lines(); }).rfind(c.message, 0), 0u) << MESSAGEOF<error>([&] { e.lines(); });
  }
}

// ------------------------------------------------------------------- states

// state_at is FROMNORADTODESCART with the epoch and the moment as UTC MJDs
// and DNOB twice the first-derivative field; a day later the factor 2 shows.
TEST(ApiTleState, StateAtIsTheLibrarysConversion) {
  // The two sets differ much in shape, with eccentricities of 0.0006703 and 0.1859667, and each is
  // taken at its epoch, a day later and 3.25 days earlier.
  for (const auto& [l1, l2] : {std::pair{ISS1, ISS2}, std::pair{VAN1, VAN2}}) {
    const TwoLineElements e = one(l1 + "\n" + l2);
    const long double te = e.epoch().mjd(Scale::UTC);
    for (const long double dt : {0.0L, 1.0L, -3.25L}) {
      const Time t = Time::from_mjd(te + dt, Scale::UTC);
      const State s = e.state_at(t);
      TVECT3 xx, vv, xh, vh;
      // The library gets the moment from t.mjd() and not as te + dt, so that both sides see the
      // same bits after the passage through Time.
      FROMNORADTODESCART(te, e.arg_perigee_deg, e.node_deg, e.inclination_deg, e.eccentricity, e.mean_anomaly_deg,
                         e.mean_motion, 2.0L * e.mean_motion_dot, t.mjd(Scale::UTC), xx, vv);
      EXPECT_TRUE(s.epoch == t);
      EXPECT_TRUE(SAMEBITS(TVECT3{{s.position[0], s.position[1], s.position[2]}}, xx)) << dt;
      EXPECT_TRUE(SAMEBITS(TVECT3{{s.velocity[0], s.velocity[1], s.velocity[2]}}, vv)) << dt;
      // At the epoch the derivative has no time to act, and a zero derivative is not changed by
      // doubling, so the factor can be told apart just in the other cases.
      if (dt != 0.0L && e.mean_motion_dot != 0.0L) {
        FROMNORADTODESCART(te, e.arg_perigee_deg, e.node_deg, e.inclination_deg, e.eccentricity, e.mean_anomaly_deg,
                           e.mean_motion, e.mean_motion_dot, t.mjd(Scale::UTC), xh, vh);
        EXPECT_FALSE(SAMEBITS(xh, xx)) << dt;
      }
    }
  }
}

// The coefficients of the intermediate orbit are NaN at every moment once
// a (1 - e^2) is small enough (unfornor.h): the error case 33333 of the sgp4
// verification file (e = 0.995, 4 rev/day, i = 96.5 degrees) is one, the
// same eccentricity in the ISS's orbit is not.
TEST(ApiTleState, EccentricityNearOneHasNoState) {
  struct Case {
    long double i, e, n;
    bool nan;
  };
  // The outcome does not follow from the eccentricity alone: 0.995 fails at 15.5 rev/day with 90
  // degrees, but not at 15.72125391 rev/day with 51.6416 degrees, where 0.996 fails. Close pairs
  // like these hold the limit in place.
  const Case cases[] = {
      {96.4736L, 0.995L, 4.00004038L, true}, {96.4736L, 0.99L, 4.00004038L, false},
      {90.0L, 0.995L, 15.5L, true},          {1.0L, 0.995L, 15.5L, true},
      {1.0L, 0.97L, 15.5L, false},           {51.6416L, 0.995L, 15.72125391L, false},
      {51.6416L, 0.996L, 15.72125391L, true}, {51.6416L, 0.9999L, 1.0L, true},
  };
  for (const Case& c : cases) {
    // Three places on the orbit, because the failure should depend on the orbit and not on where
    // the satellite is.
    for (const long double m : {0.0L, 110.6523L, 180.0L}) {
      TVECT3 xx, vv;
      FROMNORADTODESCART(53700.0L, 244.0492L, 157.9986L, c.i, c.e, m, c.n, 0.0L, 53700.0L, xx, vv);
      // TVECT3 is indexed from 1, so these are the first component of the position and the last of
      // the velocity.
      EXPECT_EQ(std::isnan(xx[1]) && std::isnan(vv[3]), c.nan) << c.i << " " << c.e << " " << c.n << " " << m;
      // Needed besides the line above, which would accept an infinity, or a NaN in just one of the
      // two, where a finite state is wanted.
      EXPECT_EQ(std::isfinite(xx[1]) && std::isfinite(vv[3]), !c.nan);
    }
  }
  const std::string l1 = with_checksum("1 33333U 05037B   05333.02012661  .25992681  00000-0  24476-3 0  1534");
  const std::string l2 = with_checksum("2 33333  96.4736 157.9986 9950000 244.0492 110.6523  4.00004038 10708 ");
  const TwoLineElements e = one(l1 + "\n" + l2);
  // state_at must turn the NaN of the library into an error that names the elements, even at the
  // set's own epoch.
  EXPECT_EQ(MESSAGEOF<error>([&] { e.state_at(e.epoch()); }),
            "TwoLineElements::state_at: eccentricity = 0.995 at mean_motion = 4.00004038: the series of the "
            "intermediate orbit do not converge for so small an a (1 - e^2), no position exists");
}

TEST(ApiTleState, ElementsWithoutAStateThrowNamingThem) {
  const TwoLineElements iss = one(ISS1 + "\n" + ISS2);
  struct Case {
    std::function<void(TwoLineElements&)> change;
    const char* message;
  };
  // The limits are stricter than those for reading: inclinations of 0 and 180 degrees can be read
  // but have no state here. The last message stops at the equals sign, so that it does not fix how
  // a NaN with its sign changed is printed.
  const Case cases[] = {
      {[](TwoLineElements& e) { e.inclination_deg = 0.0L; },
       "TwoLineElements::state_at: inclination_deg = 0 is not inclined: the intermediate orbit needs 0 < i < 180 degrees"},
      {[](TwoLineElements& e) { e.inclination_deg = 180.0L; }, "TwoLineElements::state_at: inclination_deg = 180 is not inclined"},
      {[](TwoLineElements& e) { e.inclination_deg = -51.6L; }, "TwoLineElements::state_at: inclination_deg = -51.6 is not inclined"},
      {[](TwoLineElements& e) { e.eccentricity = 1.0L; },
       "TwoLineElements::state_at: eccentricity = 1 is not in [0, 1): no elliptic orbit exists"},
      {[](TwoLineElements& e) { e.eccentricity = -0.1L; }, "TwoLineElements::state_at: eccentricity = -0.1 is not in [0, 1)"},
      {[](TwoLineElements& e) { e.mean_motion = 0.0L; },
       "TwoLineElements::state_at: mean_motion = 0 is not positive: no orbit exists"},
      {[](TwoLineElements& e) { e.node_deg = NAN80; }, "TwoLineElements::state_at: node_deg = nan is not a finite number"},
      {[](TwoLineElements& e) { e.mean_motion_dot = -NAN80; }, "TwoLineElements::state_at: mean_motion_dot = "},
  };
  for (const Case& c : cases) {
    TwoLineElements e = iss;
    c.change(e);
    const std::string got = MESSAGEOF<error>([&] { e.state_at(e.epoch()); });
    EXPECT_EQ(got.rfind(c.message, 0), 0u) << got;
  }
}

// tle_from_state is FROMDESCARTTONORAD at the state's UTC MJD; from the state
// of a set at its epoch it gives the set back to the accuracy of the method
// (unfornor.h), and its epoch is the state's.
TEST(ApiTleState, SetOfAStateIsTheLibrarysAndInvertsStateAt) {
  // The new set is compared twice: bit for bit with the library's own conversion, then within a
  // tolerance with the set the state came from.
  for (const auto& [l1, l2] : {std::pair{ISS1, ISS2}, std::pair{VAN1, VAN2}}) {
    const TwoLineElements e = one(l1 + "\n" + l2);
    const State s = e.state_at(e.epoch());
    const TwoLineElements f = tle_from_state(s, e.satellite_number, "again");
    long double tep, ao, au, ai, ae, am, anob, dnob;
    FROMDESCARTTONORAD(s.epoch.mjd(Scale::UTC), TVECT3{{s.position[0], s.position[1], s.position[2]}},
                       TVECT3{{s.velocity[0], s.velocity[1], s.velocity[2]}}, tep, ao, au, ai, ae, am, anob, dnob);
    EXPECT_TRUE(SAMEBITS(f.arg_perigee_deg, ao) && SAMEBITS(f.node_deg, au) && SAMEBITS(f.inclination_deg, ai) &&
                SAMEBITS(f.eccentricity, ae) && SAMEBITS(f.mean_anomaly_deg, am) && SAMEBITS(f.mean_motion, anob));
    EXPECT_TRUE(f.epoch() == e.epoch());
    EXPECT_EQ(f.epoch_year, e.epoch_year);
    EXPECT_EQ(f.name, "again");
    // The new set gets zero for the derivative and for B*, although the set behind the state may
    // have other values, so these fields do not survive the way through a state.
    EXPECT_EQ(f.mean_motion_dot, 0.0L);
    EXPECT_EQ(f.bstar, 0.0L);
    // The difference is formed in long double and converted afterwards; converting the two values
    // first would lose digits.
    EXPECT_NEAR(static_cast<double>(f.inclination_deg - e.inclination_deg), 0.0, 1e-6);
    EXPECT_NEAR(static_cast<double>(f.node_deg - e.node_deg), 0.0, 1e-4);
    EXPECT_NEAR(static_cast<double>(f.eccentricity - e.eccentricity), 0.0, 1e-6);
    // Perigee and anomaly are compared by their sum: on a nearly circular orbit the perigee is
    // poorly fixed, and a shift in one is made up by the other. remainder() brings the difference
    // to within 180 degrees of zero, so 359.9999 and 0 count as close.
    EXPECT_NEAR(static_cast<double>(std::remainder(f.arg_perigee_deg + f.mean_anomaly_deg - e.arg_perigee_deg -
                                                       e.mean_anomaly_deg, 360.0L)),
                0.0, 1e-4);
    // Written and read, the set keeps its fields to the printed digits.
    const auto lines = f.lines();
    const TwoLineElements back = one(lines[0] + "\n" + lines[1]);
    EXPECT_EQ(back.lines(), lines);
    // The tolerances are half a unit of the last printed decimal: 5e-9 for eight decimals, 5e-5
    // for the four of the angles and 5e-8 for the seven of the eccentricity.
    EXPECT_NEAR(static_cast<double>(back.epoch_day - f.epoch_day), 0.0, 5e-9);
    EXPECT_NEAR(static_cast<double>(back.inclination_deg - f.inclination_deg), 0.0, 5e-5);
    EXPECT_NEAR(static_cast<double>(back.eccentricity - f.eccentricity), 0.0, 5e-8);
    EXPECT_NEAR(static_cast<double>(back.mean_motion - f.mean_motion), 0.0, 5e-9);
  }
  // An epoch on a day boundary and late in a leap year.
  const Time t = Time::from_utc(2024, 12, 31, 18, 0, 0.0L);
  // Number and name are left out here, so the set takes the default number, checked below as
  // 99999.
  const TwoLineElements g = tle_from_state({t, {7000.0L, 0.0L, 100.0L}, {0.0L, 5.0L, 5.5L}});
  EXPECT_EQ(g.epoch_year, 2024);
  // December 31 is day 366 of 2024, and 18h is 0.75 of a day. The fraction is exact in binary, so
  // plain equality can be asked for.
  EXPECT_EQ(g.epoch_day, 366.75L);
  EXPECT_EQ(g.satellite_number, 99999);
}

TEST(ApiTleState, StatesWithoutASetThrowNamingTheElement) {
  const Time t = Time::from_utc(2010, 1, 1, 0, 0, 0.0L);
  struct Case {
    State s;
    const char* message;
  };
  // In the first case the speed squared is 121 + 1 = 122 km2/s2, above twice the Earth's
  // gravitational parameter over the radius, about 114, so the orbit is open. The second has no z
  // in position or velocity. The last two must fail on the value that is not finite, named with an
  // index from 0.
  const Case cases[] = {
      // States of the frame of the sets, TEME (an equatorial one of the fixed
      // system is not equatorial in TEME).
      {{t, {7000.0L, 0.0L, 0.0L}, {0.0L, 11.0L, 1.0L}, Frame::TEME},
       "tle_from_state: no element exists for a state that is not bound (twice the energy is not negative)"},
      {{t, {7000.0L, 0.0L, 0.0L}, {0.0L, 7.5L, 0.0L}, Frame::TEME},
       "tle_from_state: the inclination, node, argument of perigee and mean anomaly do not exist for an equatorial"},
      {{t, {7000.0L, NAN80, 0.0L}, {0.0L, 7.5L, 1.0L}}, "tle_from_state: position[1] = nan is not a finite number"},
      {{t, {7000.0L, 0.0L, 0.0L}, {0.0L, 7.5L, -std::numeric_limits<long double>::infinity()}},
       "tle_from_state: velocity[2] = -inf is not a finite number"},
  };
  for (const Case& c : cases) {
    const std::string got = MESSAGEOF<error>([&] { tle_from_state(c.s); });
    EXPECT_EQ(got.rfind(c.message, 0), 0u) << got;
  }
}

// ---------------------------------------------------------- condition vectors

TEST(ApiConditionVector, TheLibrarysBitsBothWaysAndBack) {
  // Each state is a position and a velocity: an inclined one, one far out and close to the
  // reference plane, and one exactly in that plane, where the node needs special care.
  const Vec3 states[][2] = {{{6524.834L, 6862.875L, 6448.296L}, {4.901327L, 5.533756L, -1.976341L}},
                            {{-42164.0L, 10.0L, -3.0L}, {0.001L, -3.0746L, 0.01L}},
                            {{7000.0L, 0.0L, 0.0L}, {0.0L, 7.5L, 0.0L}}};
  for (const auto& s : states) {
    // The flag selects the pair of library routines, CARTTOCONZ with CONZTOCART or CARTTOCOND with
    // CONDTOCART. Both directions must use the same flag, or the angles would be read by the wrong
    // routine.
    for (const bool meridian : {false, true}) {
      const ConditionVector c = to_condition_vector(s[0], s[1], meridian);
      const TVECT3 r{{s[0][0], s[0][1], s[0][2]}}, v{{s[1][0], s[1][1], s[1][2]}};
      long double d, vl, th, in, no, ar;
      (meridian ? CARTTOCONZ : CARTTOCOND)(r, v, d, vl, th, in, no, ar);
      EXPECT_TRUE(SAMEBITS(c.range_km, d) && SAMEBITS(c.speed_km_s, vl) && SAMEBITS(c.flight_path_rad, th) &&
                  SAMEBITS(c.inclination_rad, in) && SAMEBITS(c.node_rad, no) && SAMEBITS(c.arg_latitude_rad, ar))
          << meridian;
      // The way back starts from c, whose six values were just found to have the same bits as the
      // library's, so a difference below can come from the backward conversion alone.
      const auto back = from_condition_vector(c, meridian);
      TVECT3 rr, vv;
      (meridian ? CONZTOCART : CONDTOCART)(d, vl, th, in, no, ar, rr, vv);
      EXPECT_TRUE(SAMEBITS(TVECT3{{back[0][0], back[0][1], back[0][2]}}, rr));
      EXPECT_TRUE(SAMEBITS(TVECT3{{back[1][0], back[1][1], back[1][2]}}, vv));
      // Except in the reference plane (where the node is not defined), the
      // state comes back; the flight-path angle is the conic's, so the
      // velocity is not the given one unless the orbit is the osculating one.
      if (s[0][2] != 0.0L || s[1][2] != 0.0L || meridian) {
        // Positions alone are compared, within 1e-11 km. The third state, which lies in the plane,
        // gets here just with meridian set.
        for (std::size_t k = 0; k < 3; ++k) EXPECT_NEAR(static_cast<double>(back[0][k] - s[0][k]), 0.0, 1e-11);
      }
    }
  }
}

TEST(ApiConditionVector, MissingQuantitiesThrowNamingThem) {
  const long double inf = std::numeric_limits<long double>::infinity();
  struct Case {
    std::function<void()> call;
    const char* message;
  };
  // A zero position, a zero velocity and motion along the radius have one thing in common:
  // position and velocity span no plane. The remaining cases put a NaN or an infinity at different
  // places and expect the message to name that component or field.
  const Case cases[] = {
      {[] { to_condition_vector({0.0L, 0.0L, 0.0L}, {1.0L, 2.0L, 3.0L}); },
       "to_condition_vector: the flight-path angle and the orbit's plane do not exist for a zero position"},
      {[] { to_condition_vector({7000.0L, 0.0L, 0.0L}, {0.0L, 0.0L, 0.0L}, true); },
       "to_condition_vector: the flight-path angle and the orbit's plane do not exist for a zero velocity"},
      {[] { to_condition_vector({7000.0L, 0.0L, 0.0L}, {-3.0L, 0.0L, 0.0L}); },
       "to_condition_vector: the flight-path angle and the orbit's plane do not exist for motion along the radius"},
      {[] { to_condition_vector({NAN80, 0.0L, 0.0L}, {0.0L, 7.0L, 0.0L}); },
       "to_condition_vector: position[0] = nan is not a finite number"},
      {[&] { to_condition_vector({7000.0L, 0.0L, 0.0L}, {0.0L, 7.0L, inf}); },
       "to_condition_vector: velocity[2] = inf is not a finite number"},
      {[] { from_condition_vector({NAN80, 7.0L, 0.0L, 1.0L, 0.0L, 0.0L}); },
       "from_condition_vector: range_km = nan is not a finite number"},
      {[&] { from_condition_vector({7000.0L, 7.0L, 0.0L, 1.0L, 0.0L, -inf}, true); },
       "from_condition_vector: arg_latitude_rad = -inf is not a finite number"},
  };
  for (const Case& c : cases) {
    // The call's result is thrown away; what counts is the error text, compared from its start so
    // that a case may give a shortened message.
    const std::string got = MESSAGEOF<error>(c.call);
    EXPECT_EQ(got.rfind(c.message, 0), 0u) << got;
  }
}
