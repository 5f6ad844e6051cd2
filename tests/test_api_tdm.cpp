// Tracking data messages: KVN and XML round trips of simulated
// observations (every bit of the values and moments), the refusals of
// malformed messages naming their line and keyword, and the measurements
// of a message.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <satastro/elements.h>
#include <satastro/measurements.h>
#include <satastro/propagator.h>
#include <satastro/tdm.h>
#include <satastro/tdm_measurements.h>
#include <satastro/uncontyp.h>

#include "test_errors.h"

using namespace satastro;

namespace {

// The epoch of the orbit's elements and the start of the simulated day; the round trip also hands
// it to tdm_from_measurements as its last argument.
const Time T0 = Time::parse("2026-03-20T00:00:00Z");

// The names matter: measurements_from_tdm matches a message's participant against them, so "VIE"
// must stay equal to PARTICIPANT_1 in GOOD, and "GRZ" must stay absent for the refusal tested
// last.
std::vector<Station> stations() {
  return {Station::from_degrees(48.2L, 16.37L, 0.2L, Ellipsoid::wgs84(), "VIE"),
          Station::from_degrees(35.0L, -106.0L, 1.6L, Ellipsoid::wgs84(), "ABQ")};
}

// The moments fall on every second 60 s step: k = 0, 2, ..., 1440 minutes gives 721 of them, both
// ends of the day included. The noise seed is fixed, so a failing value can be reproduced.
std::vector<Measurement> simulated() {
  Propagator prop(ForceModel::central(), 60.0L);
  std::vector<Time> at;
  for (int k = 0; k <= 1440; k += 2) at.push_back(T0.plus_seconds(60.0L * k));
  SimulationOptions o;
  o.types = {MeasurementType::Range, MeasurementType::RangeRate, MeasurementType::AzEl};
  o.noise_seed = 1;
  return simulate(prop.ephemeris(from_elements(T0, GEOR0 + 500.0L, 0.001L, 51.6L, 40.0L, 250.0L, 10.0L), at),
                  stations(), o);
}

const char* const GOOD = R"(CCSDS_TDM_VERS = 2.0
COMMENT a test
CREATION_DATE = 2026-03-20T12:00:00
ORIGINATOR = TEST
META_START
TIME_SYSTEM = UTC
PARTICIPANT_1 = VIE
PARTICIPANT_2 = SAT
MODE = SEQUENTIAL
PATH = 1,2,1
ANGLE_TYPE = AZEL
RANGE_UNITS = km
META_STOP
DATA_START
RANGE = 2026-03-20T00:10:00 1234.5
DOPPLER_INSTANTANEOUS = 2026-03-20T00:10:00 -1.25
ANGLE_1 = 2026-03-20T00:10:00 123.4
ANGLE_2 = 2026-03-20T00:10:00 23.4
DATA_STOP
)";

}  // namespace

// Goes from measurements to message to text and back again, once for each form, comparing at each
// stage so that a failure shows which conversion lost something.
TEST(Tdm, RoundTripsKvnAndXml) {
  const std::vector<Measurement> data = simulated();
  // Guards against an empty pass: with no measurements the loops below would compare nothing and
  // succeed.
  ASSERT_GT(data.size(), 20u);
  const Tdm tdm = tdm_from_measurements(data, "SAT", "TEST", T0);
  for (const bool xml : {false, true}) {
    SCOPED_TRACE(xml ? "xml" : "kvn");
    const std::string text = xml ? tdm_xml(tdm) : tdm_kvn(tdm);
    const Tdm back = parse_tdm(text);
    // Fatal on a mismatch, because the loops below index back with the sizes of tdm.
    ASSERT_EQ(back.segments.size(), tdm.segments.size());
    for (std::size_t s = 0; s < tdm.segments.size(); ++s) {
      EXPECT_EQ(back.segments[s].metadata, tdm.segments[s].metadata);
      ASSERT_EQ(back.segments[s].data.size(), tdm.segments[s].data.size());
      for (std::size_t r = 0; r < tdm.segments[s].data.size(); ++r) {
        EXPECT_EQ(back.segments[s].data[r].keyword, tdm.segments[s].data[r].keyword);
        // Exact equality of long doubles, so the text has to carry enough digits to recover the
        // last bit; a shorter number format in the writers fails here.
        EXPECT_EQ(back.segments[s].data[r].value, tdm.segments[s].data[r].value);
        EXPECT_TRUE(back.segments[s].data[r].epoch == tdm.segments[s].data[r].epoch);
      }
    }
    // Writing what was read must reproduce the text character for character, which also covers the
    // header and the order of the records.
    EXPECT_EQ(xml ? tdm_xml(back) : tdm_kvn(back), text);
    // The measurements come back: ranges and rates to the bit, angles to
    // the rounding of their degrees.
    std::vector<Measurement> m = measurements_from_tdm(back, stations()), d = data;
    // Counts measurements, not records: an azimuth and elevation pair is two records in the
    // message and one measurement here.
    ASSERT_EQ(m.size(), d.size());
    // The message holds them by station.
    auto order = [](const Measurement& a, const Measurement& b) {
      // Station name first, then moment, then type, so that the simulated list and the one read
      // back, which are grouped differently, line up index by index.
      if (a.station->name() != b.station->name()) return a.station->name() < b.station->name();
      if (!(a.epoch == b.epoch)) return a.epoch.seconds_since(b.epoch) < 0.0L;
      return a.type < b.type;
    };
    std::stable_sort(m.begin(), m.end(), order);
    std::stable_sort(d.begin(), d.end(), order);
    for (std::size_t k = 0; k < m.size(); ++k) {
      ASSERT_EQ(m[k].type, d[k].type);
      for (std::size_t c = 0; c < m[k].value.size(); ++c) {
        if (m[k].type == MeasurementType::AzEl) {
          // Compared in radians. Between 4 and 8 rad neighbouring doubles are about 8.9e-16 apart,
          // so the limit leaves room for a single step there.
          EXPECT_NEAR(static_cast<double>(m[k].value[c]), static_cast<double>(d[k].value[c]), 1e-15);
        } else {
          EXPECT_EQ(m[k].value[c], d[k].value[c]);
        }
      }
    }
  }
}

TEST(Tdm, ReadsAMessage) {
  const Tdm t = parse_tdm(GOOD);
  ASSERT_EQ(t.segments.size(), 1u);
  EXPECT_EQ(t.comments, std::vector<std::string>{"a test"});
  EXPECT_EQ(t.segments[0].meta("ANGLE_TYPE"), "AZEL");
  ASSERT_EQ(t.segments[0].data.size(), 4u);
  EXPECT_EQ(t.segments[0].data[1].value, -1.25L);
  EXPECT_EQ(t.segments[0].data[1].line, 16);
  const std::vector<Measurement> m = measurements_from_tdm(t, stations());
  // Four records give three measurements: ANGLE_1 and ANGLE_2 share their moment and become one
  // AzEl, which comes after the range and the range rate.
  ASSERT_EQ(m.size(), 3u);
  EXPECT_EQ(m[2].type, MeasurementType::AzEl);
  // ANGLE_1 is in degrees in the message and in radians in the measurement: 123.4 degrees is about
  // 2.1537 rad.
  EXPECT_NEAR(static_cast<double>(m[2].value[0]), 123.4 * 3.14159265358979 / 180.0, 1e-12);
}

// Each malformed message is refused naming its line and keyword.
TEST(Tdm, RefusesMalformedMessages) {
  const std::string good = GOOD;
  auto with = [&](const std::string& from, const std::string& to) {
    std::string s = good;
    const std::size_t at = s.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return s.replace(at, from.size(), to);
  };
  struct Case {
    std::string text, expected;
  };
  const Case cases[] = {
      {with("CCSDS_TDM_VERS = 2.0\n", ""), "line 1: COMMENT: the message must begin with CCSDS_TDM_VERS"},
      {with("2.0", "3.0"), "line 1: CCSDS_TDM_VERS: the version \"3.0\" is not 1.x or 2.x"},
      {with("ORIGINATOR = TEST\n", ""), "ORIGINATOR: missing from the header"},
      {with("TIME_SYSTEM = UTC", "TIME_SYSTEM = TAI"), "line 6: TIME_SYSTEM: the time system \"TAI\" is not UTC"},
      {with("PARTICIPANT_1 = VIE\n", ""), "PARTICIPANT_1: missing from the metadata"},
      {with("MODE", "MODUS"), "line 9: MODUS: is not a keyword of the metadata"},
      {with("RANGE = 2026-03-20T00:10:00 1234.5", "RANGE = 2026-03-20T00:10:00 12x"),
       "line 15: RANGE: the value \"12x\" is not a finite number"},
      {with("RANGE = 2026-03-20T00:10:00 1234.5", "RANGE = 2026-13-20T00:10:00 1"),
       "line 15: RANGE: the moment \"2026-13-20T00:10:00\""},
      {with("RANGE = 2026-03-20T00:10:00 1234.5", "RANGE = 1234.5"),
       "line 15: RANGE: the record \"1234.5\" is not \"moment value\""},
      {with("DATA_STOP\n", ""), "DATA_STOP: missing at the end of the message"},
      {with("ANGLE_TYPE = AZEL", "ANGLE_1 = 2026-03-20T00:10:00 1"), "line 11: ANGLE_1: a data keyword in the metadata"},
      {with("META_STOP", "oops"), "line 13: the line \"oops\" is not KEYWORD = value"},
      {"<tdm version=\"2.0\"><header><CREATION_DATE>2026-03-20</CREATION_DATE><ORIGINATOR>X</ORIGINATOR></header>"
       "<body><segment><metadata><TIME_SYSTEM>UTC</TIME_SYSTEM><PARTICIPANT_1>VIE</PARTICIPANT_1></metadata>"
       "<data><observation><EPOCH>2026-03-20T00:00:00</EPOCH><RANGE>1</RANGE></observation></dat></segment></body>"
       "</tdm>",
       "line 1: dat: the end tag does not close <data>"},
      {"<tdm version=\"2.0\">\n<header>\n<CREATION_DATE>2026-03-20</CREATION_DATE>\n<ORIGINATOR>X</ORIGINATOR>\n"
       "</header>\n<body/>\n</tdm>",
       "no segment"},
      {"<tdm version=\"2.0\"><header><CREATION_DATE>2026-03-20</CREATION_DATE><ORIGINATOR>X</ORIGINATOR></header>"
       "<body><segment><metadata><TIME_SYSTEM>UTC</TIME_SYSTEM><PARTICIPANT_1>VIE</PARTICIPANT_1></metadata>"
       "<data><observation><EPOCH>2026-03-20T00:00:00</EPOCH><RANGE>nan</RANGE></observation></data></segment>"
       "</body></tdm>",
       "RANGE: the value \"nan\" is not a finite number"},
      {std::string("CCSDS_TDM_VERS = 2.0\n\xff\n"), "line 2: the text is not UTF-8"},
  };
  for (const Case& c : cases) {
    const std::string what = MESSAGEOF([&] { parse_tdm(c.text); });
    EXPECT_NE(what.find(c.expected), std::string::npos) << what;
    // rfind with position 0 can match only at the start, so this checks the prefix of the message.
    EXPECT_EQ(what.rfind("parse_tdm: ", 0), 0u) << what;
  }
  // The conversion's refusals.
  EXPECT_NE(MESSAGEOF([&] { measurements_from_tdm(parse_tdm(with("= VIE", "= GRZ")), stations()); })
                .find("no station is named \"GRZ\""),
            std::string::npos);
  // The text still parses without ANGLE_2; the refusal comes from the conversion, which finds
  // ANGLE_1 at 00:10:00 without its partner.
  EXPECT_NE(MESSAGEOF([&] {
              measurements_from_tdm(parse_tdm(with("ANGLE_2 = 2026-03-20T00:10:00 23.4\n", "")), stations());
            }).find("has no ANGLE_2"),
            std::string::npos);
  // "= km" occurs once in GOOD, in RANGE_UNITS, so this edit touches nothing else.
  EXPECT_NE(MESSAGEOF([&] { measurements_from_tdm(parse_tdm(with("= km", "= RU")), stations()); })
                .find("RANGE_UNITS = \"RU\" is not km"),
            std::string::npos);
}
