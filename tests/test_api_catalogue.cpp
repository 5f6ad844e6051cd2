// Catalogues of element sets: two-line sets read as their users write them,
// a bad set costing only itself, the reader and the writer taking the same
// bounds, numbers independent of the C locale, and the OMM forms of the
// same sets.
#include <gtest/gtest.h>

#include <clocale>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <satastro/error.h>
#include <satastro/omm.h>
#include <satastro/tle.h>

#include "test_errors.h"
#include "test_tle_fields.h"

using namespace satastro;

namespace {

// A path that can't be opened gives an empty string rather than an error, and the tests that read
// installed files take empty to mean "not installed". Binary mode keeps carriage returns, so the
// readers meet the line ends as they are on disk.
std::string file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The closing slash is needed, since the tests append the bare file name to it.
const std::string SGP4_DIR = "/usr/lib/python3/dist-packages/sgp4/";

}  // namespace

// ------------------------------------------------------------ two-line catalogues

// Each fault costs its own set: the others are read, each error names its
// line and the object.
TEST(Catalogue, EachBadSetIsOneErrorAndTheOthersAreRead) {
  // One damaged set and the error it must give. The same line and cause are expected from
  // read_catalogue, which carries on, and from parse_tle, which throws.
  struct Case {
    const char* fault;
    std::string text;   // a bad set between ISS and VANGUARD 1 (lines 1-3 and after)
    // Counted from the start of the whole text, so the first line of the bad set is 4, after the
    // three lines of the ISS set.
    int line;           // of the error
    long number;        // of the object named, -1 none
    const char* name;   // the name line carried by the error
    const char* what;   // the start of its cause
  };
  const std::string bad_sum = "DEB\n" + ISS1.substr(0, 68) + "0\n" + ISS2;
  const Case cases[] = {
      {"checksum", bad_sum, 5, 25544, "DEB", "checksum 0 in column 69 does not match the computed 7"},
      {"short line", "DEB\n" + ISS1 + "\n" + ISS2.substr(0, 50), 6, 25544, "DEB", "50 characters, a line of a set"},
      {"line 2 of another object", "DEB\n" + ISS1 + "\n" + replaced(ISS2, 3, "25545"), 6, 25544, "DEB",
       "columns 3-7: satellite number 25545 is not the 25544 of line 5"},
      {"negative mean motion", "DEB\n" + ISS1 + "\n" + replaced(ISS2, 53, "-5.72125391"), 6, 25544, "DEB",
       "columns 53-63 (mean motion) \"-5.72125391\" is not above 0"},
      {"line 1 alone", "DEB\n" + ISS1, 5, 25544, "DEB", "a line 1 is not followed by a line 2"},
      {"line 2 alone", ISS2, 4, 25544, "", "a line 2 without a line 1 before it"},
      {"a name without its set", "DEB", 5, -1, "DEB", "a second name line after the name line 4"},
  };
  for (const Case& c : cases) {
    const std::string text = "ISS (ZARYA)\n" + ISS1 + "\n" + ISS2 + "\n" + c.text + "\nVANGUARD 1\n" + VAN1 + "\n" + VAN2 + "\n";
    const Catalogue cat = read_catalogue(text);
    ASSERT_EQ(cat.errors.size(), 1u) << c.fault;
    const CatalogueError& e = cat.errors[0];
    EXPECT_EQ(e.line, c.line) << c.fault;
    EXPECT_EQ(e.satellite_number, c.number) << c.fault;
    EXPECT_EQ(e.name, c.name) << c.fault;
    // rfind from position 0 finds a match only at the start, so the cause may go on with more
    // detail after the expected words.
    EXPECT_EQ(e.what.rfind(c.what, 0), 0u) << c.fault << ": " << e.what;
    ASSERT_EQ(cat.sets.size(), 2u) << c.fault;
    EXPECT_EQ(cat.sets[0].elements.name, "ISS (ZARYA)");
    EXPECT_EQ(cat.sets[0].line, 2);
    EXPECT_EQ(cat.sets[1].elements.name, "VANGUARD 1") << c.fault;
    EXPECT_EQ(cat.sets[1].elements.satellite_number, 5);
    // The strict reader stops at the same fault.
    EXPECT_EQ(MESSAGEOF<error>([&] { parse_tle(text); }).rfind("parse_tle: line " + std::to_string(c.line) + ": " + c.what, 0), 0u)
        << c.fault;
  }
}

// A byte-order mark, comments, blank lines, blanks before a line and text
// after column 69, as catalogues are written.
TEST(Catalogue, LinesAsUsersWriteThem) {
  const std::string text = "\xEF\xBB\xBF# a catalogue\n\n   # indented comment\r\n  ISS (ZARYA)\n  " + ISS1 + "\n\t" + ISS2 +
                           "   0.0  1440.0  120.0\r\n#\n" + VAN1 + "\n" + VAN2 + "\n";
  const Catalogue cat = read_catalogue(text);
  EXPECT_TRUE(cat.errors.empty());
  ASSERT_EQ(cat.sets.size(), 2u);
  EXPECT_EQ(cat.sets[0].elements.name, "ISS (ZARYA)");
  EXPECT_EQ(cat.sets[0].line, 5);
  // The blanks before the text and the carriage return after it are gone, while the blanks between
  // the fields stay as written.
  EXPECT_EQ(cat.sets[0].extra, "0.0  1440.0  120.0");
  EXPECT_EQ(cat.sets[1].line, 8);
  // Both the extra text and the name belong to one set only. The second set has neither, and must
  // not take them over from the first.
  EXPECT_EQ(cat.sets[1].extra, "");
  // The set read from the middle of this text must equal the same two lines read alone, so nothing
  // around a set alters its fields.
  expect_same_fields(parse_tle(text)[1], parse_tle(VAN1 + "\n" + VAN2)[0]);
  // The checksums left unverified where asked.
  const Catalogue loose = read_catalogue(ISS1.substr(0, 68) + "0\n" + ISS2, TleReadOptions{false});
  EXPECT_TRUE(loose.errors.empty());
  EXPECT_EQ(loose.sets.size(), 1u);
  // An overlong line is an error of its own.
  const Catalogue wide = read_catalogue(std::string(5000, 'x') + "\n" + ISS1 + "\n" + ISS2);
  // The long line costs nothing but itself: it is neither kept as a name nor allowed to spoil the
  // ISS set after it.
  ASSERT_EQ(wide.errors.size(), 1u);
  EXPECT_EQ(wide.errors[0].what, "5000 characters, more than the 4096 of a line");
  EXPECT_EQ(wide.sets.size(), 1u);
}

// The verification file as python3-sgp4 ships it: comments, the fields after
// column 69, and three sets whose checksums the file gets wrong.
TEST(Catalogue, VerificationFileAsShipped) {
  const std::string text = file(SGP4_DIR + "SGP4-VER.TLE");
  // Without the package there is nothing to compare, so the test is skipped rather than failed.
  if (text.empty()) GTEST_SKIP() << "python3-sgp4 is not installed";
  const Catalogue cat = read_catalogue(text);
  EXPECT_EQ(cat.sets.size(), 30u);
  ASSERT_EQ(cat.errors.size(), 3u);
  // Line and satellite number of each rejected set, in file order, which is also the order the
  // errors must come in.
  const std::pair<int, long> bad[] = {{100, 33333}, {103, 33334}, {106, 33335}};
  for (std::size_t k = 0; k < 3; ++k) {
    EXPECT_EQ(cat.errors[k].line, bad[k].first);
    EXPECT_EQ(cat.errors[k].satellite_number, bad[k].second);
    EXPECT_NE(cat.errors[k].what.find("checksum"), std::string::npos);
  }
  EXPECT_EQ(cat.sets[0].line, 3);
  EXPECT_EQ(cat.sets[0].extra, "0.00      4320.0        360.00");
  // With checksums unverified the three rejected sets come back, 30 + 3 = 33, so the checksum was
  // their only fault.
  EXPECT_EQ(read_catalogue(text, TleReadOptions{false}).sets.size(), 33u);
}

// What the reader takes the writer writes, and what it refuses the writer
// refuses.
TEST(Catalogue, ReaderAndWriterAgree) {
  // The unchanged set that each case copies before altering one field, so no change carries over
  // into the next case.
  const TwoLineElements iss = parse_tle(ISS1 + "\n" + ISS2)[0];
  // One value at or past a bound, given twice: as text for the reader and as a field for the
  // writer. A single flag holds the verdict for both, because a bound moved on one side alone
  // would let a set be read that can't be written, or the reverse.
  struct Case {
    const char* what;
    std::string line1, line2;                     // the set as read
    std::function<void(TwoLineElements&)> change;  // the same set as written
    bool good;
  };
  // The first derivative has eight decimals and no digit before the point. 0.99999999 is the
  // largest that fits, while 0.999999999 would round to 1.00000000 and need a digit the field
  // doesn't have. For the node 360 itself is allowed and 360.0001 is not.
  const Case cases[] = {
      {"blank classification", replaced(ISS1, 8, " "), ISS2, [](TwoLineElements& e) { e.classification = ' '; }, true},
      {"negative mean motion", ISS1, replaced(ISS2, 53, "-5.72125391"), [](TwoLineElements& e) { e.mean_motion = -5.72125391L; }, false},
      {"zero mean motion", ISS1, replaced(ISS2, 53, " 0.00000000"), [](TwoLineElements& e) { e.mean_motion = 0.0L; }, false},
      {"first derivative .999999999", replaced(ISS1, 34, ".999999999"), ISS2,
       [](TwoLineElements& e) { e.mean_motion_dot = 0.999999999L; }, false},
      {"first derivative .99999999", replaced(ISS1, 34, " .99999999"), ISS2,
       [](TwoLineElements& e) { e.mean_motion_dot = 0.99999999L; }, true},
      {"node 360", ISS1, replaced(ISS2, 18, "360.0000"), [](TwoLineElements& e) { e.node_deg = 360.0L; }, true},
      {"node past 360", ISS1, replaced(ISS2, 18, "360.0001"), [](TwoLineElements& e) { e.node_deg = 360.0001L; }, false},
      {"inclination past 180", ISS1, replaced(ISS2, 9, "180.0001"), [](TwoLineElements& e) { e.inclination_deg = 180.0001L; }, false},
  };
  for (const Case& c : cases) {
    // MESSAGEOF returns "(no exception)" when nothing was thrown, which turns success into a plain
    // comparison. Checksums are verified here, so the altered lines of the good cases must carry
    // checksums that fit.
    const bool read = MESSAGEOF<error>([&] { parse_tle(c.line1 + "\n" + c.line2); }) == "(no exception)";
    TwoLineElements e = iss;
    c.change(e);
    // The fields can be set to any value; the refusal comes only when lines() is asked to write
    // them.
    const bool written = MESSAGEOF<error>([&] { e.lines(); }) == "(no exception)";
    EXPECT_EQ(read, c.good) << c.what;
    EXPECT_EQ(written, c.good) << c.what;
    // Only an accepted set has lines to compare. They must match the text read character for
    // character, the checksum included.
    if (read && written) {
      const auto lines = e.lines();
      EXPECT_EQ(lines[0], c.line1) << c.what;
      EXPECT_EQ(lines[1], c.line2) << c.what;
    }
  }
}

// The last 0.43 ms of a year round to its end: written as day 1 of the next.
TEST(Catalogue, EpochDayCarriesIntoTheNextYear) {
  struct Case {
    const char* moment;
    const char* written;  // columns 19-32
  };
  // Eight decimals of a day make steps of 0.864 ms, so a moment less than 0.432 ms before midnight
  // rounds up. At .9999 s, 0.1 ms remains and the date carries; at .9995 s, 0.5 ms remains and the
  // day stays at .99999999. 2012 is a leap year, so its last day is 366, against 365 in 2009.
  const Case cases[] = {
      {"2009-12-31T23:59:59.9999Z", "10001.00000000"},
      {"2012-12-31T23:59:59.9999Z", "13001.00000000"},
      {"2012-12-31T23:59:59.999Z", "12366.99999999"},
      {"2009-12-31T23:59:59.9995Z", "09365.99999999"},
  };
  for (const Case& c : cases) {
    // Only the epoch differs between the cases; the position and velocity just have to give an
    // orbit that can be written as elements.
    const State s{Time::parse(c.moment), {-2000.0L, 6000.0L, 2500.0L}, {-5.5L, -2.5L, 4.5L}};
    const TwoLineElements e = tle_from_state(s);
    const auto lines = e.lines();
    // Offset 18 counts from zero, so these 14 characters are columns 19-32: two digits of year,
    // then the day with its fraction.
    EXPECT_EQ(lines[0].substr(18, 14), c.written) << c.moment;
    const TwoLineElements back = parse_tle(lines[0] + "\n" + lines[1])[0];
    // Rounding moves the epoch by at most half a step, 0.432 ms, and the bound leaves a little
    // above that. For .9995 s the written day lies 0.864 ms before midnight and the true epoch 0.5
    // ms, a difference of 0.364 ms.
    EXPECT_NEAR(static_cast<double>(back.epoch().seconds_since(e.epoch())), 0.0, 0.00044) << c.moment;
  }
  // The two-digit year covers 1957 to 2056, so 57 would be read as 1957. Carrying this epoch
  // forward has no valid form, and lines() must throw. The elements themselves can still be built,
  // which is why only lines() is inside the check.
  TwoLineElements last = tle_from_state(State{Time::parse("2056-12-31T23:59:59.9999Z"), {-2000.0L, 6000.0L, 2500.0L}, {-5.5L, -2.5L, 4.5L}});
  EXPECT_NE(MESSAGEOF<error>([&] { last.lines(); }).find("rounds into 2057"), std::string::npos);
}

// A host program's numeric locale with a decimal comma changes nothing.
TEST(Catalogue, NumbersDoNotDependOnTheLocale) {
  const std::string text = "ISS\n" + ISS1 + "\n" + ISS2 + "\n";
  // The reference values, elements and JSON alike, are made before the locale is changed.
  const TwoLineElements c_locale = parse_tle(text)[0];
  const std::string omm = omm_json(c_locale);
  // Systems spell the same locale differently, so several names are tried and the first one
  // installed is used.
  const char* names[] = {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "fr_FR.UTF-8"};
  const char* chosen = nullptr;
  for (const char* n : names)
    if (std::setlocale(LC_NUMERIC, n)) {
      chosen = n;
      break;
    }
  // A setlocale call that fails leaves the locale as it was, so there is nothing to restore before
  // skipping.
  if (!chosen) GTEST_SKIP() << "no locale with a decimal comma is installed";
  const TwoLineElements there = parse_tle(text)[0];
  const auto lines = there.lines();
  const std::string omm_there = omm_json(there);
  // omm_json of a single set gives a bare object; the brackets make it the array that a catalogue
  // is.
  const std::vector<TwoLineElements> back = parse_omm("[" + omm_there + "]");
  // The locale belongs to the whole process. It is put back before the first check, because a
  // failing ASSERT leaves the test at once and later tests would otherwise run with the decimal
  // comma.
  std::setlocale(LC_NUMERIC, "C");
  expect_same_fields(there, c_locale);
  EXPECT_EQ(lines[0], ISS1);
  EXPECT_EQ(lines[1], ISS2);
  EXPECT_EQ(omm_there, omm);
  ASSERT_EQ(back.size(), 1u);
  expect_same_fields(back[0], c_locale);
}

// ------------------------------------------------------------------------ OMM

namespace {

// Vanguard 1 of python3-sgp4's sample OMMs, as a two-line set of the same
// digits.
TwoLineElements vanguard_tle() {
  // Each string already has 69 characters, ending in a 0 where the checksum belongs. parse_tle
  // verifies checksums, so with_checksum has to put the right digit there. Day 287.20333880 of
  // 2020 is 13 October, 04:52:48.47232, the epoch of the OMM texts below.
  return parse_tle("VANGUARD 1\n" +
                                with_checksum("1 00005U 58002B   20287.20333880 -.00000016  00000-0 -22483-4 0  9990") +
                                "\n" + with_checksum("2 00005  34.2443 225.5254 1845686 162.2516 205.2356 10.84869164218140"))[0];
}

const char* VANGUARD_KVN = R"(CCSDS_OMM_VERS = 2.0
COMMENT the sample of python3-sgp4 in the keyword = value notation
CREATION_DATE = 2020-10-13T12:00:00
ORIGINATOR = TEST
OBJECT_NAME = VANGUARD 1
OBJECT_ID = 1958-002B
CENTER_NAME = EARTH
REF_FRAME = TEME
TIME_SYSTEM = UTC
MEAN_ELEMENT_THEORY = SGP4
EPOCH = 2020-10-13T04:52:48.472320
MEAN_MOTION = 10.84869164 [rev/day]
ECCENTRICITY = .1845686
INCLINATION = 34.2443 [deg]
RA_OF_ASC_NODE = 225.5254 [deg]
ARG_OF_PERICENTER = 162.2516 [deg]
MEAN_ANOMALY = 205.2356 [deg]
EPHEMERIS_TYPE = 0
CLASSIFICATION_TYPE = U
NORAD_CAT_ID = 5
ELEMENT_SET_NO = 999
REV_AT_EPOCH = 21814
BSTAR = -.22483E-4 [1/ER]
MEAN_MOTION_DOT = -1.6E-7 [rev/day**2]
MEAN_MOTION_DDOT = 0 [rev/day**3]
)";

// Space-Track writes every value as a string.
const char* VANGUARD_JSON = R"([{"CCSDS_OMM_VERS":"2.0","OBJECT_NAME":"VANGUARD 1","OBJECT_ID":"1958-002B",
"CENTER_NAME":"EARTH","REF_FRAME":"TEME","TIME_SYSTEM":"UTC","MEAN_ELEMENT_THEORY":"SGP4",
"EPOCH":"2020-10-13T04:52:48.472320","MEAN_MOTION":"10.84869164","ECCENTRICITY":"0.18456860",
"INCLINATION":"34.2443","RA_OF_ASC_NODE":"225.5254","ARG_OF_PERICENTER":"162.2516","MEAN_ANOMALY":"205.2356",
"EPHEMERIS_TYPE":"0","CLASSIFICATION_TYPE":"U","NORAD_CAT_ID":"5","ELEMENT_SET_NO":"999","REV_AT_EPOCH":"21814",
"BSTAR":"-0.22483E-4","MEAN_MOTION_DOT":-1.6e-7,"MEAN_MOTION_DDOT":0,"DECAY_DATE":null,"TLE_LINE0":"0 VANGUARD 1"}])";

// A JSON array of one set of Vanguard's elements at the given EPOCH.
std::string with_epoch(const std::string& epoch) {
  return R"([{"NORAD_CAT_ID":5,"EPOCH":")" + epoch +
         R"(","MEAN_MOTION":10.84869164,"ECCENTRICITY":0.1845686,"INCLINATION":34.2443,"RA_OF_ASC_NODE":225.5254,)"
         R"("ARG_OF_PERICENTER":162.2516,"MEAN_ANOMALY":205.2356}])";
}

}  // namespace

// The four forms of the same set give the set of the same digits.
TEST(Omm, EveryFormGivesTheSetOfItsDigits) {
  const TwoLineElements expected = vanguard_tle();
  // These two forms are always tested; the CSV and XML samples join them only when the package is
  // installed, so a missing file narrows the test without failing it.
  std::vector<std::pair<std::string, std::string>> forms = {{"kvn", VANGUARD_KVN}, {"json", VANGUARD_JSON}};
  for (const char* f : {"sample_omm.csv", "sample_omm.xml"}) {
    const std::string text = file(SGP4_DIR + f);
    if (!text.empty()) forms.emplace_back(f, text);
  }
  for (const auto& [form, text] : forms) {
    // No format is passed, so each text must also be recognised for what it is.
    const Catalogue cat = read_omm(text);
    EXPECT_TRUE(cat.errors.empty()) << form << ": " << (cat.errors.empty() ? "" : cat.errors[0].what);
    ASSERT_EQ(cat.sets.size(), 1u) << form;
    expect_same_fields(cat.sets[0].elements, expected);
  }
  // Written as OMM JSON and read back: the same bits.
  const std::string json = omm_json(std::vector<TwoLineElements>{expected, expected});
  // The array opens with a bracket and a line break. Searching from offset 2 passes that break and
  // finds the one after the first object, so the comparison covers the opening, one whole message
  // and its comma.
  EXPECT_EQ(json.substr(0, json.find('\n', 2)),
            "[\n{\"OBJECT_NAME\":\"VANGUARD 1\",\"OBJECT_ID\":\"1958-002B\",\"EPOCH\":\"2020-10-13T04:52:48.472320\","
            "\"MEAN_MOTION\":10.84869164,\"ECCENTRICITY\":0.1845686,\"INCLINATION\":34.2443,\"RA_OF_ASC_NODE\":225.5254,"
            "\"ARG_OF_PERICENTER\":162.2516,\"MEAN_ANOMALY\":205.2356,\"EPHEMERIS_TYPE\":0,\"CLASSIFICATION_TYPE\":\"U\","
            "\"NORAD_CAT_ID\":5,\"ELEMENT_SET_NO\":999,\"REV_AT_EPOCH\":21814,\"BSTAR\":-2.2483e-05,"
            "\"MEAN_MOTION_DOT\":-1.6e-07,\"MEAN_MOTION_DDOT\":0},");
  const auto back = parse_omm(json, OmmFormat::Json);
  ASSERT_EQ(back.size(), 2u);
  expect_same_fields(back[1], expected);
  // A Latin-1 name line is written as valid UTF-8, its stray bytes U+FFFD;
  // quotes, controls and a valid euro sign as JSON has them.
  TwoLineElements latin = expected;
  // \xC9 is no valid UTF-8 before a blank and becomes one U+FFFD. The three bytes of the euro sign
  // are valid and stay. The last two bytes begin another euro sign but the string ends there, so
  // each of them becomes a U+FFFD of its own.
  latin.name = "CAF\xC9 \"1\"\t\xE2\x82\xAC\xE2\x82";
  const std::string one = omm_json(latin);
  EXPECT_EQ(one.substr(0, one.find(",\"OBJECT_ID\"")), "{\"OBJECT_NAME\":\"CAF\\ufffd \\\"1\\\"\\u0009\xE2\x82\xAC\\ufffd\\ufffd\"");
  // The replacement is not undone by reading: the name comes back with EF BF BD, the UTF-8 form of
  // U+FFFD, where the stray bytes were. The quotes and the tab do come back as they were.
  EXPECT_EQ(parse_omm("[" + one + "]")[0].name, "CAF\xEF\xBF\xBD \"1\"\t\xE2\x82\xAC\xEF\xBF\xBD\xEF\xBF\xBD");
}

// Every verification set through OMM JSON and back, bit for bit.
TEST(Omm, JsonRoundTripOfTheVerificationSets) {
  const std::string text = file(SGP4_DIR + "SGP4-VER.TLE");
  if (text.empty()) GTEST_SKIP() << "python3-sgp4 is not installed";
  std::vector<TwoLineElements> sets;
  // Only the sets that pass their checksums are taken; the three rejected ones are in errors and
  // play no part here.
  for (const auto& e : read_catalogue(text).sets) sets.push_back(e.elements);
  const auto back = parse_omm(omm_json(sets));
  ASSERT_EQ(back.size(), sets.size());
  for (std::size_t k = 0; k < sets.size(); ++k) expect_same_fields(back[k], sets[k]);
}

// A bad message is one error naming the line and the keyword; the others
// are read.
TEST(Omm, BadMessagesNameTheLineAndTheKeyword) {
  // The shortest message these tests accept. It has no REF_FRAME, MEAN_ELEMENT_THEORY or
  // CLASSIFICATION_TYPE, so leaving those out is no error, though a wrong value in them is.
  const std::string good = R"({"OBJECT_NAME":"A","NORAD_CAT_ID":1,"EPOCH":"2020-01-01T00:00:00","MEAN_MOTION":15,)"
                           R"("ECCENTRICITY":0.001,"INCLINATION":51,"RA_OF_ASC_NODE":10,"ARG_OF_PERICENTER":20,"MEAN_ANOMALY":30})";
  // Gives the good message with one value changed. The value is pasted in as raw JSON, so a string
  // has to bring its own quotes.
  const auto with = [&](const std::string& key, const std::string& value) {
    std::string s = good;
    const std::size_t at = s.find("\"" + key + "\":");
    // A keyword the good message lacks is added at its end: the closing brace is cut off, the pair
    // appended and the brace put back.
    if (at == std::string::npos) return s.substr(0, s.size() - 1) + ",\"" + key + "\":" + value + "}";
    // The old value ends at the next comma or brace, which holds because no value in the good
    // message contains either. MEAN_ANOMALY comes last and ends at the brace.
    const std::size_t end = s.find_first_of(",}", at);
    return s.substr(0, at) + "\"" + key + "\":" + value + s.substr(end);
  };
  struct Case {
    std::string object;
    const char* what;
  };
  // Each message quotes the value as it was written: 1.0 stays "1.0" although it is a bare number
  // in the JSON.
  const Case cases[] = {
      {with("ECCENTRICITY", "1.0"), "ECCENTRICITY = \"1.0\" is not in [0, 1)"},
      {with("MEAN_MOTION", "-1"), "MEAN_MOTION = \"-1\" is not above 0 revolutions per day"},
      {with("INCLINATION", "\"51,6\""), "INCLINATION = \"51,6\" is not a number"},
      {with("EPOCH", "\"2020-02-30T00:00:00\""), "EPOCH = \"2020-02-30T00:00:00\" is not a date of the calendar"},
      {with("EPOCH", "\"2060-01-01T00:00:00\""), "EPOCH = \"2060-01-01T00:00:00\" is outside 1957 to 2056"},
      {with("REF_FRAME", "\"GCRF\""), "REF_FRAME = \"GCRF\" is not TEME"},
      {with("MEAN_ELEMENT_THEORY", "\"DSST\""), "MEAN_ELEMENT_THEORY = \"DSST\" is not SGP4"},
      {with("NORAD_CAT_ID", "-3"), "NORAD_CAT_ID = \"-3\" is not a whole number"},
      {with("CLASSIFICATION_TYPE", "\"UU\""), "CLASSIFICATION_TYPE = \"UU\" is not one printable character"},
      {R"({"OBJECT_NAME":"A","NORAD_CAT_ID":1})", "EPOCH is missing"},
  };
  for (const Case& c : cases) {
    const Catalogue cat = read_omm("[" + good + ",\n" + c.object + ",\n" + good + "]");
    EXPECT_EQ(cat.sets.size(), 2u) << c.what;
    ASSERT_EQ(cat.errors.size(), 1u) << c.what;
    EXPECT_EQ(cat.errors[0].line, 2) << c.what;
    // The error still names the object unless the number itself is what can't be read; then it is
    // -1.
    EXPECT_EQ(cat.errors[0].satellite_number, c.object.find("\"NORAD_CAT_ID\":-3") == std::string::npos ? 1 : -1);
    EXPECT_EQ(cat.errors[0].name, "A");
    EXPECT_EQ(cat.errors[0].what.rfind(c.what, 0), 0u) << cat.errors[0].what;
  }
}

// A text that breaks its form: one error at the line where it breaks, the
// messages before it kept.
TEST(Omm, BrokenFormsAreOneErrorAtTheirLine) {
  const std::string csv_header =
      "OBJECT_NAME,OBJECT_ID,EPOCH,MEAN_MOTION,ECCENTRICITY,INCLINATION,RA_OF_ASC_NODE,ARG_OF_PERICENTER,MEAN_ANOMALY,"
      "NORAD_CAT_ID\n";
  // The comma inside the quotes must not split the name, or the row would have 11 fields against
  // the 10 of the header. The epoch is given by day of the year.
  const std::string csv_row = "\"SL-8, R/B\",1970-001A,2020-001T12:00:00Z,14.1,.01,74,1,2,3,4000\n";
  struct Case {
    const char* form;
    std::string text;
    OmmFormat format;
    std::size_t sets;
    int line;
    const char* what;
  };
  const Case cases[] = {
      {"csv short row", csv_header + csv_row + "A,B\n" + csv_row, OmmFormat::Auto, 2, 3,
       "2 fields, the header of line 1 has 10"},
      {"json unclosed", "[\n{\"OBJECT_NAME\":\"A\"}\n,{\"OBJECT_NAME\":\"B\"", OmmFormat::Auto, 0, 3, "the JSON is broken"},
      {"xml mismatched", "<ndm>\n<omm>\n<body></segment>\n</omm></ndm>", OmmFormat::Auto, 0, 3,
       "the XML is broken: </segment> does not close <body>"},
      {"xml doctype", "<!DOCTYPE x [<!ENTITY a \"b\">]>\n<omm/>", OmmFormat::Xml, 0, 1, "the XML is broken: a DOCTYPE"},
      {"xml without omm", "<ndm></ndm>", OmmFormat::Xml, 0, 1, "no <omm> element"},
      {"kvn line", "OBJECT_NAME = A\nTHIS LINE\n", OmmFormat::Kvn, 0, 2, "\"THIS LINE\" is not KEYWORD = value"},
  };
  for (const Case& c : cases) {
    const Catalogue cat = read_omm(c.text, c.format);
    EXPECT_EQ(cat.sets.size(), c.sets) << c.form;
    // back() on an empty vector is undefined, so the test must stop here when there is no error.
    ASSERT_FALSE(cat.errors.empty()) << c.form;
    // The last error is the one compared, since messages before the break may have reported errors
    // of their own.
    EXPECT_EQ(cat.errors.back().line, c.line) << c.form << ": " << cat.errors.back().what;
    EXPECT_NE(cat.errors.back().what.find(c.what), std::string::npos) << c.form << ": " << cat.errors.back().what;
  }
  // The quoted CSV name and the day-of-year epoch.
  const auto sets = parse_omm(csv_header + csv_row);
  EXPECT_EQ(sets[0].name, "SL-8, R/B");
  // Noon on day 001 is 1 + 0.5. That is exact in binary, so plain equality is enough.
  EXPECT_EQ(sets[0].epoch_day, 1.5L);
  EXPECT_EQ(sets[0].international_designator, "70001A");
  EXPECT_EQ(MESSAGEOF<error>([] { parse_omm(""); }), "parse_omm: no OMM in the text");
  EXPECT_EQ(MESSAGEOF<error>([] { omm_format_from_name("yaml"); }),
            "omm_format_from_name: format = \"yaml\" is not one of auto, xml, kvn, csv, json");
}

// Catalogues of every object in orbit: thousands of messages in each form,
// the XML indented as its writers indent it.
TEST(Omm, LargeCataloguesInEveryForm) {
  const TwoLineElements v = vanguard_tle();
  std::vector<TwoLineElements> sets(3000, v);
  // The number is all that tells the copies apart: index 0 is satellite 1 and index 2999 is
  // satellite 3000.
  for (std::size_t k = 0; k < sets.size(); ++k) sets[k].satellite_number = static_cast<long>(k + 1);
  const std::string json = omm_json(sets);
  // The JSON comes from omm_json, while the other three texts are put together by hand from the
  // digits of vanguard_tle.
  std::string xml = "<?xml version=\"1.0\"?>\n<ndm>\n";
  std::string kvn, csv = "NORAD_CAT_ID,EPOCH,MEAN_MOTION,ECCENTRICITY,INCLINATION,RA_OF_ASC_NODE,ARG_OF_PERICENTER,MEAN_ANOMALY\n";
  const std::string elements = "<EPOCH>2020-10-13T04:52:48.472320</EPOCH><MEAN_MOTION>10.84869164</MEAN_MOTION>"
                               "<ECCENTRICITY>.1845686</ECCENTRICITY><INCLINATION>34.2443</INCLINATION>"
                               "<RA_OF_ASC_NODE>225.5254</RA_OF_ASC_NODE><ARG_OF_PERICENTER>162.2516</ARG_OF_PERICENTER>"
                               "<MEAN_ANOMALY>205.2356</MEAN_ANOMALY>";
  // Counting from 1 gives these texts the same satellite numbers as the JSON.
  for (std::size_t k = 1; k <= sets.size(); ++k) {
    const std::string n = std::to_string(k);
    xml += "  <omm id=\"CCSDS_OMM_VERS\" version=\"2.0\">\n    <body>\n      <segment><data><meanElements>" + elements +
           "</meanElements>\n        <tleParameters><NORAD_CAT_ID>" + n +
           "</NORAD_CAT_ID></tleParameters></data></segment>\n    </body>\n  </omm>\n";
    // All the messages share one text, each opening with its own CCSDS_OMM_VERS line. The reader
    // has to tell them apart or it would not return 3000 sets.
    kvn += "CCSDS_OMM_VERS = 2.0\nNORAD_CAT_ID = " + n +
           "\nEPOCH = 2020-10-13T04:52:48.472320\nMEAN_MOTION = 10.84869164\nECCENTRICITY = .1845686\n"
           "INCLINATION = 34.2443\nRA_OF_ASC_NODE = 225.5254\nARG_OF_PERICENTER = 162.2516\nMEAN_ANOMALY = 205.2356\n\n";
    csv += n + ",2020-10-13T04:52:48.472320,10.84869164,.1845686,34.2443,225.5254,162.2516,205.2356\n";
  }
  xml += "</ndm>\n";
  for (const auto& [form, text] : {std::pair{"json", json}, std::pair{"xml", xml}, std::pair{"kvn", kvn}, std::pair{"csv", csv}}) {
    const Catalogue cat = read_omm(text);
    EXPECT_TRUE(cat.errors.empty()) << form << ": " << (cat.errors.empty() ? "" : cat.errors[0].what);
    ASSERT_EQ(cat.sets.size(), sets.size()) << form;
    // The last set being number 3000 shows that order was kept and the end of the text was
    // reached.
    EXPECT_EQ(cat.sets.back().elements.satellite_number, 3000) << form;
    // Compared for equality without a tolerance: the calendar date of the OMM must give the very
    // value that the day number of the two-line set gives.
    EXPECT_EQ(cat.sets.back().elements.epoch_day, v.epoch_day) << form;
    EXPECT_EQ(cat.sets.back().elements.mean_motion, v.mean_motion) << form;
  }
}

// Each writer's text read back by its reader (the form told or given):
// every field the same bits, for the verification sets and for sets at the
// edges of the forms (a name with a comma, quotes and brackets, a blank
// classification, an Alpha-5 number, no designator, an epoch of many
// digits and one computed, a mean motion of 1.5E-9 rev/d).
TEST(Omm, EveryWriterIsReadBackBitForBit) {
  std::vector<TwoLineElements> sets;
  for (const auto& e : read_catalogue(file(SGP4_DIR + "SGP4-VER.TLE")).sets) sets.push_back(e.elements);
  TwoLineElements v = vanguard_tle();
  v.name = "SL-8, R/B \"A\" <1> & [DEB]";
  v.classification = ' ';
  v.satellite_number = 270000;
  v.international_designator = "";
  sets.push_back(v);
  v = vanguard_tle();
  v.epoch_day = parse_omm(with_epoch("2020-10-13T04:52:48.123456789012"))[0].epoch_day;
  v.mean_motion = 1.5e-9L;
  v.bstar = -1e-300L;
  sets.push_back(v);
  v.epoch_year = 2020;
  v.epoch_day = 366.0L + 1.0L / 3.0L;
  sets.push_back(v);
  v.epoch_day = 1.0L + 0x1p-63L;  // the least step of a day
  sets.push_back(v);
  for (const OmmFormat form : {OmmFormat::Json, OmmFormat::Xml, OmmFormat::Kvn, OmmFormat::Csv}) {
    const std::string text = write_omm(sets, form);
    for (const OmmFormat how : {form, OmmFormat::Auto}) {
      const Catalogue back = read_omm(text, how);
      EXPECT_TRUE(back.errors.empty()) << static_cast<int>(form) << ": "
                                       << (back.errors.empty() ? "" : back.errors[0].what);
      ASSERT_EQ(back.sets.size(), sets.size()) << static_cast<int>(form);
      for (std::size_t k = 0; k < sets.size(); ++k) expect_same_fields(back.sets[k].elements, sets[k]);
    }
  }
  // The XML and KVN of one set, as written.
  const std::vector<TwoLineElements> one{vanguard_tle()};
  EXPECT_EQ(omm_kvn(one),
            "CCSDS_OMM_VERS = 2.0\nOBJECT_NAME = VANGUARD 1\nOBJECT_ID = 1958-002B\nCENTER_NAME = EARTH\n"
            "REF_FRAME = TEME\nTIME_SYSTEM = UTC\nMEAN_ELEMENT_THEORY = SGP4\nEPOCH = 2020-10-13T04:52:48.472320\n"
            "MEAN_MOTION = 10.84869164\nECCENTRICITY = 0.1845686\nINCLINATION = 34.2443\nRA_OF_ASC_NODE = 225.5254\n"
            "ARG_OF_PERICENTER = 162.2516\nMEAN_ANOMALY = 205.2356\nEPHEMERIS_TYPE = 0\nCLASSIFICATION_TYPE = U\n"
            "NORAD_CAT_ID = 5\nELEMENT_SET_NO = 999\nREV_AT_EPOCH = 21814\nBSTAR = -2.2483e-05\n"
            "MEAN_MOTION_DOT = -1.6e-07\nMEAN_MOTION_DDOT = 0\n");
  EXPECT_EQ(omm_csv(one),
            "OBJECT_NAME,OBJECT_ID,EPOCH,MEAN_MOTION,ECCENTRICITY,INCLINATION,RA_OF_ASC_NODE,ARG_OF_PERICENTER,"
            "MEAN_ANOMALY,EPHEMERIS_TYPE,CLASSIFICATION_TYPE,NORAD_CAT_ID,ELEMENT_SET_NO,REV_AT_EPOCH,BSTAR,"
            "MEAN_MOTION_DOT,MEAN_MOTION_DDOT\nVANGUARD 1,1958-002B,2020-10-13T04:52:48.472320,10.84869164,0.1845686,"
            "34.2443,225.5254,162.2516,205.2356,0,U,5,999,21814,-2.2483e-05,-1.6e-07,0\n");
  const std::string xml = omm_xml(one);
  EXPECT_NE(xml.find("<metadata>\n          <OBJECT_NAME>VANGUARD 1</OBJECT_NAME>\n"), std::string::npos) << xml;
  EXPECT_NE(xml.find("<tleParameters>\n            <EPHEMERIS_TYPE>0</EPHEMERIS_TYPE>\n"), std::string::npos) << xml;
  EXPECT_EQ(write_omm({}, OmmFormat::Json), "[]\n");
  EXPECT_EQ(write_omm({}, OmmFormat::Kvn), "");
}

// The EPOCH is written with the digits it was read with (six decimals of
// the second at least), and a day of the year computed, not read, with
// the fewest that give it back.
TEST(Omm, TheEpochIsWrittenWithEveryDigit) {
  const std::pair<const char*, const char*> epochs[] = {
      {"2020-10-13T04:52:48.4723201", "2020-10-13T04:52:48.4723201"},
      {"2020-10-13T04:52:48.472320123", "2020-10-13T04:52:48.472320123"},
      {"2020-02-13T04:52:48.123456789012", "2020-02-13T04:52:48.123456789012"},
      {"2020-12-31T23:59:59.99999999999", "2020-12-31T23:59:59.99999999999"},
      // Past what 80 bits hold of a day above 256: the same value, other digits.
      {"2020-10-13T04:52:48.123456789012", "2020-10-13T04:52:48.123456789011"},
      // The year's last 1E-12 s rounds to its end, day 1 of the next year.
      {"2020-12-31T23:59:59.999999999999", "2021-01-01T00:00:00.000000"},
      {"2020-001T00:00:00.000000000001Z", "2020-01-01T00:00:00.000000000001"},
      {"2020-02-29T12:00:00.1", "2020-02-29T12:00:00.100000"},
      {"2020-02-29T12:00", "2020-02-29T12:00:00.000000"},
  };
  for (const auto& [read, written] : epochs) {
    const TwoLineElements s = parse_omm(with_epoch(read)).at(0);
    const std::string json = omm_json(s);
    EXPECT_NE(json.find(std::string("\"EPOCH\":\"") + written + "\""), std::string::npos) << read << ": " << json;
    EXPECT_EQ(parse_omm("[" + json + "]").at(0).epoch_day, s.epoch_day) << read;
  }
  TwoLineElements s = vanguard_tle();
  for (const long double day : {1.0L + 0x1p-63L, 2.0L - 0x1p-62L, 100.0L / 7.0L, 365.99999999999999999L}) {
    s.epoch_day = day;
    EXPECT_EQ(parse_omm("[" + omm_json(s) + "]").at(0).epoch_day, day) << omm_json(s);
  }
  EXPECT_EQ(read_omm(with_epoch("2020-10-13T04:52:48.1234567890123456789")).errors.at(0).what,
            "EPOCH = \"2020-10-13T04:52:48.1234567890123456789\" has more than 18 decimals of the second");
}

// A name with bytes that are not UTF-8 is written with one U+FFFD for
// each, and read back by every form, up to the 1000 characters a value
// holds; a longer name is refused by the writers, not written to be
// refused by the readers. Controls other than the tab, which only JSON can
// carry, are U+FFFD in the other forms.
TEST(Omm, NamesAreWrittenSoThatTheyReadBack) {
  const std::string fffd = "\xEF\xBF\xBD";
  TwoLineElements s = vanguard_tle();
  std::string replaced;
  for (int k = 0; k < 1000; ++k) replaced += fffd;
  for (const OmmFormat form : {OmmFormat::Json, OmmFormat::Xml, OmmFormat::Kvn, OmmFormat::Csv}) {
    s.name = std::string(1000, '\xE9');
    EXPECT_EQ(parse_omm(write_omm({s}, form), form).at(0).name, replaced) << static_cast<int>(form);
    s.name = "A\tB\x01" "C";
    EXPECT_EQ(parse_omm(write_omm({s}, form), form).at(0).name,
              form == OmmFormat::Json ? s.name : "A\tB" + fffd + "C") << static_cast<int>(form);
    s.name = std::string(1001, 'x');
    EXPECT_NE(MESSAGEOF<error>([&] { write_omm({s}, form); }).find(": name of 1001 characters is longer than the 1000 an OMM value holds"),
              std::string::npos);
  }
  // The reader counts characters, not bytes.
  std::string e1000;
  for (int k = 0; k < 1000; ++k) e1000 += "\xC3\xA9";
  EXPECT_EQ(parse_omm(R"([{"OBJECT_NAME":")" + e1000 + R"(",)" + with_epoch("2020-10-13T04:52:48").substr(2))
                .at(0)
                .name,
            e1000);
  EXPECT_EQ(read_omm(R"([{"OBJECT_NAME":")" + e1000 + "x\"," + with_epoch("2020-10-13T04:52:48").substr(2))
                .errors.at(0)
                .what,
            "OBJECT_NAME: a value of 1001 characters, more than 1000");
}

// KVN: a keyword given twice in a message is named as such; messages
// without version lines begin where their first keyword comes again; a
// name's brackets are not a unit. UTF-16, with or without a byte-order
// mark, either order, is read as the text it stands for.
TEST(Omm, KvnDuplicatesAndUtf16) {
  const std::string kvn = VANGUARD_KVN;
  const std::string twice = kvn + "EPOCH = 2020-10-13T04:52:48\n";
  const Catalogue c = read_omm(twice);
  ASSERT_EQ(c.errors.size(), 1u);
  EXPECT_TRUE(c.sets.empty());
  EXPECT_EQ(c.errors[0].line, 26);
  EXPECT_EQ(c.errors[0].what, "EPOCH is given twice (lines 11 and 26)");
  // Two messages without their version lines.
  const std::string bare = kvn.substr(kvn.find("OBJECT_NAME"));
  const Catalogue two = read_omm(bare + bare);
  EXPECT_TRUE(two.errors.empty()) << two.errors.at(0).what;
  EXPECT_EQ(two.sets.size(), 2u);
  const std::string bracketed = "OBJECT_NAME = DEBRIS [A]\n" + bare.substr(bare.find('\n') + 1);
  EXPECT_EQ(parse_omm(bracketed).at(0).name, "DEBRIS [A]");
  // UTF-16.
  const auto utf16 = [](const std::string& ascii, bool big, bool bom) {
    std::string out = bom ? (big ? "\xFE\xFF" : "\xFF\xFE") : "";
    for (const char ch : ascii) out += big ? std::string{'\0', ch} : std::string{ch, '\0'};
    return out;
  };
  const TwoLineElements expected = parse_omm(kvn).at(0);
  for (const bool big : {false, true})
    for (const bool bom : {false, true}) {
      const auto sets = parse_omm(utf16(kvn, big, bom));
      ASSERT_EQ(sets.size(), 1u);
      expect_same_fields(sets[0], expected);
    }
  EXPECT_EQ(read_omm(utf16(kvn, false, true) + "x").errors.at(0).what,
            "the text is UTF-16 (little-endian) of an odd number of bytes: it is cut short");
}

// A message of many keywords is read in one pass (its keywords indexed),
// in every form: 100,000 distinct keywords besides the set's own.
TEST(Omm, MessagesOfManyKeywords) {
  const int n = 100000;
  std::string json = R"([{"OBJECT_NAME":"A",)", kvn = "CCSDS_OMM_VERS = 2.0\n", xml = "<omm>", header, row;
  for (int k = 0; k < n; ++k) {
    std::string key = std::to_string(k);
    key.insert(key.begin(), 'K');
    json += "\"" + key + "\":1,";
    kvn += key + " = 1\n";
    xml += "<" + key + ">1</" + key + ">";
    header += key + ",";
    row += "1,";
  }
  const std::string set = with_epoch("2020-10-13T04:52:48");  // [{...}]
  json += set.substr(2);
  kvn += "EPOCH = 2020-10-13T04:52:48\nMEAN_MOTION = 15\nECCENTRICITY = 0.001\nINCLINATION = 51\n"
         "RA_OF_ASC_NODE = 10\nARG_OF_PERICENTER = 20\nMEAN_ANOMALY = 30\nK7 = 2\n";
  xml += "<EPOCH>2020-10-13T04:52:48</EPOCH><MEAN_MOTION>15</MEAN_MOTION><ECCENTRICITY>0.001</ECCENTRICITY>"
         "<INCLINATION>51</INCLINATION><RA_OF_ASC_NODE>10</RA_OF_ASC_NODE><ARG_OF_PERICENTER>20</ARG_OF_PERICENTER>"
         "<MEAN_ANOMALY>30</MEAN_ANOMALY></omm>";
  const std::string csv = header + "EPOCH,MEAN_MOTION,ECCENTRICITY,INCLINATION,RA_OF_ASC_NODE,ARG_OF_PERICENTER,MEAN_ANOMALY\n" +
                          row + "2020-10-13T04:52:48,15,0.001,51,10,20,30\n";
  for (const auto& [form, text] : {std::pair{"json", json}, std::pair{"xml", xml}, std::pair{"csv", csv}}) {
    const Catalogue c = read_omm(text);
    EXPECT_TRUE(c.errors.empty()) << form << ": " << (c.errors.empty() ? "" : c.errors[0].what);
    EXPECT_EQ(c.sets.size(), 1u) << form;
  }
  // The KVN gives K7 twice, and says so.
  EXPECT_EQ(read_omm(kvn).errors.at(0).what,
            "K7 is given twice (lines 9 and " + std::to_string(n + 9) + ")");
}
