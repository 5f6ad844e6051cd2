// The built-in detectors against the brute force on numerical trajectories
// of a LEO, a Molniya and a geostationary orbit (every force, 60 s steps):
// the same events, none missed or doubled at max_check = 60 s, each within
// 1 ms. The brute force's functions are formed independently: the Sun by
// its series at every moment, the geodetic height by ERFA.
//
// The span is one day here; SATASTRO_EVENTS_DAYS=7 runs the full week
// (tests/events_verify.sh).
#include <gtest/gtest.h>
#include <erfa.h>

#include <cmath>
#include <string>
#include <vector>

#include <satastro/astro.h>
#include <satastro/events.h>
#include <satastro/shadow.h>

#include "events_brute.h"

using namespace satastro;

namespace {

const Time T0 = Time::from_utc(2024, 3, 1, 0, 0, 0);

struct Orbit {
  const char* name;
  long double a, e, i, node, argp, m;
  long double height_km;  // a height the orbit crosses steeply
};

const Orbit ORBITS[] = {
    {"LEO", 6778, 0.002L, 51.6L, 30, 40, 10, 400},
    {"Molniya", 26600, 0.74L, 63.4L, 180, 270, 5, 10000},
    {"GEO", 42164, 0.001L, 0.05L, 0, 0, 0, 35786},
};

TVECT3 lib(const Vec3& v) { return TVECT3{{v[0], v[1], v[2]}}; }

long double shadow_g(const State& s, bool umbra) {
  long double a, b, c;
  SHADOWANGLES(lib(s.position), lib(sun_position(s.epoch)), a, b, c);
  return umbra ? c - (b - a) : c - (a + b);
}

// The height by ERFA from the true system of date.
long double erfa_height(const State& s) {
  const Vec3 r = satastro::apply(frame_matrix(Frame::Fixed, Frame::True, s.epoch), s.position);
  double xyz[3] = {static_cast<double>(r[0]), static_cast<double>(r[1]), static_cast<double>(r[2])};
  double elong, phi, h;
  eraGc2gde(static_cast<double>(GEOR0), static_cast<double>(GEOAL), xyz, &elong, &phi, &h);
  return h;
}

class EventsVerify : public ::testing::TestWithParam<Orbit> {};

}  // namespace

TEST_P(EventsVerify, NumericalAgainstBruteForce) {
  const Orbit& o = GetParam();
  const long double days = brute::span_days(1.0L);
  const State start = from_elements(T0, o.a, o.e, o.i, o.node, o.argp, o.m);
  const Time until = T0.plus_seconds(days * 86400);
  const long double h0 = o.height_km;
  std::vector<EventDetector> dets = {node_detector(), apsis_detector(), umbra_detector(), penumbra_detector(),
                                     height_detector(h0)};
  brute::Scan scan(T0, {[](const State& s) { return s.position[2]; },
                        [](const State& s) {
                          return s.position[0] * s.velocity[0] + s.position[1] * s.velocity[1] +
                                 s.position[2] * s.velocity[2];
                        },
                        [](const State& s) { return shadow_g(s, true); },
                        [](const State& s) { return shadow_g(s, false); },
                        [h0](const State& s) { return erfa_height(s) - h0; }});
  EventFinder finder(dets);
  finder.set_limit(until);
  Propagator p(ForceModel::all(), 60);
  p.set_step_handler(combine_step_handlers({finder.handler(), scan.handler()}));
  p.propagate(start, until);
  const EventLog& log = finder.log();
  long double worst = 0;
  std::size_t total = 0;
  for (std::size_t k = 0; k < dets.size(); ++k) {
    std::vector<const Event*> mine;
    for (const Event& e : log.events)
      if (e.detector == k) mine.push_back(&e);
    const auto& want = scan.crossings(k);
    ASSERT_EQ(mine.size(), want.size()) << o.name << " " << dets[k].name;
    EXPECT_GT(want.size(), 0u) << o.name << " " << dets[k].name;
    for (std::size_t j = 0; j < want.size(); ++j) {
      const long double dx = mine[j]->time().seconds_since(T0) - want[j].x;
      EXPECT_LT(std::fabs(dx), 1e-3L) << o.name << " " << mine[j]->label << " at " << mine[j]->time().iso_utc(6);
      EXPECT_EQ(mine[j]->increasing, want[j].increasing) << o.name << " " << dets[k].name;
      worst = std::max(worst, std::fabs(dx));
    }
    total += want.size();
  }
  std::printf("%s, %.1f days: %zu events, the largest difference from the brute force %.3f us\n", o.name,
              static_cast<double>(days), total, static_cast<double>(worst * 1e6L));
}

INSTANTIATE_TEST_SUITE_P(Orbits, EventsVerify, ::testing::ValuesIn(ORBITS),
                         [](const auto& info) { return std::string(info.param.name); });
