// Passes of an ISS-like and a sun-synchronous set over a mid-latitude, a
// polar and an equatorial station, by SGP4 and by a numerical propagation
// of the sets' states, against the brute force: rise, set and culmination
// within 1 ms, their azimuth and elevation within 0.01 deg, the same passes
// (none missed or doubled), and the sunlit and visible flags of each. The
// brute force forms its functions by the exact routines at every sample
// (frame_matrix, look_angles, to_terrestrial, sun_look_angles, the Sun's
// series), not the grids of the detectors.
//
// The span is one day here; SATASTRO_EVENTS_DAYS=7 runs the full week
// (tests/events_verify.sh).
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <optional>
#include <tuple>
#include <string>
#include <vector>

#include <satastro/astro.h>
#include <satastro/error.h>
#include <satastro/passes.h>
#include <satastro/sgp4.h>
#include <satastro/shadow.h>
#include <satastro/station.h>

#include "events_brute.h"
#include "test_errors.h"

using namespace satastro;
using namespace brute;

namespace {

TwoLineElements set_of(long number, long double i, long double node, long double e, long double argp,
                       long double m, long double n) {
  TwoLineElements t;
  t.satellite_number = number;
  t.epoch_year = 2024;
  t.epoch_day = 61.25L;  // 2024 March 1, 6 h
  t.inclination_deg = i;
  t.node_deg = node;
  t.eccentricity = e;
  t.arg_perigee_deg = argp;
  t.mean_anomaly_deg = m;
  t.mean_motion = n;
  t.bstar = 1.0e-5L;
  return t;
}

struct Sat {
  const char* name;
  TwoLineElements tle;
};
const Sat SATS[] = {{"ISS", set_of(90001, 51.64L, 120, 0.0004L, 80, 280, 15.49L)},
                    {"SSO", set_of(90002, 98.2L, 30, 0.0012L, 90, 270, 14.57L)}};

std::vector<Station> stations() {
  return {Station::from_degrees(48.85L, 2.35L, 0.035L, Ellipsoid::wgs84(), "mid-latitude"),
          Station::from_degrees(78.23L, 15.39L, 0.5L, Ellipsoid::wgs84(), "polar"),
          Station::from_degrees(-0.2L, -78.5L, 2.8L, Ellipsoid::wgs84(), "equatorial")};
}

const long double MINEL = 5.0L * GRARAD;

// The brute force's passes over one station from its crossings.
struct BrutePass {
  long double rise, set, culmination;  // s from the origin
  bool sunlit, visible;
  std::optional<State> rise_state, set_state, culmination_state;
};

std::vector<BrutePass> brute_passes(const brute::Scan& scan, std::size_t base, const Station& st) {
  std::vector<BrutePass> out;
  const auto& el = scan.crossings(base);
  for (std::size_t k = 0; k + 1 < el.size(); ++k) {
    if (!el[k].increasing || el[k + 1].increasing) continue;
    BrutePass p{el[k].x, el[k + 1].x, 0, false, false, el[k].state, el[k + 1].state, {}};
    long double best = -10;
    for (const auto& c : scan.crossings(base + 1))
      if (!c.increasing && c.x > p.rise && c.x < p.set) {
        const long double e = look_angles(st, *c.state).elevation_rad;
        if (e > best) {
          best = e;
          p.culmination = c.x;
          p.culmination_state = c.state;
        }
      }
    // Sunlit and dark (the Sun below -6 deg) at the rise, toggled at each crossing.
    std::vector<std::pair<long double, int>> marks;
    for (const auto& c : scan.crossings(base + 2))
      if (c.x > p.rise && c.x < p.set) marks.push_back({c.x, 0});
    for (const auto& c : scan.crossings(base + 3))
      if (c.x > p.rise && c.x < p.set) marks.push_back({c.x, 1});
    std::sort(marks.begin(), marks.end());
    const State s0 = *p.rise_state;
    bool lit = umbra_g(s0) > 0, dark = sun_elevation_of(st, s0) < -6 * GRARAD;
    long double from = p.rise;
    for (const auto& m : marks) {
      if (lit && m.first > from) p.sunlit = true;
      if (lit && dark && m.first > from) p.visible = true;
      if (m.second == 0) lit = !lit;
      else dark = !dark;
      from = m.first;
    }
    if (lit) p.sunlit = true;
    if (lit && dark) p.visible = true;
    out.push_back(p);
  }
  return out;
}

std::vector<std::function<long double(const State&)>> brute_functions(const Station& st) {
  return {[st](const State& s) { return elevation_of(st, s) - MINEL; },
          [st](const State& s) { return elevation_rate(st, s); }, [](const State& s) { return umbra_g(s); },
          [st](const State& s) { return sun_elevation_of(st, s) + 6 * GRARAD; }};
}

// The comparison of one station's passes.
void compare(const std::string& what, const std::vector<Pass>& mine, const std::vector<BrutePass>& want,
             const Time& origin, const Station& st, long double& worst_t, long double& worst_deg) {
  ASSERT_EQ(mine.size(), want.size()) << what;
  for (std::size_t k = 0; k < want.size(); ++k) {
    const Pass& p = mine[k];
    const BrutePass& b = want[k];
    const std::tuple<const PassPoint*, long double, const State*> pts[] = {
        {&p.rise, b.rise, &*b.rise_state}, {&p.culmination, b.culmination, &*b.culmination_state},
        {&p.set, b.set, &*b.set_state}};
    for (const auto& [pt, x, bs] : pts) {
      const long double dt = pt->time.seconds_since(origin) - x;
      EXPECT_LT(std::fabs(dt), 1e-3L) << what << " pass " << k << " at " << pt->time.iso_utc(6);
      worst_t = std::max(worst_t, std::fabs(dt));
      const LookAngles l = look_angles(st, *bs);
      long double daz = std::fabs(std::remainder(pt->azimuth_rad - l.azimuth_rad, 2 * PI));
      // The azimuth of a pass near the zenith turns fast: compare it as a
      // direction on the sky (the arc times the cosine of the elevation).
      daz *= std::cos(l.elevation_rad);
      const long double del = std::fabs(pt->elevation_rad - l.elevation_rad);
      EXPECT_LT(daz * RADGRA, 0.01L) << what << " pass " << k;
      EXPECT_LT(del * RADGRA, 0.01L) << what << " pass " << k;
      worst_deg = std::max({worst_deg, daz * RADGRA, del * RADGRA});
    }
    EXPECT_NEAR(p.rise.elevation_rad, MINEL, 1e-9L);
    EXPECT_EQ(p.is_sunlit(), b.sunlit) << what << " pass " << k << " " << p.rise.time.iso_utc(0);
    EXPECT_EQ(p.is_visible(), b.visible) << what << " pass " << k << " " << p.rise.time.iso_utc(0);
  }
}

class PassesVerify : public ::testing::TestWithParam<Sat> {};

}  // namespace

TEST_P(PassesVerify, Sgp4AgainstBruteForce) {
  const Sat& sat = GetParam();
  const Sgp4 sgp4(sat.tle);
  const Time t0 = sgp4.epoch();
  const Time t1 = t0.plus_seconds(brute::span_days(1.0L) * 86400);
  PassOptions o;
  o.min_elevation_rad = MINEL;
  long double worst_t = 0, worst_deg = 0;
  std::size_t count = 0, visible = 0;
  for (const Station& st : stations()) {
    const std::vector<Pass> mine = passes(sgp4, st, t0, t1, o);
    brute::Scan scan(t0, brute_functions(st));
    // Views of 600 s over the exact function.
    struct View : StepView {
      const Sgp4& s;
      Time a;
      long double d;
      View(const Sgp4& s_, Time a_, long double d_) : s(s_), a(a_), d(d_) {}
      Time start() const override { return a; }
      Time end() const override { return a.plus_seconds(d); }
      long double duration_s() const override { return d; }
      State state_at(long double x) const override { return sgp4_fixed(s, a.plus_seconds(x)); }
    };
    const long double total = t1.seconds_since(t0);
    for (long double x = 0; x < total; x += 600) scan.on_step(View(sgp4, t0.plus_seconds(x), std::min(600.0L, total - x)));
    const auto want = brute_passes(scan, 0, st);
    compare(std::string(sat.name) + " over " + st.name(), mine, want, t0, st, worst_t, worst_deg);
    count += mine.size();
    for (const Pass& p : mine) visible += p.is_visible();
  }
  std::printf("SGP4 %s, %.1f days, 3 stations: %zu passes (%zu visible); largest differences %.3f us, %.2e deg\n",
              sat.name, static_cast<double>(t1.seconds_since(t0) / 86400), count, visible,
              static_cast<double>(worst_t * 1e6L), static_cast<double>(worst_deg));
}

TEST_P(PassesVerify, NumericalAgainstBruteForce) {
  const Sat& sat = GetParam();
  const Sgp4 sgp4(sat.tle);
  const Time t0 = sgp4.epoch();
  const Time t1 = t0.plus_seconds(brute::span_days(1.0L) * 86400);
  const State start = sgp4_fixed(sgp4, t0);
  PassOptions o;
  o.min_elevation_rad = MINEL;
  const std::vector<Station> sts = stations();
  Propagator p(ForceModel::all(), 60);
  const std::vector<std::vector<Pass>> mine = passes(p, start, sts, t1, o);
  ASSERT_EQ(mine.size(), sts.size());
  // The brute force on the same trajectory, step by step.
  std::vector<std::function<long double(const State&)>> g;
  for (const Station& st : sts)
    for (auto& f : brute_functions(st)) g.push_back(f);
  brute::Scan scan(t0, g);
  p.set_step_handler(scan.handler());
  p.propagate(start, t1);
  p.set_step_handler(nullptr);
  long double worst_t = 0, worst_deg = 0;
  std::size_t count = 0;
  for (std::size_t j = 0; j < sts.size(); ++j) {
    const auto want = brute_passes(scan, 4 * j, sts[j]);
    compare(std::string(sat.name) + " (numerical) over " + sts[j].name(), mine[j], want, t0, sts[j], worst_t,
            worst_deg);
    count += mine[j].size();
  }
  std::printf("numerical %s, %.1f days, 3 stations: %zu passes; largest differences %.3f us, %.2e deg\n", sat.name,
              static_cast<double>(t1.seconds_since(t0) / 86400), count, static_cast<double>(worst_t * 1e6L),
              static_cast<double>(worst_deg));
}

INSTANTIATE_TEST_SUITE_P(Sets, PassesVerify, ::testing::ValuesIn(SATS),
                         [](const auto& info) { return std::string(info.param.name); });
