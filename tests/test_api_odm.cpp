// The orbit data messages (OEM, OPM): the examples read, the round trips of
// both forms to the bit, the faults named by line and keyword, the
// ephemeris as an interpolated trajectory (against the propagator, and as
// the passes take it), the time systems, and the covariances of the
// conjunction messages turned into the fixed system.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <satastro/cdm.h>
#include <satastro/covariance.h>
#include <satastro/elements.h>
#include <satastro/error.h>
#include <satastro/oem.h>
#include <satastro/opm.h>
#include <satastro/passes.h>
#include <satastro/propagator.h>
#include <satastro/uncontyp.h>

#include "test_errors.h"

using namespace satastro;

// The encounter plane of a message's objects as the probability computes
// it (in test_api_odm_plane.cpp, apart, as its header has its own names
// of the covariance's axes): the combined position covariance in the plane
// (xi, zeta), m^2, and the plane's axes in the fixed system.
struct PlaneOfCdm {
  // Index 0 is xi and index 1 is zeta. CdmCovariancesInTheFixedSystem relies on this when it
  // compares cov[a][b] with the product along axes a and b.
  long double cov[2][2];
  Vec3 xi, zeta;
};
PlaneOfCdm plane_of_cdm(const Cdm& cdm);

namespace {

// The source directory macro must expand to something a std::string can be built from. Both paths
// are fixed when the tests are built, so the data is found whatever the working directory.
const std::string ODM = std::string(SATASTRO_SOURCE_DIR) + "/tests/data/odm";
const std::string CDM = SATASTRO_CDM_DATA;

// Reads in binary mode so that line ends arrive as they are in the file. A file that cannot be
// opened gives an empty string rather than an error; the malformed-message test would then fail in
// its replaced helper, which looks for a text and does not find it.
std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Equality alone takes 0.0 and -0.0 as the same, so the sign is compared too: same_bits(0.0L,
// -0.0L) is false. A NaN differs from everything here, itself included, so a field holding one
// fails the comparison.
bool same_bits(long double a, long double b) { return a == b && std::signbit(a) == std::signbit(b); }

// The 36 terms are compared one by one, both halves of the symmetric matrix, and a failure prints
// the flat index k: 7, for instance, is row 1, column 1.
void expect_same(const OdmCovariance& a, const OdmCovariance& b) {
  EXPECT_EQ(a.comments, b.comments);
  EXPECT_EQ(a.epoch, b.epoch);
  EXPECT_EQ(a.ref_frame, b.ref_frame);
  for (int k = 0; k < 36; ++k) EXPECT_TRUE(same_bits(a.matrix[k], b.matrix[k])) << k;
}

// The sizes are asserted before the loops that index both sides, since a shorter b would be read
// past its end. A failed ASSERT leaves only this function; the calling test goes on with its next
// statement.
void expect_same(const Oem& a, const Oem& b) {
  EXPECT_EQ(a.version, b.version);
  EXPECT_EQ(a.comments, b.comments);
  EXPECT_EQ(a.creation_date, b.creation_date);
  EXPECT_EQ(a.originator, b.originator);
  EXPECT_EQ(a.message_id, b.message_id);
  ASSERT_EQ(a.segments.size(), b.segments.size());
  for (std::size_t s = 0; s < a.segments.size(); ++s) {
    const OemSegment &x = a.segments[s], &y = b.segments[s];
    EXPECT_EQ(x.metadata.comments, y.metadata.comments);
    EXPECT_EQ(x.metadata.object_name, y.metadata.object_name);
    EXPECT_EQ(x.metadata.object_id, y.metadata.object_id);
    EXPECT_EQ(x.metadata.center_name, y.metadata.center_name);
    EXPECT_EQ(x.metadata.ref_frame, y.metadata.ref_frame);
    EXPECT_EQ(x.metadata.time_system, y.metadata.time_system);
    EXPECT_EQ(x.metadata.start_time, y.metadata.start_time);
    EXPECT_EQ(x.metadata.useable_start_time, y.metadata.useable_start_time);
    EXPECT_EQ(x.metadata.useable_stop_time, y.metadata.useable_stop_time);
    EXPECT_EQ(x.metadata.stop_time, y.metadata.stop_time);
    EXPECT_EQ(x.metadata.interpolation, y.metadata.interpolation);
    EXPECT_EQ(x.metadata.interpolation_degree, y.metadata.interpolation_degree);
    EXPECT_EQ(x.comments, y.comments);
    ASSERT_EQ(x.states.size(), y.states.size());
    for (std::size_t k = 0; k < x.states.size(); ++k) {
      EXPECT_EQ(x.states[k].epoch, y.states[k].epoch);
      for (int c = 0; c < 3; ++c) {
        EXPECT_TRUE(same_bits(x.states[k].position_km[c], y.states[k].position_km[c]));
        EXPECT_TRUE(same_bits(x.states[k].velocity_kms[c], y.states[k].velocity_kms[c]));
      }
      // Presence must agree before either optional is dereferenced: after this assertion a value
      // in x implies one in y.
      ASSERT_EQ(x.states[k].acceleration_kms2.has_value(), y.states[k].acceleration_kms2.has_value());
      if (x.states[k].acceleration_kms2) {
        for (int c = 0; c < 3; ++c) EXPECT_TRUE(same_bits((*x.states[k].acceleration_kms2)[c], (*y.states[k].acceleration_kms2)[c]));
      }
    }
    ASSERT_EQ(x.covariances.size(), y.covariances.size());
    for (std::size_t k = 0; k < x.covariances.size(); ++k) expect_same(x.covariances[k], y.covariances[k]);
  }
}

// Optional blocks are handled as in the OEM comparison: presence first, by ASSERT, then the
// contents when a has them. Reals held directly go through same_bits, while optional reals are
// compared as optionals.
void expect_same(const Opm& a, const Opm& b) {
  EXPECT_EQ(a.version, b.version);
  EXPECT_EQ(a.comments, b.comments);
  EXPECT_EQ(a.creation_date, b.creation_date);
  EXPECT_EQ(a.originator, b.originator);
  EXPECT_EQ(a.metadata_comments, b.metadata_comments);
  EXPECT_EQ(a.object_name, b.object_name);
  EXPECT_EQ(a.object_id, b.object_id);
  EXPECT_EQ(a.center_name, b.center_name);
  EXPECT_EQ(a.ref_frame, b.ref_frame);
  EXPECT_EQ(a.time_system, b.time_system);
  EXPECT_EQ(a.comments_state, b.comments_state);
  EXPECT_EQ(a.epoch, b.epoch);
  for (int c = 0; c < 3; ++c) {
    EXPECT_TRUE(same_bits(a.position_km[c], b.position_km[c]));
    EXPECT_TRUE(same_bits(a.velocity_kms[c], b.velocity_kms[c]));
  }
  ASSERT_EQ(a.keplerian.has_value(), b.keplerian.has_value());
  if (a.keplerian) {
    EXPECT_TRUE(same_bits(a.keplerian->semi_major_axis_km, b.keplerian->semi_major_axis_km));
    EXPECT_TRUE(same_bits(a.keplerian->eccentricity, b.keplerian->eccentricity));
    // Comparing the optionals themselves covers the absent case: two empty ones are equal, and an
    // empty one differs from any value. This is how a round trip that turned a true anomaly into a
    // mean one would show.
    EXPECT_EQ(a.keplerian->true_anomaly_deg, b.keplerian->true_anomaly_deg);
    EXPECT_EQ(a.keplerian->mean_anomaly_deg, b.keplerian->mean_anomaly_deg);
    EXPECT_TRUE(same_bits(a.keplerian->gm_km3s2, b.keplerian->gm_km3s2));
  }
  ASSERT_EQ(a.spacecraft.has_value(), b.spacecraft.has_value());
  if (a.spacecraft) {
    EXPECT_EQ(a.spacecraft->mass_kg, b.spacecraft->mass_kg);
    EXPECT_EQ(a.spacecraft->solar_rad_coeff, b.spacecraft->solar_rad_coeff);
    EXPECT_EQ(a.spacecraft->drag_coeff, b.spacecraft->drag_coeff);
  }
  ASSERT_EQ(a.covariance.has_value(), b.covariance.has_value());
  if (a.covariance) {
    expect_same(*a.covariance, *b.covariance);
  }
  ASSERT_EQ(a.maneuvers.size(), b.maneuvers.size());
  for (std::size_t k = 0; k < a.maneuvers.size(); ++k) {
    EXPECT_EQ(a.maneuvers[k].comments, b.maneuvers[k].comments);
    EXPECT_EQ(a.maneuvers[k].epoch_ignition, b.maneuvers[k].epoch_ignition);
    EXPECT_TRUE(same_bits(a.maneuvers[k].duration_s, b.maneuvers[k].duration_s));
    EXPECT_TRUE(same_bits(a.maneuvers[k].delta_mass_kg, b.maneuvers[k].delta_mass_kg));
    EXPECT_EQ(a.maneuvers[k].ref_frame, b.maneuvers[k].ref_frame);
    for (int c = 0; c < 3; ++c) EXPECT_TRUE(same_bits(a.maneuvers[k].dv_kms[c], b.maneuvers[k].dv_kms[c]));
  }
  ASSERT_EQ(a.user_defined.size(), b.user_defined.size());
  for (std::size_t k = 0; k < a.user_defined.size(); ++k) {
    EXPECT_EQ(a.user_defined[k].keyword, b.user_defined[k].keyword);
    EXPECT_EQ(a.user_defined[k].value, b.user_defined[k].value);
  }
}

// The expected messages below spell out moments counted from this one, such as 2026-03-20T00:01:00
// for the second state at 60 s, so moving it means rewriting those texts.
const Time T0 = Time::parse("2026-03-20T00:00:00Z");

// An Earth orbit's ephemeris: states every step_s seconds by the propagator
// (central field), as one OEM segment.
Oem leo_oem(long double step_s, int count, const std::string& interpolation, int degree) {
  // InterpolatesAsStated and PassesTakeIt repeat these elements to compute their reference from
  // the same orbit. A change here has to be made there too, or the comparisons are between two
  // different orbits.
  const State start = from_elements(T0, GEOR0 + 500.0L, 0.01L, 51.6L, 40.0L, 250.0L, 10.0L);
  std::vector<Time> at;
  // Each moment is taken from T0 directly, not from the one before, so rounding does not build up.
  // With step_s = 60 and count = 60 the last is at 59 * 60 = 3540 s. A count of at least 1 is
  // needed, as front() and back() are read below.
  for (int k = 0; k < count; ++k) at.push_back(T0.plus_seconds(step_s * k));
  Propagator p(ForceModel::central(), 10.0L);
  const std::vector<State> states = p.ephemeris(start, at);
  Oem oem;
  // Three decimals here, against the default for the other epochs, which the START_TIME text in
  // the malformed cases shows to be nine.
  oem.creation_date = odm_epoch(T0, 3);
  oem.originator = "TEST";
  OemSegment s;
  s.metadata.object_name = "LEO";
  s.metadata.object_id = "2026-001A";
  s.metadata.start_time = odm_epoch(at.front());
  s.metadata.stop_time = odm_epoch(at.back());
  s.metadata.interpolation = interpolation;
  s.metadata.interpolation_degree = degree;
  // The states carry no acceleration, so their lines hold an epoch and six numbers; a test that
  // wants the form with nine adds it itself.
  for (const State& st : states) s.states.push_back({odm_epoch(st.epoch), st.position, st.velocity, std::nullopt});
  oem.segments.push_back(s);
  return oem;
}

}  // namespace

// The examples after the standard's: what is read of them.
TEST(Oem, ReadsTheExamples) {
  const Oem kvn = read_oem_file(ODM + "/mgs.oem");
  ASSERT_EQ(kvn.segments.size(), 2U);
  EXPECT_EQ(kvn.version, "2.0");
  EXPECT_EQ(kvn.comments.size(), 2U);
  const OemSegment& s0 = kvn.segments[0];
  EXPECT_EQ(s0.metadata.object_name, "MARS GLOBAL SURVEYOR");
  EXPECT_EQ(s0.metadata.center_name, "MARS BARYCENTER");
  EXPECT_EQ(s0.metadata.interpolation, "HERMITE");
  EXPECT_EQ(s0.metadata.interpolation_degree, 7);
  EXPECT_EQ(s0.metadata.useable_start_time, "1996-12-18T12:10:00.331");
  ASSERT_EQ(s0.states.size(), 4U);
  EXPECT_EQ(s0.comments.size(), 2U);
  EXPECT_EQ(s0.states[0].epoch, "1996-12-18T12:00:00.331");
  // Exact comparison of reals is intended: the reader has to round the decimal text to the same
  // 80-bit value as the compiler does for the literal.
  EXPECT_EQ(s0.states[0].position_km[0], 2789.619L);
  EXPECT_EQ(s0.states[0].velocity_kms[2], -1.04195L);
  const OemSegment& s1 = kvn.segments[1];
  ASSERT_EQ(s1.covariances.size(), 2U);
  EXPECT_EQ(s1.covariances[0].epoch, "1996-12-28T21:29:07.267");
  // The matrix is stored whole, by rows, as row * 6 + column. The text gives only the lower
  // triangle, so the reader has to fill index 1 from the number it puts at index 6.
  EXPECT_EQ(s1.covariances[0].matrix[0], 3.3313494e-04L);
  EXPECT_EQ(s1.covariances[0].matrix[1 * 6 + 0], 4.6189273e-04L);  // CY_X, both halves
  EXPECT_EQ(s1.covariances[0].matrix[0 * 6 + 1], 4.6189273e-04L);
  EXPECT_EQ(s1.covariances[0].matrix[5 * 6 + 5], 6.2244443e-10L);
  EXPECT_EQ(s1.states[1].position_km[1], -878.141L);

  // The XML example holds the first segment of the KVN one.
  const Oem xml = read_oem_file(ODM + "/mgs.xml");
  ASSERT_EQ(xml.segments.size(), 1U);
  // The KVN message is cut down to what the XML one holds. The header comments are the one field
  // taken over from the XML side, so they are not tested here; the other fields compared by
  // expect_same must agree between the two files.
  Oem first = kvn;
  first.segments.resize(1);
  first.comments = xml.comments;
  expect_same(first, xml);

  // The trajectory takes Earth orbits only.
  EXPECT_EQ(MESSAGEOF<error>([&] { OemTrajectory t(kvn); }),
            "OemTrajectory: segment 1: CENTER_NAME \"MARS BARYCENTER\" is not EARTH");
}

// The values are checked against the file's text. Each optional block is asserted to be present
// before it is dereferenced, so a reader that dropped one ends the test with a failure and not
// with an undefined access.
TEST(Opm, ReadsTheExample) {
  const Opm o = read_opm_file(ODM + "/eutelsat.opm");
  EXPECT_EQ(o.object_name, "EUTELSAT W4");
  EXPECT_EQ(o.comments_state, std::vector<std::string>{"State Vector"});
  EXPECT_EQ(o.position_km[1], -40218.5751L);
  ASSERT_TRUE(o.keplerian);
  EXPECT_EQ(o.keplerian->true_anomaly_deg, 41.922339L);
  // The file gives a true anomaly, and the reader must leave the other empty rather than compute
  // it, or writing the message again would give both keywords, which the parser refuses.
  EXPECT_FALSE(o.keplerian->mean_anomaly_deg);
  EXPECT_EQ(o.keplerian->gm_km3s2, 398600.4415L);
  ASSERT_TRUE(o.spacecraft);
  EXPECT_EQ(o.spacecraft->mass_kg, 1913.0L);
  EXPECT_EQ(o.spacecraft->drag_coeff, 2.3L);
  ASSERT_TRUE(o.covariance);
  EXPECT_EQ(o.covariance->ref_frame, "RTN");
  EXPECT_EQ(o.covariance->matrix[35], 6.224444338635500e-10L);
  ASSERT_EQ(o.maneuvers.size(), 2U);
  EXPECT_EQ(o.maneuvers[0].comments.size(), 3U);
  EXPECT_EQ(o.maneuvers[0].duration_s, 132.6L);
  EXPECT_EQ(o.maneuvers[1].ref_frame, "RTN");
  EXPECT_EQ(o.maneuvers[1].dv_kms[1], -0.001873L);
  ASSERT_EQ(o.user_defined.size(), 1U);
  EXPECT_EQ(o.user_defined[0].keyword, "USER_DEFINED_EARTH_MODEL");
  EXPECT_EQ(o.user_defined[0].value, "WGS-84");
  const State s = o.state();
  EXPECT_EQ(s.epoch, Time::parse("2006-06-03T00:00:00"));
  // Its covariance in RTN, and in the fixed system and back, to rounding.
  const Covariance rtn = odm_covariance(*o.covariance, s, o.ref_frame);
  // From the inside out: the covariance in the fixed system is written as a block, read again
  // under EME2000, turned back to RTN and written once more. The block's writer and reader are
  // thus tested along with the two rotations.
  const OdmCovariance back = odm_covariance_block(odm_covariance(odm_covariance_block(rtn.to(CovarianceFrame::Fixed)), s, "EME2000").to(CovarianceFrame::RTN));
  EXPECT_EQ(back.ref_frame, "RTN");
  // The allowance is 1e-15 * 7e-4 = 7e-19 for each term. It follows the size of the larger
  // entries, such as CY_Y = 6.78e-4, because a rotation mixes the terms and leaves the small ones
  // with the rounding of the large.
  for (int k = 0; k < 36; ++k)
    EXPECT_NEAR(static_cast<double>(back.matrix[k]), static_cast<double>(o.covariance->matrix[k]), 1e-15 * 7e-4) << k;
}

// Every field written reads back the same, each real to its 80 bits: the
// examples, and an ephemeris of reals that need all 21 digits.
TEST(Odm, RoundTripsKeepEveryBit) {
  // Each file is written in both forms, whichever it came in. No format is passed to parse_oem, so
  // it also has to tell KVN from XML by the text.
  for (const char* f : {"/mgs.oem", "/mgs.xml"}) {
    const Oem o = read_oem_file(ODM + f);
    expect_same(o, parse_oem(oem_kvn(o)));
    expect_same(o, parse_oem(oem_xml(o)));
  }
  Oem o = leo_oem(60.0L, 5, "LAGRANGE", 3);
  // Only one state gets an acceleration, so lines of nine and of six numbers stand in the same
  // segment. The second component is one step of the 80-bit format away from 1e-3, which a writer
  // with too few digits would round back to it.
  o.segments[0].states[1].acceleration_kms2 = Vec3{1.0L / 3.0L, -std::nextafter(1.0e-3L, 1.0L), 0.0L};
  // A negative zero tests the writer's sign: same_bits would reject a plain 0 read back in its
  // place.
  o.segments[0].states[2].position_km[0] = -0.0L;
  OdmCovariance c;
  c.epoch = o.segments[0].states[0].epoch;
  // The terms off the diagonal depend on i + j alone, for example 1e-7 / 4 at both (0,1) and
  // (1,0). The matrix has to be symmetric, since only half of it is written and the other half is
  // mirrored on reading.
  for (int i = 0; i < 6; ++i)
    for (int j = 0; j < 6; ++j) c.matrix[i * 6 + j] = i == j ? 2.0L / 7.0L : 1.0e-7L / static_cast<long double>(i + j + 3);
  o.segments[0].covariances.push_back(c);
  // A second, identical segment checks that states and covariances are assigned to their own
  // segment when a message holds more than one.
  o.segments.push_back(o.segments[0]);
  expect_same(o, parse_oem(oem_kvn(o)));
  expect_same(o, parse_oem(oem_xml(o), OdmFormat::Xml));
  const std::string kvn = oem_kvn(o);
  EXPECT_NE(kvn.find(" 0.33333333333333333334 "), std::string::npos);  // 1/3 to the 20 digits that tell it

  const Opm p = read_opm_file(ODM + "/eutelsat.opm");
  expect_same(p, parse_opm(opm_kvn(p)));
  expect_same(p, parse_opm(opm_xml(p)));
  // A variant for the optional parts: the other anomaly, a spacecraft block without its mass, and
  // neither covariance nor manoeuvres. What is absent must come back absent, not as zero.
  Opm q = p;
  q.keplerian->true_anomaly_deg.reset();
  q.keplerian->mean_anomaly_deg = 1.0L / 7.0L;
  q.spacecraft->mass_kg.reset();
  q.covariance.reset();
  q.maneuvers.clear();
  expect_same(q, parse_opm(opm_xml(q)));
  expect_same(q, parse_opm(opm_kvn(q), OdmFormat::Kvn));

  // What cannot be written is refused by name.
  Oem bad = o;
  bad.segments[0].states[0].velocity_kms[1] = NAN;
  EXPECT_EQ(MESSAGEOF<error>([&] { oem_kvn(bad); }), "oem_kvn: Y_DOT is not finite");
  // The copy is taken afresh so that the message holds one fault only; with the NaN still in it,
  // either fault could be the one reported.
  bad = o;
  bad.segments[0].metadata.object_name = "A\nB";
  EXPECT_EQ(MESSAGEOF<error>([&] { oem_kvn(bad); }), "oem_kvn: OBJECT_NAME: \"A?B\" holds a line break");
  EXPECT_EQ(MESSAGEOF<error>([&] { oem_xml(Oem{}); }), "oem_xml: a message without a segment");
}

// Malformed messages: the first fault, its line and keyword.
TEST(Odm, MalformedMessagesNameTheLineAndKeyword) {
  const std::string oem = oem_kvn(leo_oem(60.0L, 3, "HERMITE", 5));
  // The OPM cases count lines in this file as it is on disk, so adding or removing a line there
  // changes the numbers expected below.
  const std::string opm = slurp(ODM + "/eutelsat.opm");
  // Replaces the first occurrence only. If the text is not found the test fails and the message
  // goes on unchanged, which keeps a case from passing without its fault ever having been put in.
  const auto replaced = [](const std::string& text, const std::string& from, const std::string& to) {
    std::string t = text;
    const std::size_t at = t.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? t : t.replace(at, from.size(), to);
  };
  // The data line of the second state, without its line break. The search cannot stop earlier,
  // because the header and metadata hold only the moments 00:00:00 and 00:02:00.
  const std::string line1 = oem.substr(oem.find("2026-03-20T00:01:00"), oem.find('\n', oem.find("2026-03-20T00:01:00")) - oem.find("2026-03-20T00:01:00"));
  struct Case {
    std::string text, message;
  } oems[] = {
      {replaced(oem, "OBJECT_ID = 2026-001A\n", ""), "parse_oem: line 14: OBJECT_ID: missing (a required keyword of metadata)"},
      {replaced(oem, "OBJECT_ID = 2026-001A", "OBJECT_ID = 2026-001A\nOBJECT_ID = X"),
       "parse_oem: line 8: OBJECT_ID: given twice (first on line 7)"},
      {replaced(oem, "INTERPOLATION_DEGREE = 5", "INTERPOLATION_DEGREE = 0"),
       "parse_oem: line 14: INTERPOLATION_DEGREE: \"0\" is not a whole number >= 1"},
      {replaced(oem, "INTERPOLATION = HERMITE", "INTERPOLATION = HERMITE\nCOLOUR = RED"),
       "parse_oem: line 14: COLOUR: not a keyword of metadata"},
      {replaced(oem, "CCSDS_OEM_VERS = 3.0", "CCSDS_OEM_VERS = 4.0"),
       "parse_oem: line 1: CCSDS_OEM_VERS: \"4.0\" is not a version 1.x, 2.x or 3.x"},
      {replaced(oem, "START_TIME = 2026-03-20T00:00:00.000000000", "START_TIME = 2026-02-30T00:00:00"),
       "parse_oem: line 11: START_TIME: \"2026-02-30T00:00:00\" is not a moment YYYY-MM-DDThh:mm:ss[.f] or YYYY-DDDThh:mm:ss[.f]"},
      {replaced(oem, "STOP_TIME = 2026-03-20T00:02:00.000000000", "STOP_TIME = 2026-03-20T00:01:30"),
       "parse_oem: line 19: EPOCH: \"2026-03-20T00:02:00.000000000\" is outside START_TIME to STOP_TIME"},
      {replaced(oem, line1, "2026-03-20T00:01:00 1 2 3 4 5"),
       "parse_oem: line 18: an ephemeris line holds an epoch and 6 or 9 numbers, not 5"},
      {replaced(oem, line1, "2026-03-20T00:01:00 1 2 3x 4 5 6"), "parse_oem: line 18: Z: \"3x\" is not a number"},
      {replaced(oem, line1, "2026-03-20T00:00:00 1 2 3 4 5 6"),
       "parse_oem: line 18: EPOCH: \"2026-03-20T00:00:00\" is not after the epoch of line 17"},
      {replaced(oem, "META_STOP\n", ""), "parse_oem: line 16: a data line \"2026-03-20T00:00:00.000000000 1791.63757...\" within the metadata"},
      {replaced(oem, "META_STOP", "META_STOP\nEPOCH = 2026-03-20T00:00:00"),
       "parse_oem: line 16: EPOCH: not a keyword of an ephemeris (a data line, COMMENT, COVARIANCE_START or META_START)"},
      {oem + "COVARIANCE_START\nEPOCH = 2026-03-20T00:00:00\n1\n2 3\n4 5\n",
       "parse_oem: line 24: row 3 of the covariance holds 3 numbers, not 2"},
      {oem + "COVARIANCE_START\nEPOCH = 2026-03-20T00:00:00\n-1\n2 3\n4 5 6\n1 2 3 4\n1 2 3 4 5\n1 2 3 4 5 6\nCOVARIANCE_STOP\n",
       "parse_oem: line 22: CX_X: a variance below 0"},
      {oem + "COVARIANCE_START\nEPOCH = 2026-03-20T00:00:00\n1\n2 3\n4 5 6\n1 2 3 4\nCOVARIANCE_STOP\n",
       "parse_oem: line 25: CY_DOT_X: missing (a required keyword of covarianceMatrix)"},
      {oem + "COVARIANCE_START\n1\n", "parse_oem: line 21: a covariance block begins with EPOCH"},
      {oem + "COVARIANCE_START\nEPOCH = 2026-03-20T00:00:00\n", "parse_oem: line 21: COVARIANCE_STOP: missing at the end of the text"},
      {"", "parse_oem: line 1: CCSDS_OEM_VERS: missing (no OEM in the text)"},
      {"CCSDS_OEM_VERS = 3.0\nCREATION_DATE = 2026-01-01T00:00:00\nORIGINATOR = X\n",
       "parse_oem: line 3: META_START: missing (a message without a segment)"},
      {"<oem version=\"3.0\"><header><CREATION_DATE>2021</header></oem>",
       "parse_oem: line 1: header: the end tag </header> closes <CREATION_DATE>"},
      {"<opm version=\"3.0\"/>", "parse_oem: line 1: the message's element is <opm>, not <oem>"},
      {replaced(oem_xml(leo_oem(60.0L, 3, "", 0)), "<X units=\"km\">", "<X units=\"m\">"),
       "parse_oem: line 21: X: the units \"m\" are not km"},
  };
  // The whole message is compared, so a change of wording in the parser has to be repeated here.
  for (const Case& c : oems) EXPECT_EQ(MESSAGEOF<error>([&] { parse_oem(c.text); }), c.message);

  const Case opms[] = {
      {replaced(opm, "Z_DOT = -0.00101495 [km/s]\n", ""), "parse_opm: line 19: Z_DOT: missing (a required keyword of stateVector)"},
      {replaced(opm, "X_DOT = 3.11548208 [km/s]", "X_DOT = 3.11548208 [m/s]"), "parse_opm: line 18: X_DOT: the units \"m/s\" are not km/s"},
      {replaced(opm, "TRUE_ANOMALY = 41.922339 [deg]", "TRUE_ANOMALY = 41.9 [deg]\nMEAN_ANOMALY = 40 [deg]"),
       "parse_opm: line 30: MEAN_ANOMALY: give one of TRUE_ANOMALY and MEAN_ANOMALY"},
      {replaced(opm, "MASS = 1913.000 [kg]", "MASS = 1913.000 [kg]\nGM = 1 [km**3/s**2]"),
       "parse_opm: line 33: GM: a keyword of the keplerianElements block after the spacecraftParameters block"},
      {replaced(opm, "MAN_EPOCH_IGNITION = 2000-06-03T09:00:34.1\n", ""),
       "parse_opm: line 64: MAN_DURATION: a manoeuvre begins with MAN_EPOCH_IGNITION"},
      {replaced(opm, "MAN_DELTA_MASS = -1.469 [kg]", "MAN_DELTA_MASS = 1.469 [kg]"),
       "parse_opm: line 76: MAN_DELTA_MASS: above 0 (a manoeuvre spends mass)"},
      {replaced(opm, "OBJECT_ID = 2000-028A", "OBJECT_ID 2000-028A"), "parse_opm: line 8: \"OBJECT_ID 2000-028A\" is not KEYWORD = value"},
      {replaced(opm, "CY_Y = 6.782421679971363e-04 [km**2]\n", ""),
       "parse_opm: line 58: CY_Y: missing (a required keyword of covarianceMatrix)"},
      {replaced(opm, "DRAG_COEFF", "DRAG_COEFFICIENT"), "parse_opm: line 36: DRAG_COEFFICIENT: not a keyword of an OPM"},
  };
  for (const Case& c : opms) EXPECT_EQ(MESSAGEOF<error>([&] { parse_opm(c.text); }), c.message);
}

// The trajectory of an ephemeris: Lagrange and Hermite of their degrees
// against the propagator between the states (a LEO ephemeris every 60 s),
// exact at the states, within its segments only.
TEST(OemTrajectory, InterpolatesAsStated) {
  const State start = from_elements(T0, GEOR0 + 500.0L, 0.01L, 51.6L, 40.0L, 250.0L, 10.0L);
  std::vector<Time> mid;
  // The moments run from 627.5 s to 2967.5 s in a table from 0 to 3540 s. This leaves more than
  // nine states on either side, so the errors measured are those of the interior and not of the
  // less accurate ends. The 27.5 s puts each moment close to the middle between two states.
  for (int k = 10; k < 50; ++k) mid.push_back(T0.plus_seconds(60.0L * k + 27.5L));
  Propagator p(ForceModel::central(), 10.0L);
  const std::vector<State> truth = p.ephemeris(start, mid);
  // A polynomial of degree n needs n + 1 conditions. Lagrange takes one from each state, so degree
  // 7 uses 8 states; Hermite takes position and velocity, so degree 7 uses 4 and degree 3 uses 2.
  // The limits lie above the measured errors, by about 20 times for Lagrange (1e-7 against 4.7e-9
  // km) but only 1.5 times for the chords.
  struct Case {
    const char* method;
    int degree;
    long double position_km, velocity_kms;  // the largest errors allowed
  } cases[] = {
      {"LAGRANGE", 7, 1e-7L, 1e-10L},  // measured 4.7e-9 km, 7.9e-12 km/s
      {"HERMITE", 7, 1e-8L, 5e-10L},   // 4 states: 5.6e-10 km, 1.5e-10 km/s
      {"HERMITE", 3, 1e-3L, 1e-5L},    // 2 states: 3.0e-4 km, 3.4e-6 km/s
      {"LINEAR", 0, 5.0L, 5e-3L},      // chords: 3.3 km, 3.5e-3 km/s
      {"", 0, 1e-7L, 1e-10L},  // none given: Lagrange of degree 7
  };
  for (const Case& c : cases) {
    const OemTrajectory t(leo_oem(60.0L, 60, c.method, c.degree));
    // The largest error of any single component over the 40 moments, not the length of the error
    // vector.
    long double dr = 0.0L, dv = 0.0L;
    for (const State& s : truth) {
      const State i = t(s.epoch);
      for (int k = 0; k < 3; ++k) {
        dr = std::max(dr, std::fabs(i.position[k] - s.position[k]));
        dv = std::max(dv, std::fabs(i.velocity[k] - s.velocity[k]));
      }
    }
    EXPECT_LT(dr, c.position_km) << c.method << " " << c.degree;
    EXPECT_LT(dv, c.velocity_kms) << c.method << " " << c.degree;
  }
  Oem two = leo_oem(60.0L, 10, "LAGRANGE", 5);
  const OemTrajectory t(two);
  // State 4 is at 240 s. At the moment of a state the trajectory has to return its numbers
  // unchanged, so the comparison below has no tolerance.
  const OemState& given = two.segments[0].states[4];
  const State at = t(odm_time(given.epoch));
  EXPECT_EQ(at.position, given.position_km);
  EXPECT_EQ(at.velocity, given.velocity_kms);
  EXPECT_EQ(t.start(), T0);
  EXPECT_EQ(t.end(), T0.plus_seconds(540.0L));
  EXPECT_EQ(MESSAGEOF<error>([&] { t(T0.plus_seconds(-1.0L)); }),
            "OemTrajectory: 2026-03-19T23:59:59.000000000Z is outside the segments of the message "
            "(2026-03-20T00:00:00.000000000Z to 2026-03-20T00:09:00.000000000Z)");
  // Two segments: each moment from its own, the later at a shared end.
  Oem split = leo_oem(60.0L, 10, "LAGRANGE", 5);
  // The copy has to be made before the first segment is cut. Afterwards the first holds states 0
  // to 4 (0 to 240 s) and the second 4 to 9 (240 to 540 s), sharing the state at 240 s. Their
  // metadata still name the same full span, so only the states tell them apart in time.
  OemSegment second = split.segments[0];
  split.segments[0].states.resize(5);
  second.states.erase(second.states.begin(), second.states.begin() + 4);
  // Shifting x by 1 km marks the second segment: the position returned shows which segment
  // answered.
  for (OemState& s : second.states) s.position_km[0] += 1.0L;
  split.segments.push_back(second);
  const OemTrajectory ts(split);
  EXPECT_EQ(ts(T0.plus_seconds(120.0L)).position[0], split.segments[0].states[2].position_km[0]);
  EXPECT_EQ(ts(T0.plus_seconds(240.0L)).position[0], second.states[0].position_km[0]);
  // Adding a constant to each state adds the same constant to the interpolated value, so the
  // difference is the 1 km of the shift. The 1e-4 km allows for the unsplit trajectory using
  // states before 240 s, which the second segment does not have.
  EXPECT_NEAR(static_cast<double>(ts(T0.plus_seconds(270.0L)).position[0] - t(T0.plus_seconds(270.0L)).position[0]), 1.0, 1e-4);

  Oem bad = two;
  bad.segments[0].metadata.ref_frame = "GCRF";
  EXPECT_EQ(MESSAGEOF<error>([&] { OemTrajectory x(bad); }),
            "OemTrajectory: segment 1: REF_FRAME \"GCRF\" is not EME2000 (the fixed system of J2000.0)");
  // Starts from the good message again, so that the reference frame of the case before is not what
  // gets refused.
  bad = two;
  bad.segments[0].metadata.interpolation = "SPLINE";
  EXPECT_EQ(MESSAGEOF<error>([&] { OemTrajectory x(bad); }),
            "OemTrajectory: segment 1: INTERPOLATION \"SPLINE\" is not LAGRANGE, HERMITE or LINEAR");
}

// The passes of an ephemeris read back are those of the propagator's
// trajectory: the trajectory is taken as the passes take any.
TEST(OemTrajectory, PassesTakeIt) {
  const State start = from_elements(T0, GEOR0 + 500.0L, 0.01L, 51.6L, 40.0L, 250.0L, 10.0L);
  // 2881 states at 30 s put the last one at 2880 * 30 = 86400 s, which is the end of the search.
  // Without the + 1 the ephemeris would end at 86370 s, and a moment outside the segments throws.
  const Oem oem = leo_oem(30.0L, 2 * 24 * 60 + 1, "HERMITE", 7);  // a day
  // The message goes through its text first, so the passes are computed from what a reader of the
  // file would get.
  const OemTrajectory trajectory(parse_oem(oem_kvn(oem)));
  const Station station(Geodetic{48.0L * GRARAD, 11.0L * GRARAD, 0.5L});
  const Time until = T0.plus_seconds(86400.0L);
  // The same force model and step as in leo_oem, so that differences in the passes come from the
  // interpolation and not from the dynamics.
  Propagator p(ForceModel::central(), 10.0L);
  const std::vector<Pass> from_oem = passes(trajectory, station, T0, until);
  // This overload takes a list of stations and returns one list of passes for each, so front() is
  // that of the single station.
  const std::vector<Pass> from_propagator = passes(p, start, std::vector<Station>{station}, until).front();
  // Equal counts allow the loop to pair passes by index, and the minimum of three keeps the test
  // from succeeding on two empty lists.
  ASSERT_EQ(from_oem.size(), from_propagator.size());
  ASSERT_GE(from_oem.size(), 3U);
  for (std::size_t k = 0; k < from_oem.size(); ++k) {
    EXPECT_NEAR(static_cast<double>(from_oem[k].rise.time.seconds_since(from_propagator[k].rise.time)), 0.0, 1e-4);
    EXPECT_NEAR(static_cast<double>(from_oem[k].set.time.seconds_since(from_propagator[k].set.time)), 0.0, 1e-4);
  }
}

// The time systems of an epoch's text.
TEST(Odm, TimeSystems) {
  const Time utc = odm_time("2020-01-01T00:00:00", "UTC");
  // after_utc_s is how far the moment read should lie from 2020-01-01T00:00:00 UTC. TAI was then
  // 37 s ahead of UTC, TT 37 + 32.184 = 69.184 s and GPS 18 s, so those texts name the same
  // instant. The TDB text shows midnight on a clock that is ahead, and so lies 69.184 s earlier.
  struct Case {
    const char *text, *system;
    long double after_utc_s;
  } cases[] = {
      {"2020-01-01T00:01:09.184", "TT", 0.0L},  // TT - UTC = 69.184 s
      {"2020-01-01T00:00:37", "tai", 0.0L},
      {"2020-01-01T00:00:18", "GPS", 0.0L},
      {"2020-001T00:00:00Z", "UTC", 0.0L},
      {"2020-01-01T00:00:00", "TDB", -69.184L},  // within 2 ms of TT
  };
  // TDB gets the wider tolerance of 2 ms because its expected value is that of TT, from which it
  // departs periodically by less than that. The lower-case tai shows that the system's name is
  // matched without regard to case.
  for (const Case& c : cases)
    EXPECT_NEAR(static_cast<double>(odm_time(c.text, c.system).seconds_since(utc) - c.after_utc_s), 0.0,
                std::string(c.system) == "TDB" ? 2e-3 : 1e-6)
        << c.text << " " << c.system;
  EXPECT_EQ(MESSAGEOF<error>([] { odm_time("2020-01-01T00:00:00", "MET"); }),
            "odm_time: the time system \"MET\" is not UTC, TT, TAI, GPS or TDB");
  EXPECT_EQ(MESSAGEOF<error>([] { odm_time("20200101", "UTC"); }),
            "odm_time: \"20200101\" is not a moment YYYY-MM-DDThh:mm:ss[.f] or YYYY-DDDThh:mm:ss[.f]");
}

// The conjunction messages' RTN covariances turned into the fixed system
// by Covariance: the sum of both objects' position blocks, projected on
// the encounter plane, is the plane covariance of the probability (each
// term within 1e-12 of the plane's largest), for each of the 53 messages.
TEST(Odm, CdmCovariancesInTheFixedSystem) {
  // Counts the messages compared. Without it, a directory with no matching file would let the test
  // pass with nothing checked.
  int read = 0;
  for (const auto& entry : std::filesystem::directory_iterator(CDM)) {
    const std::string name = entry.path().filename().string();
    if (entry.path().extension() != ".cdm" || name.find("NonPD") != std::string::npos) continue;
    const Cdm cdm = read_cdm_file(CDM + "/" + name);
    const PlaneOfCdm plane = plane_of_cdm(cdm);
    long double combined[3][3] = {};
    for (const CdmObject& o : cdm.objects) {
      // The RTN axes come from each object's own position and velocity, so the two covariances are
      // in different axes as given. Each has to be turned with its own state before they can be
      // added.
      const State s{cdm.tca_time(), o.position_km, o.velocity_kms};
      // The message's covariance is in metres and the state in kilometres, so the squared terms
      // are scaled by 1e-6. The position block is scaled back by 1e6 when it is summed, as the
      // plane's covariance is in m^2.
      std::vector<long double> m(36);
      for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 6; ++j) m[i * 6 + j] = o.covariance[i][j] * 1e-6L;  // m to km
      const Covariance fixed = Covariance(s, CovarianceFrame::RTN, m).to(CovarianceFrame::Fixed);
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) combined[i][j] += fixed(i, j) * 1e6L;
    }
    const Vec3* axes[2] = {&plane.xi, &plane.zeta};
    // The larger of the two variances bounds the covariance term as well, so dividing by it gives
    // one relative measure for the four terms. Dividing each by itself would fail where the term
    // between xi and zeta is close to zero.
    const long double scale = std::max(plane.cov[0][0], plane.cov[1][1]);
    for (int a = 0; a < 2; ++a)
      for (int b = 0; b < 2; ++b) {
        // The projection a^T C b, with a and b the axes xi or zeta as vectors in the fixed system.
        // Equal axes give a variance in the plane, different ones the covariance between them.
        long double v = 0.0L;
        for (int i = 0; i < 3; ++i)
          for (int j = 0; j < 3; ++j) v += (*axes[a])[i] * combined[i][j] * (*axes[b])[j];
        EXPECT_NEAR(static_cast<double>(v / scale), static_cast<double>(plane.cov[a][b] / scale), 1e-12) << name;
      }
    ++read;
  }
  EXPECT_EQ(read, 53);  // every message of the directory but the one whose covariance is not one
}
