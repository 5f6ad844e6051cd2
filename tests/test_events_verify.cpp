// The built-in detectors against the brute force on trajectories of a LEO,
// a Molniya and a geostationary orbit, numerical (every force, 60 s steps)
// and SGP4: the same events, none missed or doubled at max_check = 60 s,
// each within 1 ms. The brute force's functions are formed independently:
// the Sun by its series and the Earth's orientation by frame_matrix at every
// moment, the geodetic height by ERFA, the elevation by look_angles.
//
// The span is one day here; SATASTRO_EVENTS_DAYS=7 runs the full week
// (tests/events_verify.sh).
#include <gtest/gtest.h>
#include <erfa.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <satastro/astro.h>
#include <satastro/events.h>
#include <satastro/sgp4.h>
#include <satastro/shadow.h>
#include <satastro/station.h>

#include "events_brute.h"

using namespace satastro;

namespace {

const Time T0 = Time::from_utc(2024, 3, 1, 0, 0, 0);

struct Orbit {
  const char* name;
  long double a, e, i, node, argp, m;
  long double height_km;  // a height the orbit crosses steeply
  bool rises;             // it rises over the stations
};

const Orbit ORBITS[] = {
    {"LEO", 6778, 0.002L, 51.6L, 30, 40, 10, 400, true},
    {"Molniya", 26600, 0.74L, 63.4L, 180, 270, 5, 10000, true},
    {"GEO", 42164, 0.001L, 0.05L, 0, 0, 0, 35786, false},
};

TVECT3 lib(const Vec3& v) { return TVECT3{{v[0], v[1], v[2]}}; }

long double shadow_g(const State& s, bool umbra) {
  long double a, b, c;
  brute::exact.at(s);
  SHADOWANGLES(lib(s.position), lib(brute::exact.shadow_sun), a, b, c);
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

// Two stations: one with a constant mask of 5 degrees, one with a mask by
// azimuth (high to the north-east, low to the south).
std::vector<Station> stations() {
  const long double d = GRARAD;
  return {Station::from_degrees(48.85L, 2.35L, 0.035L, Ellipsoid::wgs84(), "constant mask",
                                HorizonMask::constant(5 * d)),
          Station::from_degrees(-33.9L, 18.4L, 0.1L, Ellipsoid::wgs84(), "mask by azimuth",
                                HorizonMask::by_azimuth({{0, 8 * d}, {45 * d, 15 * d}, {120 * d, 3 * d},
                                                         {200 * d, 1 * d}, {300 * d, 6 * d}}))};
}

// The detectors under test and the brute force's functions of them.
void detectors(const Orbit& o, std::vector<EventDetector>& dets,
               std::vector<std::function<long double(const State&)>>& g, std::vector<bool>& expected) {
  const long double h0 = o.height_km;
  dets = {node_detector(), apsis_detector(), umbra_detector(), penumbra_detector(), height_detector(h0)};
  g = {[](const State& s) { return s.position[2]; },
       [](const State& s) {
         return s.position[0] * s.velocity[0] + s.position[1] * s.velocity[1] + s.position[2] * s.velocity[2];
       },
       [](const State& s) { return shadow_g(s, true); }, [](const State& s) { return shadow_g(s, false); },
       [h0](const State& s) { return erfa_height(s) - h0; }};
  expected = {true, true, true, true, true};
  for (const Station& st : stations()) {
    EventDetector c = culmination_detector(st);
    c.direction = EventDirection::Both;
    dets.push_back(elevation_detector(st));
    dets.push_back(c);
    g.push_back([st](const State& s) {
      brute::exact.at(s);
      const LookAngles l = look_angles(st, brute::exact.terr);
      return l.elevation_rad - st.mask().elevation_rad(l.azimuth_rad);
    });
    g.push_back([st](const State& s) { return brute::elevation_rate(st, s); });
    expected.push_back(o.rises);
    expected.push_back(true);
  }
}

// The comparison of the events of one run with the brute force's crossings.
void compare(const std::string& what, const std::vector<EventDetector>& dets, const EventLog& log,
             const brute::Scan& scan, const std::vector<bool>& expected, long double days) {
  long double worst = 0;
  std::size_t total = 0;
  for (std::size_t k = 0; k < dets.size(); ++k) {
    std::vector<const Event*> mine;
    for (const Event& e : log.events)
      if (e.detector == k) mine.push_back(&e);
    const auto& want = scan.crossings(k);
    ASSERT_EQ(mine.size(), want.size()) << what << " " << dets[k].name << " " << k;
    if (expected[k]) {
      EXPECT_GT(want.size(), 0u) << what << " " << dets[k].name;
    }
    for (std::size_t j = 0; j < want.size(); ++j) {
      const long double dx = mine[j]->time().seconds_since(T0) - want[j].x;
      EXPECT_LT(std::fabs(dx), 1e-3L) << what << " " << mine[j]->label << " at " << mine[j]->time().iso_utc(6);
      EXPECT_EQ(mine[j]->increasing, want[j].increasing) << what << " " << dets[k].name;
      worst = std::max(worst, std::fabs(dx));
    }
    total += want.size();
  }
  std::printf("%s, %.1f days: %zu events, the largest difference from the brute force %.3f us\n", what.c_str(),
              static_cast<double>(days), total, static_cast<double>(worst * 1e6L));
}

// A two-line set of the orbit's mean elements (B* 0: no drag).
TwoLineElements set_of(const Orbit& o) {
  TwoLineElements t;
  t.satellite_number = 90010;
  t.epoch_year = 2024;
  t.epoch_day = 61.0L;  // 2024 March 1, 0 h
  t.inclination_deg = o.i;
  t.node_deg = o.node;
  t.eccentricity = o.e;
  t.arg_perigee_deg = o.argp;
  t.mean_anomaly_deg = o.m;
  t.mean_motion = std::sqrt(GEOFM / (o.a * o.a * o.a)) * 86400 / (2 * PI);
  return t;
}

class EventsVerify : public ::testing::TestWithParam<Orbit> {};

}  // namespace

TEST_P(EventsVerify, NumericalAgainstBruteForce) {
  const Orbit& o = GetParam();
  const long double days = brute::span_days(1.0L);
  const State start = from_elements(T0, o.a, o.e, o.i, o.node, o.argp, o.m);
  const Time until = T0.plus_seconds(days * 86400);
  std::vector<EventDetector> dets;
  std::vector<std::function<long double(const State&)>> g;
  std::vector<bool> expected;
  detectors(o, dets, g, expected);
  brute::Scan scan(T0, g);
  EventFinder finder(dets);
  finder.set_limit(until);
  Propagator p(ForceModel::all(), 60);
  p.set_step_handler(combine_step_handlers({finder.handler(), scan.handler()}));
  p.propagate(start, until);
  compare(std::string(o.name) + " numerical", dets, finder.log(), scan, expected, days);
}

TEST_P(EventsVerify, Sgp4AgainstBruteForce) {
  const Orbit& o = GetParam();
  const long double days = brute::span_days(1.0L);
  const Sgp4 sgp4(set_of(o));
  const Time until = T0.plus_seconds(days * 86400);
  std::vector<EventDetector> dets;
  std::vector<std::function<long double(const State&)>> g;
  std::vector<bool> expected;
  detectors(o, dets, g, expected);
  const EventLog log = find_events(sgp4, T0, until, dets);
  brute::Scan scan(T0, g);
  struct View : StepView {
    const Sgp4& s;
    Time a;
    long double d;
    View(const Sgp4& s_, Time a_, long double d_) : s(s_), a(a_), d(d_) {}
    Time start() const override { return a; }
    Time end() const override { return a.plus_seconds(d); }
    long double duration_s() const override { return d; }
    State state_at(long double x) const override { return brute::sgp4_fixed(s, a.plus_seconds(x)); }
  };
  const long double total = until.seconds_since(T0);
  for (long double x = 0; x < total; x += 600) scan.on_step(View(sgp4, T0.plus_seconds(x), std::min(600.0L, total - x)));
  compare(std::string(o.name) + " SGP4", dets, log, scan, expected, days);
}

INSTANTIATE_TEST_SUITE_P(Orbits, EventsVerify, ::testing::ValuesIn(ORBITS),
                         [](const auto& info) { return std::string(info.param.name); });
