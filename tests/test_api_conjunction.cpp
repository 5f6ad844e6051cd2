// The probability of collision and the conjunction data messages: the 2D
// probabilities published for 53 real messages, the methods against closed
// forms and each other, the repair of a covariance that is not positive
// semidefinite, the flags, and the messages read, refused and written.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <satastro/cdm.h>
#include <satastro/error.h>
#include <satastro/probability.h>

#include "test_errors.h"

using namespace satastro;

namespace {

const std::string DATA = SATASTRO_CDM_DATA;
const std::string NPD = DATA + "/OmitronTestCase_Test07_NonPDCovariance.cdm";

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

struct Published {
  std::string file, label;
  long double hbr = 0.0L, miss = 0.0L, vrel = 0.0L, pc2d = 0.0L;
};

// The rows of expected.csv with a 2D value (the case label may hold commas
// only within quotes, which these rows do not).
std::vector<Published> published() {
  std::ifstream in(DATA + "/expected.csv");
  std::string line;
  std::getline(in, line);
  std::vector<Published> rows;
  while (std::getline(in, line)) {
    std::vector<std::string> f;
    std::stringstream s(line);
    for (std::string x; std::getline(s, x, ',');) f.push_back(x);
    if (f.size() < 6 || f[5].empty() || f[3].empty()) continue;
    rows.push_back({f[0], f[1], std::stold(f[2]), std::stold(f[3]), std::stold(f[4]), std::stold(f[5])});
  }
  return rows;
}

// A plane made by hand: miss (x, 0), covariance diag(a, b) turned by angle.
EncounterPlane plane_of(long double miss, long double sa, long double sb, long double angle = 0.0L) {
  EncounterPlane p;
  p.miss_plane_m = {miss, 0.0L};
  const long double c = std::cos(angle), s = std::sin(angle);
  p.covariance_m2 = {{{sa * sa * c * c + sb * sb * s * s, (sa * sa - sb * sb) * s * c},
                      {(sa * sa - sb * sb) * s * c, sa * sa * s * s + sb * sb * c * c}}};
  p.has_covariance = true;
  p.miss_m = miss;
  p.vrel_mps = 7000.0L;
  return p;
}

PcResult pc_of(const EncounterPlane& p, long double hbr, PcMethod m, long double tol = 1.0e-12L) {
  PcOptions o;
  o.method = m;
  o.tolerance = tol;
  return collision_probability(p, hbr, o);
}

bool has(const std::vector<PcFlag>& flags, PcFlag f) {
  for (const PcFlag g : flags)
    if (g == f) return true;
  return false;
}

}  // namespace

// The 2D Foster values published for the messages as they stand: every one
// within 1e-3 (measured: 1.1e-8 at worst, from 2e-2 down to 1e-168), with
// the message's own hard-body radius.
TEST(Conjunction, PublishedFosterValuesOfRealMessages) {
  const std::vector<Published> rows = published();
  ASSERT_EQ(rows.size(), 53u);
  long double worst = 0.0L;
  int chan_compared = 0;
  for (const Published& row : rows) {
    SCOPED_TRACE(row.file);
    const Cdm cdm = read_cdm_file(DATA + "/" + row.file);
    ASSERT_TRUE(cdm.hbr_m.has_value());
    EXPECT_NEAR(static_cast<double>(*cdm.hbr_m), static_cast<double>(row.hbr), 1e-12);
    const PcResult r = collision_probability(encounter_object(cdm.objects[0]), encounter_object(cdm.objects[1]), *cdm.hbr_m);
    const long double rel = std::fabs(r.pc / row.pc2d - 1.0L);
    worst = std::max(worst, rel);
    EXPECT_LT(rel, 1.0e-7L) << "pc " << static_cast<double>(r.pc) << " published " << static_cast<double>(row.pc2d);
    EXPECT_LT(r.error_estimate, 1.0e-12L * r.pc);
    EXPECT_NEAR(static_cast<double>(r.plane.miss_m), static_cast<double>(row.miss), 1e-6);
    EXPECT_NEAR(static_cast<double>(r.plane.vrel_mps), static_cast<double>(row.vrel), 1e-6);
    // Chan's series replaces the hard-body disc, scaled into the space
    // where the covariance is round, by a circle of the same area: close
    // to the integral where the disc is small against the minor axis.
    if (*cdm.hbr_m < 0.1L * r.plane.sigma_minor_m) {
      PcOptions chan;
      chan.method = PcMethod::Chan;
      const PcResult c = collision_probability(encounter_object(cdm.objects[0]), encounter_object(cdm.objects[1]), *cdm.hbr_m, chan);
      EXPECT_LT(std::fabs(c.pc / r.pc - 1.0L), 1.0e-2L) << "chan " << static_cast<double>(c.pc);
      ++chan_compared;
    }
  }
  EXPECT_LT(worst, 1.0e-7L);
  EXPECT_EQ(chan_compared, 6);
}

// The miss taken whole is what reproduces the published values: projected
// onto the plane normal to the relative velocity, two messages with the
// largest angle between the relative position and velocity move by 2e-3
// and 3e-3.
TEST(Conjunction, ProjectedMissDiffersWhereTheTcaIsOff) {
  PcOptions projected;
  projected.project_miss = true;
  int moved = 0;
  for (const Published& row : published()) {
    const Cdm cdm = read_cdm_file(DATA + "/" + row.file);
    const PcResult r =
        collision_probability(encounter_object(cdm.objects[0]), encounter_object(cdm.objects[1]), *cdm.hbr_m, projected);
    if (std::fabs(r.pc / row.pc2d - 1.0L) > 1.0e-3L) ++moved;
  }
  EXPECT_EQ(moved, 2);
}

// The flags of the cases where the published 3D or Monte Carlo values show
// the 2D method failing: the encounters of a few m/s, and the long ones.
TEST(Conjunction, FlagsOfFailingShortEncounterAssumptions) {
  struct Case {
    const char* file;
    bool low_speed, long_encounter;
  } cases[] = {
      {"000048901_conj_000048903_20211219_182317_20211217_232706.cdm", true, true},    // 0.33 m/s
      {"000048901_conj_000048903_20211219_235030_20211215_225057.cdm", true, false},   // 9 m/s
      {"000035946_conj_000030648_20221210_140311_20221206_003234.cdm", true, true},    // 54 m/s, 2D 1e-23 vs 3D 1e-4
      {"000045121_conj_000045957_20220912_081610_20220908_142756.cdm", true, true},    // 2D 5e-12 vs 3D 3e-7
      {"000020580_conj_000022015_20210315_212955_20210313_065123.cdm", false, false},  // 2.9 km/s
      {"000028654_conj_000041835_20220106_193032_20220105_161142.cdm", false, false},  // 123 m/s, 2D sound
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const Cdm cdm = read_cdm_file(DATA + "/" + c.file);
    const PcResult r = collision_probability(encounter_object(cdm.objects[0]), encounter_object(cdm.objects[1]), *cdm.hbr_m);
    EXPECT_EQ(has(r.flags, PcFlag::LowRelativeSpeed), c.low_speed);
    EXPECT_EQ(has(r.flags, PcFlag::LongEncounter), c.long_encounter);
    EXPECT_FALSE(has(r.flags, PcFlag::CovarianceRepaired));
  }
}

// Closed forms: a miss of 0 under a round covariance, 1 - exp(-R^2/2s^2);
// Chan's series is exact for a round covariance, so it and the integral
// agree into the far tails; an elongated covariance with the disc far
// along the minor axis is a product of 1D Gaussians to within R^2 terms.
TEST(Conjunction, MethodsAgainstClosedFormsAndEachOther) {
  for (const long double s : {0.5L, 3.0L, 50.0L, 4000.0L}) {
    const long double want = -std::expm1(-100.0L / (2.0L * s * s));
    for (const PcMethod m : {PcMethod::Foster, PcMethod::Chan}) {
      const PcResult r = pc_of(plane_of(0.0L, s, s), 10.0L, m);
      EXPECT_LT(std::fabs(r.pc / want - 1.0L), 1.0e-14L) << pc_method_name(m) << " s = " << static_cast<double>(s);
    }
  }
  // Round covariances, misses from inside the disc to 1e-1000.
  for (const long double miss : {3.0L, 30.0L, 300.0L, 2000.0L, 6000.0L}) {
    const EncounterPlane p = plane_of(miss, 100.0L, 100.0L);
    const PcResult f = pc_of(p, 20.0L, PcMethod::Foster), c = pc_of(p, 20.0L, PcMethod::Chan);
    EXPECT_LT(std::fabs(f.pc / c.pc - 1.0L), 1.0e-12L) << static_cast<double>(miss) << " " << static_cast<double>(f.pc);
    EXPECT_GT(f.pc, 0.0L);
  }
  // Long and thin, the miss along the thin axis, the disc small against
  // both: the density at the miss times the disc's area.
  const long double sa = 5000.0L, sb = 20.0L, miss = 100.0L, R = 0.5L;
  // With the density's curvature over the disc: pi R^2 f (1 + R^2/8
  // lap(f)/f), to R^4 terms.
  const PcResult r = pc_of(plane_of(miss, sb, sa), R, PcMethod::Foster);
  const long double pi = 3.14159265358979323846L;
  const long double density = std::exp(-miss * miss / (2.0L * sb * sb)) / (2.0L * pi * sa * sb);
  const long double laplacian = miss * miss / (sb * sb * sb * sb) - 1.0L / (sb * sb) - 1.0L / (sa * sa);
  EXPECT_LT(std::fabs(r.pc / (density * pi * R * R * (1.0L + R * R / 8.0L * laplacian)) - 1.0L), 1.0e-5L);
  // The orientation of the covariance turns the result: the same ellipse
  // with its long axis along the miss gives far more.
  EXPECT_GT(pc_of(plane_of(miss, sa, sb), R, PcMethod::Foster).pc, 1.0e3L * r.pc);
  // A tolerance of 1e-6 is met, as its estimate says.
  const PcResult loose = pc_of(plane_of(700.0L, 300.0L, 40.0L, 0.3L), 15.0L, PcMethod::Foster, 1.0e-6L);
  const PcResult tight = pc_of(plane_of(700.0L, 300.0L, 40.0L, 0.3L), 15.0L, PcMethod::Foster, 1.0e-15L);
  EXPECT_LT(std::fabs(loose.pc - tight.pc), 1.0e-6L * tight.pc);
  EXPECT_LE(std::fabs(loose.pc - tight.pc), loose.error_estimate + 1e-18L * tight.pc);
}

// Alfano's maximum: near hbr^2/(e M^2 sqrt(det C)) for a small disc at the
// scale M^2/2; above the probability of any one scale; without a
// covariance near hbr^2/(e d^2); 1 with the miss inside the disc.
TEST(Conjunction, AlfanoMaximumProbability) {
  const EncounterPlane p = plane_of(1000.0L, 200.0L, 50.0L, 0.7L);
  const PcResult m = pc_of(p, 2.0L, PcMethod::AlfanoMax);
  const long double det = 200.0L * 200.0L * 50.0L * 50.0L;
  const long double c = std::cos(0.7L), s = std::sin(0.7L);
  const long double M2 = 1000.0L * 1000.0L * (c * c / (200.0L * 200.0L) + s * s / (50.0L * 50.0L));
  EXPECT_LT(std::fabs(m.pc / (4.0L / (std::exp(1.0L) * M2 * std::sqrt(det))) - 1.0L), 1.0e-4L);
  EXPECT_LT(std::fabs(m.covariance_scale / (M2 / 2.0L) - 1.0L), 1.0e-3L);
  for (const long double k : {0.5L, 0.9L, 1.1L, 2.0L}) {
    EncounterPlane q = p;
    for (auto& row : q.covariance_m2)
      for (auto& x : row) x *= k * m.covariance_scale;
    EXPECT_GT(m.pc, pc_of(q, 2.0L, PcMethod::Foster).pc);
  }
  EncounterPlane none = plane_of(1000.0L, 0.0L, 0.0L);
  none.covariance_m2 = {};
  none.has_covariance = false;
  const PcResult n = pc_of(none, 2.0L, PcMethod::AlfanoMax);
  EXPECT_LT(std::fabs(n.pc / (4.0L / (std::exp(1.0L) * 1.0e6L)) - 1.0L), 1.0e-4L);
  EXPECT_TRUE(has(n.flags, PcFlag::NoCovariance));
  EXPECT_EQ(MESSAGEOF([&] { pc_of(none, 2.0L, PcMethod::Foster); }),
            "collision_probability: no covariance (the combined covariance in the encounter plane is zero or "
            "degenerate): use alfano-max");
  const PcResult inside = pc_of(plane_of(1.0L, 10.0L, 10.0L), 2.0L, PcMethod::AlfanoMax);
  EXPECT_EQ(inside.pc, 1.0L);
  EXPECT_TRUE(has(inside.flags, PcFlag::MissWithinHardBody));
}

// A covariance that is not positive semidefinite: clipped (and flagged) by
// default, refused on request, never integrated as it is.
TEST(Conjunction, CovarianceNotPositiveDefinite) {
  const Cdm cdm = read_cdm_file(NPD);
  EXPECT_EQ(cdm.objects[1].covariance_rows, 8);
  const EncounterObject a = encounter_object(cdm.objects[0]), b = encounter_object(cdm.objects[1]);
  const PcResult r = collision_probability(a, b, 20.0L);
  EXPECT_TRUE(has(r.flags, PcFlag::CovarianceRepaired));
  EXPECT_TRUE(std::isfinite(r.pc));
  EXPECT_GE(r.pc, 0.0L);
  EXPECT_LT(r.pc, 1.0e-6L);
  EXPECT_GT(r.plane.sigma_minor_m, 0.0L);
  PcOptions refuse;
  refuse.repair = CovarianceRepair::Refuse;
  const std::string what = MESSAGEOF([&] { collision_probability(a, b, 20.0L, refuse); });
  EXPECT_NE(what.find("encounter_plane: the secondary's position covariance is not positive semidefinite"),
            std::string::npos)
      << what;
}

TEST(Conjunction, BadArguments) {
  const Cdm cdm = read_cdm_file(DATA + "/000020580_conj_000022015_20210315_212955_20210313_065123.cdm");
  const EncounterObject a = encounter_object(cdm.objects[0]), b = encounter_object(cdm.objects[1]);
  PcOptions tol;
  tol.tolerance = 1e-2L;
  EncounterObject nan_pos = a, asym = a, negative = a, same = a, zero = a;
  nan_pos.position_km[1] = NAN;
  asym.covariance[0][1] += 1.0L;
  negative.covariance[2][2] = -1.0L;
  same.position_km[0] += 1.0L;
  zero.position_km = {};
  struct Case {
    std::function<void()> call;
    std::string message;
  } cases[] = {
      {[&] { collision_probability(a, b, 0.0L); }, "collision_probability: hbr_m = 0 is not a finite number > 0"},
      {[&] { collision_probability(a, b, NAN); }, "collision_probability: hbr_m = nan is not a finite number > 0"},
      {[&] { collision_probability(a, b, 10.0L, tol); }, "collision_probability: tolerance = 0.01 is not in [1e-15, 1e-3]"},
      {[&] { collision_probability(nan_pos, b, 10.0L); }, "encounter_plane: primary.position_km[1] = nan is not a finite number"},
      {[&] { collision_probability(a, asym, 10.0L); }, "encounter_plane: secondary.covariance is not symmetric: [0][1] = -480.10654629962812, [1][0] = -481.10654629962812"},
      {[&] { collision_probability(negative, b, 10.0L); }, "encounter_plane: primary.covariance[2][2] = -1 is a negative variance"},
      {[&] { collision_probability(a, same, 10.0L); }, "encounter_plane: the objects' velocities are equal: no relative motion, no encounter plane"},
      {[&] { collision_probability(zero, b, 10.0L); }, "encounter_plane: primary: the RTN axes are undefined (a zero position, or a velocity along the position): give the covariance in the fixed system"},
  };
  for (const Case& c : cases) EXPECT_EQ(MESSAGEOF<error>(c.call), c.message);
}

// ---- the messages -------------------------------------------------------------------

// Malformed messages, each refused at its line and keyword.
TEST(Cdm, MalformedMessagesNameTheLineAndKeyword) {
  const std::string good = slurp(DATA + "/000020580_conj_000022015_20210315_212955_20210313_065123.cdm");
  const auto replaced = [&](const std::string& from, const std::string& to) {
    std::string t = good;
    const std::size_t at = t.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return t.replace(at, from.size(), to);
  };
  struct Case {
    std::string text, message;
  } cases[] = {
      {replaced("MISS_DISTANCE                               = 1275 [m]", "MISS_DISTANCE 1275"),
       "parse_cdm: line 8: MISS_DISTANCE: \"MISS_DISTANCE 1275\" is not KEYWORD = value or COMMENT"},
      {replaced("X                                           = 6.415116608408431603e+03 [km]", "X = 6.4e+03x [km]"),
       "parse_cdm: line 54: X: \"6.4e+03x\" is not a number"},
      {replaced("CT_T                                        = 1.011943759055940027e+05 [m**2]", "CT_T = 1e5 [km**2]"),
       "parse_cdm: line 62: CT_T: the units [km**2] are not the keyword's [m**2]"},
      {replaced("CN_N                                        = 3.117339513823930375e+01 [m**2]", "CN_N = -3 [m**2]"),
       "parse_cdm: line 65: CN_N: \"-3\" is a negative variance"},
      {replaced("CNDOT_NDOT                                  = 4.724058895610000307e-05 [m**2/s**2]\n", ""),
       "parse_cdm: line 79: CNDOT_NDOT: is missing from OBJECT1's section"},
      {replaced("REF_FRAME                                   = EME2000", "REF_FRAME = ITRF"),
       "parse_cdm: line 27: REF_FRAME: \"ITRF\" is not EME2000 (the frame of the states this reader takes)"},
      {replaced("OBJECT                                      = OBJECT1", "OBJECT = OBJECT2"),
       "parse_cdm: line 19: OBJECT: \"OBJECT2\" comes before OBJECT1"},
      {replaced("TCA                                         = 2021-03-15T21:29:55.881", "TCA = 2021-02-30T21:29:55"),
       "parse_cdm: line 7: TCA: \"2021-02-30T21:29:55\" is not a UTC moment YYYY-MM-DDThh:mm:ss[.f] or YYYY-DDDThh:mm:ss[.f]"},
      {replaced("ORIGINATOR                                  = CARA", "ORIGINATOR = CARA\nORIGINATOR = CARA"),
       "parse_cdm: line 4: ORIGINATOR: is given twice in its section"},
      {replaced("COMMENT HBR = 10 [m]", "COMMENT HBR = ten [m]"),
       "parse_cdm: line 18: COMMENT HBR: \"ten\" is not a radius > 0"},
      {"", "parse_cdm: no CDM in the text"},
      {"<cdm version=\"1.0\"><header><CREATION_DATE>2021</header></cdm>",
       "parse_cdm: line 1: header: the end tag </header> closes <CREATION_DATE>"},
      {"<cdm version=\"1.0\">\n<header>\n<ORIGINATOR>A &bogus; B</ORIGINATOR>", "parse_cdm: line 3: the reference &bogus; is not one of XML's"},
      {"<ndm/>", "parse_cdm: line 1: the message's element is <ndm>, not <cdm>"},
  };
  for (const Case& c : cases) EXPECT_EQ(MESSAGEOF<error>([&] { parse_cdm(c.text); }), c.message);
}

// What the reader keeps, and the round trips through both forms: the same
// fields, every real's bits included.
TEST(Cdm, ReadWriteRoundTripsBothForms) {
  const Cdm a = read_cdm_file(NPD);
  EXPECT_EQ(a.tca, "2017-033T23:14:54.330");
  EXPECT_EQ(a.tca_time().iso_utc(3), "2017-02-02T23:14:54.330Z");
  EXPECT_EQ(*a.hbr_m, 52.8L);
  EXPECT_FALSE(a.collision_probability.has_value());
  EXPECT_EQ(a.objects[0].designator, "38752");
  EXPECT_EQ(a.objects[1].name, "SECONDARY");
  EXPECT_EQ(a.objects[0].covariance[7][6], -3.673133222853134e-07L);  // CSRP_DRG
  EXPECT_EQ(a.objects[1].covariance[1][0], a.objects[1].covariance[0][1]);
  EXPECT_EQ(a.objects[0].position_km[2], 593.731644L);
  const auto same = [](const Cdm& x, const Cdm& y) {
    EXPECT_EQ(x.message_id, y.message_id);
    EXPECT_EQ(x.tca, y.tca);
    EXPECT_EQ(x.miss_distance_m, y.miss_distance_m);
    EXPECT_EQ(x.hbr_m, y.hbr_m);
    EXPECT_EQ(x.other.size(), y.other.size());
    for (int n = 0; n < 2; ++n) {
      EXPECT_EQ(x.objects[n].position_km, y.objects[n].position_km);
      EXPECT_EQ(x.objects[n].velocity_kms, y.objects[n].velocity_kms);
      EXPECT_EQ(x.objects[n].covariance, y.objects[n].covariance);
      EXPECT_EQ(x.objects[n].covariance_rows, y.objects[n].covariance_rows);
      EXPECT_EQ(x.objects[n].other.size(), y.objects[n].other.size());
      EXPECT_EQ(x.objects[n].comments, y.objects[n].comments);
    }
  };
  const Cdm kvn = parse_cdm(cdm_kvn(a));
  const Cdm xml = parse_cdm(cdm_xml(a));
  same(a, kvn);
  same(a, xml);
  EXPECT_EQ(cdm_kvn(kvn), cdm_kvn(a));
  EXPECT_EQ(cdm_xml(xml), cdm_xml(a));
}

// A message made from two states: the relative state in the primary's RTN
// axes agrees with the one a real message states (to its 0.1 m), and the
// probability and method are written.
TEST(Cdm, MadeFromAScreening) {
  const Cdm real = read_cdm_file(DATA + "/000020580_conj_000022015_20210315_212955_20210313_065123.cdm");
  const PcResult pc = collision_probability(encounter_object(real.objects[0]), encounter_object(real.objects[1]), 10.0L);
  Cdm made = make_cdm(real.tca_time(), real.objects[0], real.objects[1], "SATASTRO", "TEST-1");
  EXPECT_FALSE(made.collision_probability.has_value());
  record_probability(made, pc);
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(static_cast<double>((*made.relative_position_rtn_m)[k]), static_cast<double>((*real.relative_position_rtn_m)[k]), 0.06);
    EXPECT_NEAR(static_cast<double>((*made.relative_velocity_rtn_mps)[k]), static_cast<double>((*real.relative_velocity_rtn_mps)[k]), 0.06);
  }
  const std::string text = cdm_kvn(made);
  EXPECT_NE(text.find("\nCOLLISION_PROBABILITY_METHOD         = FOSTER-1992\n"), std::string::npos) << text;
  EXPECT_NE(text.find("COMMENT HBR = 10 [m]\n"), std::string::npos);
  const Cdm back = parse_cdm(text);
  EXPECT_EQ(back.tca, "2021-03-15T21:29:55.881");
  EXPECT_FALSE(back.collision_probability.has_value());  // never taken from a message
  EXPECT_EQ(collision_probability(encounter_object(back.objects[0]), encounter_object(back.objects[1]), *back.hbr_m).pc, pc.pc);
}
