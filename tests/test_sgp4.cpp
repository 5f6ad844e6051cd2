// SGP4/SDP4 (unsgp4.h, sgp4.h): the verification sets of the model against
// their published states, the error codes and where they arise, the typed
// Sgp4 for one moment, many moments and catalogues on threads, and the TEME
// frame; the double lane (sgp4_double.h) against the same references.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <satastro/astro.h>
#include <satastro/error.h>
#include <satastro/sgp4.h>
#include <satastro/sgp4_double.h>
#include <satastro/tle.h>
#include <satastro/unsgp4.h>

#include "test_errors.h"

using namespace satastro;

namespace {

const std::string DATA = SATASTRO_SGP4_DATA;

// Vanguard 1 of 2000 (near Earth), a Molniya of 2006 (12-hour resonance,
// deep space), an Ariane stage of 2006 (deep space, 6.9 degrees: the
// Lyddane form) and a decaying Minotaur stage of 2005 (decays within an
// hour).
const std::string VAN = "1 00005U 58002B   00179.78495062  .00000023  00000-0  28098-4 0  4753\n"
                        "2 00005  34.2682 348.7242 1859667 331.7664  19.3264 10.82419157413667\n";
const std::string MOLNIYA = "1 08195U 75081A   06176.33215444  .00000099  00000-0  11873-3 0   813\n"
                            "2 08195  64.1586 279.0717 6877146 264.7651  20.2257  2.00491383225656\n";
const std::string ARIANE = "1 23599U 95029B   06171.76535463  .00085586  12891-6  12956-2 0  2905\n"
                           "2 23599   6.9327   0.2849 5782022 274.4436  25.2425  4.47796565123555\n";
const std::string MINOTAUR = "1 28872U 05037B   05333.02012661  .25992681  00000-0  24476-3 0  1534\n"
                             "2 28872  96.4736 157.9986 0303955 244.0492 110.6523 16.46015938 10708\n";

TwoLineElements set_of(const std::string& text) { return parse_tle(text).at(0); }

long double number(const std::string& s) {
  std::size_t a = 0, b = s.size();
  while (a < b && s[a] == ' ') ++a;
  while (b > a && s[b - 1] == ' ') --b;
  long double v = 0.0L;
  const char* first = s.data() + a;
  if (a < b && *first == '+') ++first;
  const auto r = std::from_chars(first, s.data() + b, v);
  EXPECT_EQ(r.ec, std::errc()) << "\"" << s << "\"";
  return v;
}

// The fields of a set read by columns, without the checksum (three
// verification sets carry a deliberately wrong one).
TwoLineElements read_columns(const std::string& l1, const std::string& l2) {
  auto col = [](const std::string& l, int a, int b) { return l.substr(static_cast<std::size_t>(a - 1), static_cast<std::size_t>(b - a + 1)); };
  auto exponent = [&](const std::string& l, int a) {
    const std::string f = col(l, a, a + 7);
    const long double mant = number("0." + f.substr(1, 5)) * (f[0] == '-' ? -1.0L : 1.0L);
    return mant * std::pow(10.0L, number(f.substr(6, 2)));
  };
  TwoLineElements e;
  e.satellite_number = static_cast<long>(number(col(l1, 3, 7)));
  const int yy = static_cast<int>(number(col(l1, 19, 20)));
  e.epoch_year = yy < 57 ? 2000 + yy : 1900 + yy;
  e.epoch_day = number(col(l1, 21, 32));
  e.bstar = exponent(l1, 54);
  e.inclination_deg = number(col(l2, 9, 16));
  e.node_deg = number(col(l2, 18, 25));
  e.eccentricity = number("0." + col(l2, 27, 33));
  e.arg_perigee_deg = number(col(l2, 35, 42));
  e.mean_anomaly_deg = number(col(l2, 44, 51));
  e.mean_motion = number(col(l2, 53, 63));
  return e;
}

struct Case {
  TwoLineElements elements;
  long double start, stop, step;  // minutes, the fields after column 69
};

struct Line {
  long double t;
  long double x[6];
};

// The sets of SGP4-VER.TLE and the blocks of tcppver.out, in file order.
bool read_verification(std::vector<Case>& cases, std::vector<std::vector<Line>>& blocks) {
  std::ifstream tle(DATA + "/SGP4-VER.TLE"), out(DATA + "/tcppver.out");
  if (!tle || !out) return false;
  std::string l1, line;
  while (std::getline(tle, line)) {
    if (line.rfind("1 ", 0) == 0) l1 = line;
    if (line.rfind("2 ", 0) != 0) continue;
    std::istringstream extra(line.substr(69));
    std::string a, b, c;
    extra >> a >> b >> c;
    cases.push_back({read_columns(l1, line), number(a), number(b), number(c)});
  }
  while (std::getline(out, line)) {
    if (line.find("xx") != std::string::npos) {
      blocks.emplace_back();
      continue;
    }
    std::istringstream s(line);
    std::string f[7];
    for (auto& x : f) s >> x;
    Line l{number(f[0]), {}};
    for (int k = 0; k < 6; ++k) l.x[k] = number(f[k + 1]);
    blocks.back().push_back(l);
  }
  return true;
}

// The verification cases that end in a model error: the code and the moment
// (minutes) of the first failing evaluation, as python3-sgp4 gives them too.
struct Ending {
  int code;
  long double minutes;
};
const std::multimap<long, Ending> ENDINGS = {
    {22312, {1, 494.2028672L}}, {28350, {1, 1560.0L}}, {28872, {6, 55.0L}}, {29141, {6, 440.0L}},
    {33333, {4, 25.0L}},        {33334, {3, 0.0L}},    {20413, {6, 1844345.0L}}};

}  // namespace

// Every line of tcppver.out from its set, within 2e-7 km and 2e-7 km/s (the
// lines are printed to 1e-8 km and 1e-9 km/s), and the seven sets that end in
// a model error end with its code at the moment after their last line.
TEST(Sgp4Verification, EveryPublishedLineAndEveryEnding) {
  std::vector<Case> cases;
  std::vector<std::vector<Line>> blocks;
  if (!read_verification(cases, blocks))
    GTEST_SKIP() << "python3-sgp4's SGP4-VER.TLE and tcppver.out not found (\"" << DATA << "\")";
  ASSERT_EQ(cases.size(), blocks.size());
  long double worst_r = 0.0L, worst_v = 0.0L;
  long worst_r_set = 0;
  int endings = 0, lines = 0;
  for (std::size_t c = 0; c < cases.size(); ++c) {
    const Sgp4 sat(cases[c].elements);
    const long number = cases[c].elements.satellite_number;
    const std::vector<Line>& block = blocks[c];
    ASSERT_FALSE(block.empty());
    bool epoch_failed = false;
    for (std::size_t k = 0; k < block.size(); ++k) {
      Vec3 r, v;
      const int code = sat.evaluate(block[k].t, r, v);
      // The driver prints the epoch line whatever the model says there; with
      // an error at the epoch it repeats the previous set's last state.
      if (k == 0 && code != 0) {
        epoch_failed = true;
        continue;
      }
      ASSERT_EQ(code, 0) << number << " at " << static_cast<double>(block[k].t);
      for (int j = 0; j < 3; ++j) {
        const long double dr = std::fabs(r[static_cast<std::size_t>(j)] - block[k].x[j]);
        const long double dv = std::fabs(v[static_cast<std::size_t>(j)] - block[k].x[j + 3]);
        EXPECT_LE(dr, 2.0E-7L) << number << " at " << static_cast<double>(block[k].t);
        EXPECT_LE(dv, 2.0E-7L) << number << " at " << static_cast<double>(block[k].t);
        if (dr > worst_r) worst_r = dr, worst_r_set = number;
        if (dv > worst_v) worst_v = dv;
      }
      ++lines;
    }
    // The moment after the last line, on the driver's grid: the start (after
    // the epoch line), then steps, the last one cut to the stop.
    const Case& cs = cases[c];
    long double next = block.size() == 1 && cs.start != 0.0L ? cs.start : block.back().t + cs.step;
    if (next > cs.stop) next = cs.stop;
    const bool more = epoch_failed || block.back().t < cs.stop;
    // A set that fails at its epoch ends there.
    if (epoch_failed) next = 0.0L;
    Vec3 r, v;
    const int code = more ? sat.evaluate(next, r, v) : 0;
    bool expected = false;
    const auto [lo, hi] = ENDINGS.equal_range(number);
    for (auto it = lo; it != hi; ++it)
      if (std::fabs(it->second.minutes - next) < 1.0E-6L && more) {
        expected = true;
        EXPECT_EQ(code, it->second.code) << number << " at " << static_cast<double>(next);
        ++endings;
      }
    if (!expected) {
      EXPECT_FALSE(more) << number << ": the block ends before the stop, at " << static_cast<double>(block.back().t);
    }
  }
  EXPECT_EQ(endings, 7);
  std::printf("SGP4 verification: %zu sets, %d lines; largest differences %.3Le km (set %ld), %.3Le km/s\n",
              cases.size(), lines, worst_r, worst_r_set, worst_v);
}

// One moment throws with the code and its meaning; many moments give the
// codes and NaN states, the moments before the decay intact.
TEST(Sgp4, OneMomentThrowsManyMomentsGiveCodes) {
  const Sgp4 sat(set_of(MINOTAUR));
  EXPECT_EQ(MESSAGEOF<error>([&] { sat.at_minutes(55.0L); }),
            "Sgp4: satellite 28872 at 55 minutes from the epoch: error 6: the satellite has decayed (its radius is "
            "below one Earth radius)");
  const Sgp4States s = sat.at_minutes(std::vector<long double>{0.0L, 50.0L, 55.0L, 60.0L,
                                                               std::numeric_limits<long double>::quiet_NaN(), 2.0E9L});
  EXPECT_EQ(s.error, (std::vector<int>{0, 0, 6, 6, 1, 1}));
  for (std::size_t k = 0; k < s.error.size(); ++k)
    for (std::size_t j = 0; j < 3; ++j) {
      EXPECT_EQ(std::isnan(s.position[k][j]), s.error[k] != 0);
      EXPECT_EQ(std::isnan(s.velocity[k][j]), s.error[k] != 0);
    }
  // A whole catalogue with the decaying set among good ones keeps going.
  const Sgp4Grid g = sgp4_catalogue_minutes({Sgp4(set_of(VAN)), sat}, {0.0L, 55.0L}, 2);
  EXPECT_EQ(g.error, (std::vector<int>{0, 0, 0, 6}));
  EXPECT_THROW(sat.at_minutes(std::numeric_limits<long double>::infinity()), error);
}

// The state at a Time is the state at its minutes from the epoch; the
// State's epoch is the moment asked for.
TEST(Sgp4, TimeAndMinutesAgree) {
  const Sgp4 sat(set_of(VAN));
  EXPECT_TRUE(sat.epoch() == set_of(VAN).epoch());
  const Time t = Time::from_mjd(sat.epoch().mjd(Scale::UTC) + 1.25L, Scale::UTC);
  const State a = sat.at(t);
  const State b = sat.at_minutes(1800.0L);
  EXPECT_TRUE(a.epoch == t);
  EXPECT_NEAR(static_cast<double>(sat.minutes_since_epoch(t)), 1800.0, 1e-8);
  for (std::size_t j = 0; j < 3; ++j) {
    EXPECT_NEAR(static_cast<double>(a.position[j] - b.position[j]), 0.0, 1e-7);
    EXPECT_NEAR(static_cast<double>(a.velocity[j] - b.velocity[j]), 0.0, 1e-10);
  }
  const Sgp4States many = sat.at(std::vector<Time>{t});
  EXPECT_EQ(many.error[0], 0);
  EXPECT_EQ(many.position[0], a.position);
}

// A catalogue on threads gives each set's own states, bit for bit, whatever
// the number of threads.
TEST(Sgp4, CatalogueIndependentOfThreads) {
  const std::vector<Sgp4> sets = {Sgp4(set_of(VAN)), Sgp4(set_of(MOLNIYA)), Sgp4(set_of(MINOTAUR)),
                                  Sgp4(set_of(MOLNIYA), {Sgp4Gravity::WGS84, Sgp4Mode::Historical})};
  std::vector<long double> minutes;
  for (int k = -30; k <= 30; ++k) minutes.push_back(static_cast<long double>(k) * 48.0L);
  const Sgp4Grid one = sgp4_catalogue_minutes(sets, minutes, 1);
  for (unsigned threads : {0u, 3u, 16u}) {
    const Sgp4Grid g = sgp4_catalogue_minutes(sets, minutes, threads);
    ASSERT_EQ(g.error, one.error);
    for (std::size_t k = 0; k < g.position.size(); ++k)
      if (one.error[k] == 0) {
        EXPECT_EQ(g.position[k], one.position[k]);
      }
  }
  for (std::size_t i = 0; i < sets.size(); ++i) {
    const Sgp4States s = sets[i].at_minutes(minutes);
    for (std::size_t k = 0; k < minutes.size(); ++k) {
      EXPECT_EQ(s.error[k], one.error[i * minutes.size() + k]);
      if (s.error[k] == 0) {
        EXPECT_EQ(s.position[k], one.position[i * minutes.size() + k]);
      }
    }
  }
  // The same moments as Times.
  std::vector<Time> times;
  for (long double m : {0.0L, 720.0L}) times.push_back(Time::from_mjd(sets[1].epoch().mjd(Scale::UTC) + m / 1440.0L, Scale::UTC));
  const Sgp4Grid byt = sgp4_catalogue(sets, times, 2);
  EXPECT_EQ(byt.sets, 4u);
  EXPECT_EQ(byt.moments, 2u);
  EXPECT_EQ(byt.position[1 * 2 + 0], sets[1].at(times[0]).position);
  EXPECT_TRUE(sgp4_catalogue_minutes({}, minutes).position.empty());
}

// The options reach the model: the gravity changes every state, the mode the
// deep-space states of low inclination (the Lyddane form's node) but not
// the near-Earth ones.
TEST(Sgp4, GravityAndModeAndNames) {
  const TwoLineElements van = set_of(VAN), mol = set_of(MOLNIYA);
  auto dist = [](const State& a, const State& b) {
    return std::hypot(a.position[0] - b.position[0], a.position[1] - b.position[1], a.position[2] - b.position[2]);
  };
  EXPECT_GT(dist(Sgp4(van).at_minutes(1440.0L), Sgp4(van, {Sgp4Gravity::WGS84}).at_minutes(1440.0L)), 1e-3L);
  EXPECT_GT(dist(Sgp4(van).at_minutes(1440.0L), Sgp4(van, {Sgp4Gravity::WGS72Old}).at_minutes(1440.0L)), 1e-6L);
  EXPECT_EQ(Sgp4(van).at_minutes(1440.0L).position,
            Sgp4(van, {Sgp4Gravity::WGS72, Sgp4Mode::Historical}).at_minutes(1440.0L).position);
  const TwoLineElements ari = set_of(ARIANE);
  EXPECT_GT(dist(Sgp4(ari).at_minutes(600.0L), Sgp4(ari, {Sgp4Gravity::WGS72, Sgp4Mode::Historical}).at_minutes(600.0L)),
            0.1L);
  EXPECT_TRUE(Sgp4(mol).deep_space());
  EXPECT_FALSE(Sgp4(van).deep_space());
  EXPECT_EQ(Sgp4(mol).model().RESONANCE(), 2);

  EXPECT_EQ(sgp4_gravity_from_name("WGS84"), Sgp4Gravity::WGS84);
  EXPECT_EQ(sgp4_gravity_from_name("wgs72old"), Sgp4Gravity::WGS72Old);
  EXPECT_EQ(sgp4_mode_from_name("A"), Sgp4Mode::Historical);
  EXPECT_EQ(sgp4_mode_from_name("improved"), Sgp4Mode::Improved);
  EXPECT_STREQ(sgp4_gravity_name(Sgp4Gravity::WGS72Old), "wgs72old");
  EXPECT_EQ(MESSAGEOF<error>([] { sgp4_gravity_from_name("egm96"); }),
            "sgp4_gravity_from_name: gravity = \"egm96\" is not one of wgs72, wgs72old, wgs84");
  EXPECT_EQ(MESSAGEOF<error>([] { sgp4_mode_from_name("x"); }),
            "sgp4_mode_from_name: mode = \"x\" is not one of i, improved, a, historical, afspc");
  EXPECT_STREQ(sgp4_error_message(2), "the mean motion is not positive");
  EXPECT_STREQ(sgp4_error_message(9), "unknown error code");
}

// Elements the model cannot take: a NaN field is refused by name; an
// eccentricity or mean motion out of range is the model's code at every
// moment.
TEST(Sgp4, BadElements) {
  TwoLineElements e = set_of(VAN);
  e.bstar = std::numeric_limits<long double>::quiet_NaN();
  EXPECT_EQ(MESSAGEOF<error>([&] { Sgp4 s(e); }), "Sgp4: bstar = nan is not a finite number");
  e = set_of(VAN);
  e.mean_motion = 0.0L;
  EXPECT_EQ(Sgp4(e).epoch_error(), 2);
  EXPECT_EQ(Sgp4(e).at_minutes(std::vector<long double>{0.0L, 10.0L}).error, (std::vector<int>{2, 2}));
  e = set_of(VAN);
  e.eccentricity = 1.5L;
  EXPECT_EQ(Sgp4(e).epoch_error(), 1);
  EXPECT_EQ(MESSAGEOF<error>([&] { Sgp4(e).at_minutes(0.0L); }),
            "Sgp4: satellite 5 at 0 minutes from the epoch: error 1: the mean eccentricity is not in [-0.001, 1), or "
            "the time is NaN, infinite or beyond 1E9 minutes from the epoch");
  TVECT3 r, v;
  EXPECT_EQ(TSGP4().PROPAGATE(0.0L, r, v), 2);
  EXPECT_TRUE(std::isnan(r[1]));
}

// TEME is the true system turned by the equation of the equinoxes, so that
// its way to the terrestrial system is the mean sidereal time alone; the
// way there and back through the fixed system is the identity.
TEST(FrameTeme, TrueTurnedByTheEquationOfTheEquinoxes) {
  const Time t = Time::parse("2006-06-25T12:00:00Z");
  const long double eqeq = gast(t) - gmst(t);
  const Mat33 tt = frame_matrix(Frame::True, Frame::TEME, t);
  EXPECT_NEAR(static_cast<double>(tt[0][1] - std::sin(eqeq)), 0.0, 1e-15);
  EXPECT_NEAR(static_cast<double>(tt[0][0] - std::cos(eqeq)), 0.0, 1e-15);
  EXPECT_NEAR(static_cast<double>(tt[2][2]), 1.0, 1e-15);

  const Mat33 tp = frame_matrix(Frame::TEME, Frame::Terrestrial, t);
  const long double g = gmst(t);
  EXPECT_NEAR(static_cast<double>(tp[0][0] - std::cos(g)), 0.0, 1e-15);
  EXPECT_NEAR(static_cast<double>(tp[0][1] - std::sin(g)), 0.0, 1e-15);
  EXPECT_NEAR(static_cast<double>(tp[1][0] + std::sin(g)), 0.0, 1e-15);

  const Vec3 r = Sgp4(set_of(MOLNIYA)).at(t).position;
  const Vec3 back =
      satastro::apply(frame_matrix(Frame::Fixed, Frame::TEME, t), satastro::apply(frame_matrix(Frame::TEME, Frame::Fixed, t), r));
  for (std::size_t j = 0; j < 3; ++j) EXPECT_NEAR(static_cast<double>(back[j] - r[j]), 0.0, 1e-9);
  EXPECT_EQ(frame_from_name("TEME"), Frame::TEME);
  EXPECT_STREQ(frame_name(Frame::TEME), "teme");
}

// ---- the double lane --------------------------------------------------------

namespace {

// The instruction sets this processor runs.
std::vector<Sgp4Simd> simds() {
  std::vector<Sgp4Simd> out = {Sgp4Simd::SSE2};
  if (sgp4_simd_available(Sgp4Simd::AVX2)) out.push_back(Sgp4Simd::AVX2);
  return out;
}

// One moment of a set by the double lane.
int double_state(const Sgp4DoubleCatalogue& c, std::size_t i, long double minutes, double r[3], double v[3]) {
  const double t = static_cast<double>(minutes);
  int code = -1;
  c.evaluate(i, &t, 1, r, v, &code);
  return code;
}

}  // namespace

// Every line of tcppver.out by the double lane, within 2e-7 km and km/s,
// on each instruction set (the same bits on all), with the 80-bit model's
// code at every published moment and at each set's ending; a set's moments
// evaluated all at once give the bits of each evaluated alone.
TEST(Sgp4Double, VerificationFileAsTheExtendedModel) {
  std::vector<Case> cases;
  std::vector<std::vector<Line>> blocks;
  if (!read_verification(cases, blocks))
    GTEST_SKIP() << "python3-sgp4's SGP4-VER.TLE and tcppver.out not found (\"" << DATA << "\")";
  std::vector<Sgp4> sets;
  for (const Case& c : cases) sets.emplace_back(c.elements);
  std::vector<std::vector<double>> first_bits;
  for (const Sgp4Simd simd : simds()) {
    const Sgp4DoubleCatalogue cat(sets, simd);
    ASSERT_EQ(cat.size(), sets.size());
    double worst_r = 0.0, worst_v = 0.0, worst_ext = 0.0;
    int lines = 0;
    std::vector<double> bits;
    for (std::size_t c = 0; c < cases.size(); ++c) {
      const long number = cases[c].elements.satellite_number;
      EXPECT_EQ(cat.epoch_error(c), sets[c].epoch_error()) << number;
      // The block's moments and the ending's, all at once.
      std::vector<double> t;
      for (const Line& l : blocks[c]) t.push_back(static_cast<double>(l.t));
      const auto [lo, hi] = ENDINGS.equal_range(number);
      for (auto it = lo; it != hi; ++it) t.push_back(static_cast<double>(it->second.minutes));
      std::vector<double> r(3 * t.size()), v(3 * t.size());
      std::vector<int> err(t.size());
      cat.evaluate(c, t.data(), t.size(), r.data(), v.data(), err.data());
      for (std::size_t k = 0; k < t.size(); ++k) {
        Vec3 re, ve;
        const int code = sets[c].evaluate(t[k], re, ve);
        ASSERT_EQ(err[k], code) << number << " at " << t[k];
        double r1[3], v1[3];
        EXPECT_EQ(double_state(cat, c, t[k], r1, v1), code);
        if (code != 0) {
          EXPECT_TRUE(std::isnan(r[3 * k]) && std::isnan(v[3 * k + 2])) << number << " at " << t[k];
          continue;
        }
        for (std::size_t j = 0; j < 3; ++j) {
          EXPECT_EQ(r[3 * k + j], r1[j]) << number << " at " << t[k];
          EXPECT_EQ(v[3 * k + j], v1[j]) << number << " at " << t[k];
          bits.push_back(r[3 * k + j]);
          bits.push_back(v[3 * k + j]);
          worst_ext = std::max(worst_ext, static_cast<double>(std::fabs(r[3 * k + j] - re[j])));
        }
        if (k >= blocks[c].size()) continue;
        const Line& l = blocks[c][k];
        for (std::size_t j = 0; j < 3; ++j) {
          const double dr = std::fabs(r[3 * k + j] - static_cast<double>(l.x[j]));
          const double dv = std::fabs(v[3 * k + j] - static_cast<double>(l.x[j + 3]));
          EXPECT_LE(dr, 2.0E-7) << number << " at " << t[k];
          EXPECT_LE(dv, 2.0E-7) << number << " at " << t[k];
          worst_r = std::max(worst_r, dr);
          worst_v = std::max(worst_v, dv);
        }
        ++lines;
      }
    }
    first_bits.push_back(bits);
    std::printf("SGP4 double lane (%s): %d lines; largest differences %.3e km, %.3e km/s; %.3e km from 80 bits\n",
                sgp4_simd_name(simd), lines, worst_r, worst_v, worst_ext);
  }
  for (std::size_t s = 1; s < first_bits.size(); ++s) EXPECT_TRUE(first_bits[s] == first_bits[0]);
}

// Lanes of different sets (near Earth with and without the full drag,
// resonant and Lyddane deep space, decaying, refused) at different moments
// give each pair's own bits; the grid does not depend on the threads, and
// its codes and NaNs are the 80-bit model's.
TEST(Sgp4Double, LanesNeverMix) {
  TwoLineElements flat = set_of(VAN);
  flat.mean_motion = 0.0L;  // code 2 at every moment
  const std::vector<Sgp4> sets = {Sgp4(set_of(VAN)), Sgp4(set_of(MOLNIYA)), Sgp4(set_of(ARIANE)),
                                  Sgp4(set_of(MINOTAUR)), Sgp4(flat),
                                  Sgp4(set_of(ARIANE), {Sgp4Gravity::WGS84, Sgp4Mode::Historical})};
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::vector<double> minutes = {0.0, 50.0, 55.0, -1440.0, 4320.5, 1.0E5, nan, 2.0E9};
  for (const Sgp4Simd simd : simds()) {
    const Sgp4DoubleCatalogue cat(sets, simd);
    std::vector<std::size_t> which;
    std::vector<double> when;
    for (std::size_t k = 0; k < minutes.size(); ++k)
      for (std::size_t i = 0; i < sets.size(); ++i) {
        which.push_back((i + k) % sets.size());
        when.push_back(minutes[k]);
      }
    const std::size_t n = which.size();
    std::vector<double> r(3 * n), v(3 * n);
    std::vector<int> err(n);
    cat.evaluate_pairs(which.data(), when.data(), n, r.data(), v.data(), err.data());
    for (std::size_t j = 0; j < n; ++j) {
      double r1[3], v1[3];
      EXPECT_EQ(err[j], double_state(cat, which[j], when[j], r1, v1));
      Vec3 re, ve;
      EXPECT_EQ(err[j], sets[which[j]].evaluate(when[j], re, ve)) << which[j] << " at " << when[j];
      for (std::size_t a = 0; a < 3; ++a) {
        if (err[j] == 0) {
          EXPECT_EQ(r[3 * j + a], r1[a]);
          EXPECT_EQ(v[3 * j + a], v1[a]);
          EXPECT_NEAR(r[3 * j + a], static_cast<double>(re[a]), 1.0E-6) << which[j] << " at " << when[j];
        } else {
          EXPECT_TRUE(std::isnan(r[3 * j + a]) && std::isnan(v[3 * j + a]));
        }
      }
    }
    const Sgp4DoubleGrid one = sgp4_double_catalogue_minutes(cat, minutes, 1);
    EXPECT_EQ(one.set_error, (std::vector<int>{0, 0, 0, 0, 2, 0}));
    EXPECT_EQ(std::vector<int>(one.error.begin() + 3 * 8, one.error.begin() + 4 * 8),
              (std::vector<int>{0, 0, 6, 0, 1, 1, 1, 1}));
    for (unsigned threads : {0u, 4u, 64u}) {
      const Sgp4DoubleGrid g = sgp4_double_catalogue_minutes(cat, minutes, threads);
      EXPECT_EQ(g.error, one.error);
      for (std::size_t j = 0; j < g.position.size(); ++j)
        if (!std::isnan(one.position[j])) {
          EXPECT_EQ(g.position[j], one.position[j]);
        }
    }
  }
}

// The catalogue in either precision: Extended is sgp4_catalogue's bits,
// Double its codes and its states to 1e-6 km; the names, the errors of bad
// indices and instructions.
TEST(Sgp4Double, PrecisionsAndErrors) {
  const std::vector<Sgp4> sets = {Sgp4(set_of(VAN)), Sgp4(set_of(MOLNIYA)), Sgp4(set_of(MINOTAUR))};
  std::vector<Time> times;
  for (long double m : {0.0L, 54.0L, 720.0L, 2000.0L})
    times.push_back(Time::from_mjd(sets[2].epoch().mjd(Scale::UTC) + m / 1440.0L, Scale::UTC));
  const Sgp4Grid ext = sgp4_catalogue(sets, times, 2);
  const Sgp4Grid same = sgp4_catalogue(sets, times, 2, Sgp4Precision::Extended);
  const Sgp4Grid dbl = sgp4_catalogue(sets, times, 2, Sgp4Precision::Double);
  ASSERT_EQ(same.error, ext.error);
  ASSERT_EQ(dbl.error, ext.error);
  for (std::size_t j = 0; j < ext.error.size(); ++j)
    for (std::size_t a = 0; a < 3; ++a)
      if (ext.error[j] == 0) {
        EXPECT_EQ(same.position[j][a], ext.position[j][a]);
        EXPECT_NEAR(static_cast<double>(dbl.position[j][a] - ext.position[j][a]), 0.0, 1e-6);
        EXPECT_NEAR(static_cast<double>(dbl.velocity[j][a] - ext.velocity[j][a]), 0.0, 1e-9);
      }
  // The bound of the moments is the 80-bit one, not that of its rounding.
  const std::vector<long double> edge = {0.0L, 1.0E9L, 1.0E9L + 1.0E-8L, -1.0E9L - 1.0E-8L};
  const Sgp4Grid dm = sgp4_catalogue_minutes({sets[0]}, edge, 1, Sgp4Precision::Double);
  EXPECT_EQ(dm.error, sgp4_catalogue_minutes({sets[0]}, edge, 1).error);
  EXPECT_EQ(dm.error, (std::vector<int>{0, 0, 1, 1}));

  EXPECT_EQ(sgp4_precision_from_name("Double"), Sgp4Precision::Double);
  EXPECT_EQ(sgp4_precision_from_name("extended"), Sgp4Precision::Extended);
  EXPECT_STREQ(sgp4_precision_name(Sgp4Precision::Double), "double");
  EXPECT_EQ(MESSAGEOF<error>([] { sgp4_precision_from_name("single"); }),
            "sgp4_precision_from_name: precision = \"single\" is not one of extended, 80, long-double, double, 64");
  const Sgp4DoubleCatalogue cat(std::vector<TwoLineElements>{set_of(VAN)});
  EXPECT_EQ(cat.lanes(), cat.simd() == Sgp4Simd::AVX2 ? 4u : 2u);
  double t = 0.0, r[3], v[3];
  int e = 0;
  EXPECT_EQ(MESSAGEOF<error>([&] { cat.evaluate(1, &t, 1, r, v, &e); }),
            "Sgp4DoubleCatalogue::evaluate: i = 1 is not below the 1 sets");
  const std::size_t bad[2] = {0, 7};
  double tt[2] = {0.0, 0.0}, rr[6], vv[6];
  int ee[2] = {-1, -1};
  EXPECT_EQ(MESSAGEOF<error>([&] { cat.evaluate_pairs(bad, tt, 2, rr, vv, ee); }),
            "Sgp4DoubleCatalogue::evaluate_pairs: sets[1] = 7 is not below the 1 sets");
  EXPECT_EQ(ee[0], -1);
  EXPECT_EQ(Sgp4DoubleCatalogue().size(), 0u);
  EXPECT_TRUE(sgp4_double_catalogue_minutes(Sgp4DoubleCatalogue(), {0.0}).error.empty());
  if (!sgp4_simd_available(Sgp4Simd::AVX2)) {
    EXPECT_EQ(MESSAGEOF<error>([] { Sgp4DoubleCatalogue(std::vector<Sgp4>{}, Sgp4Simd::AVX2); }),
              "Sgp4DoubleCatalogue: simd = avx2 is not run by this processor");
  }
}
