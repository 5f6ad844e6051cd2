// The event search on step views: node and apsis times of Keplerian orbits
// against their closed forms, the order of events of several detectors, the
// directions, a handler's stop, zeros at samples, backward searches, the
// limit of a search, the fixed-interval handler, and the errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <satastro/error.h>
#include <satastro/astro.h>
#include <satastro/events.h>
#include <satastro/sgp4.h>
#include <satastro/shadow.h>
#include <satastro/station.h>
#include <satastro/uncontyp.h>

#include "test_errors.h"

using namespace satastro;

namespace {

// A Keplerian orbit as a trajectory function.
struct Kepler {
  Time epoch;
  long double a, e, i, node, argp, m0;
  long double n() const { return std::sqrt(GEOFM / (a * a * a)); }  // rad/s
  State operator()(const Time& t) const {
    const long double m = m0 + n() * t.seconds_since(epoch) * RADGRA;
    return from_elements(t, a, e, i, node, argp, std::remainder(m, 360.0L));
  }
  // The moment after the epoch when the true anomaly is nu (rad), within the first revolution.
  long double seconds_to(long double nu) const {
    const long double ea = 2 * std::atan(std::sqrt((1 - e) / (1 + e)) * std::tan(nu / 2));
    long double m = ea - e * std::sin(ea) - m0 * GRARAD;
    m = std::fmod(m, 2 * PI);
    if (m < 0) m += 2 * PI;
    return m / n();
  }
};

const Time T0 = Time::from_utc(2024, 5, 1, 0, 0, 0);

std::vector<long double> offsets(const EventLog& log, std::size_t det) {
  std::vector<long double> x;
  for (const Event& e : log.events)
    if (e.detector == det) x.push_back(e.time().seconds_since(T0));
  return x;
}

}  // namespace

// Perigee, apogee and the nodes of a LEO and a Molniya orbit against the
// anomalies where they lie, over several revolutions, labels and
// directions with them.
TEST(Events, NodesAndApsidesOfKeplerOrbits) {
  const Kepler orbits[] = {{T0, 7000, 0.01L, 51.6L, 30, 40, 10}, {T0, 26600, 0.74L, 63.4L, 80, 270, 5}};
  for (const Kepler& k : orbits) {
    const long double period = 2 * PI / k.n();
    const EventLog log = find_events(k, T0, T0.plus_seconds(3.2L * period), {apsis_detector(60), node_detector(60)});
    const std::vector<long double> aps = offsets(log, 0), nod = offsets(log, 1);
    ASSERT_GE(aps.size(), 6u);
    ASSERT_GE(nod.size(), 6u);
    const long double perigee = k.seconds_to(0), apogee = k.seconds_to(PI);
    const long double ascending = k.seconds_to(-k.argp * GRARAD), descending = k.seconds_to(PI - k.argp * GRARAD);
    for (const Event& e : log.events) {
      const long double x = e.time().seconds_since(T0);
      const bool peri = e.label == "perigee", asc = e.label == "ascending node";
      const long double base = e.detector == 0 ? (peri ? perigee : apogee) : (asc ? ascending : descending);
      const long double revs = std::round((x - base) / period);
      EXPECT_NEAR(x, base + revs * period, 2e-6L) << e.label << " a " << static_cast<double>(k.a);
      EXPECT_EQ(e.increasing, e.detector == 0 ? peri : asc) << e.label;
      EXPECT_EQ(e.state.epoch.seconds_since(e.time()), 0.0L);
    }
    // In the trajectory's order.
    for (std::size_t j = 1; j < log.events.size(); ++j)
      EXPECT_LT(log.events[j - 1].time().seconds_since(T0), log.events[j].time().seconds_since(T0));
  }
}

// The same events forward and backward over the same span, in the
// opposite order, the directions in time the same.
TEST(Events, BackwardSearchFindsTheSameEvents) {
  const Kepler k{T0, 7000, 0.01L, 51.6L, 30, 40, 10};
  const Time t1 = T0.plus_seconds(20000);
  const EventLog fwd = find_events(k, T0, t1, {node_detector(), apsis_detector()});
  const EventLog bwd = find_events(k, t1, T0, {node_detector(), apsis_detector()}, 700);
  ASSERT_EQ(fwd.events.size(), bwd.events.size());
  for (std::size_t j = 0; j < fwd.events.size(); ++j) {
    const Event& a = fwd.events[j];
    const Event& b = bwd.events[bwd.events.size() - 1 - j];
    EXPECT_EQ(a.label, b.label);
    EXPECT_EQ(a.increasing, b.increasing);
    EXPECT_NEAR(a.time().seconds_since(b.time()), 0.0L, 2e-6L);
  }
}

// Directions reported, a handler that stops at the second event, and the
// sampling limit: an event pair closer than max_check goes unseen, and is
// found with a finer max_check.
TEST(Events, DirectionsHandlersAndMaxCheck) {
  const Kepler k{T0, 7000, 0.01L, 51.6L, 30, 40, 10};
  const Time t1 = T0.plus_seconds(30000);
  const std::size_t all = find_events(k, T0, t1, {node_detector()}).events.size();
  for (const EventDirection dir : {EventDirection::Increasing, EventDirection::Decreasing}) {
    EventDetector d = node_detector();
    d.direction = dir;
    const EventLog log = find_events(k, T0, t1, {d});
    EXPECT_NEAR(static_cast<double>(log.events.size()), all / 2.0, 0.5);
    for (const Event& e : log.events) EXPECT_EQ(e.increasing, dir == EventDirection::Increasing);
  }
  int calls = 0;
  EventDetector stop = node_detector();
  stop.handler = [&](const Event&) { return ++calls == 2 ? EventAction::Stop : EventAction::Continue; };
  const EventLog stopped = find_events(k, T0, t1, {apsis_detector(), stop});
  EXPECT_TRUE(stopped.stopped);
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(stopped.events.back().detector, 1u);
  EXPECT_EQ(offsets(stopped, 1).size(), 2u);

  // g = sin(2 pi t / 100 s) + 0.998: two zeros 2 s apart every 100 s.
  const EventFunction narrow = [](const State& s) {
    return std::sin(2 * PI * s.epoch.seconds_since(T0) / 100) + 0.998L;
  };
  EXPECT_EQ(find_events(k, T0, T0.plus_seconds(1000), {user_detector("narrow", narrow, 60)}).events.size(), 0u);
  const EventLog fine = find_events(k, T0, T0.plus_seconds(1000), {user_detector("narrow", narrow, 1)});
  EXPECT_EQ(fine.events.size(), 20u);
  EXPECT_EQ(fine.events.front().label, "narrow decreasing");
  // With its rate, pairs 8 s apart every 400 s (none near a sample) are found at max_check = 60 s,
  // at the moments a fine search gives.
  const EventFunction slow = [](const State& s) { return std::sin(2 * PI * (s.epoch.seconds_since(T0) + 30) / 400) + 0.998L; };
  EventDetector turning = user_detector("slow", slow, 60);
  turning.rate = [](const State& s) { return 2 * PI / 400 * std::cos(2 * PI * (s.epoch.seconds_since(T0) + 30) / 400); };
  const EventLog pairs = find_events(k, T0, T0.plus_seconds(4000), {turning});
  const EventLog fine_slow = find_events(k, T0, T0.plus_seconds(4000), {user_detector("slow", slow, 1)});
  EXPECT_EQ(find_events(k, T0, T0.plus_seconds(4000), {user_detector("slow", slow, 60)}).events.size(), 0u);
  ASSERT_EQ(fine_slow.events.size(), 20u);
  ASSERT_EQ(pairs.events.size(), fine_slow.events.size());
  for (std::size_t j = 0; j < pairs.events.size(); ++j) {
    EXPECT_NEAR(pairs.events[j].time().seconds_since(fine_slow.events[j].time()), 0.0L, 2e-6L);
    EXPECT_EQ(pairs.events[j].increasing, fine_slow.events[j].increasing);
  }
}

// An adaptive interval: few samples far from the root, across views and
// backwards, the root found as on the grid.
TEST(Events, AdaptiveInterval) {
  const Kepler k{T0, 7000, 0.01L, 51.6L, 30, 40, 10};
  for (const bool backward : {false, true}) {
    int calls = 0;
    EventDetector d = user_detector("t", [&](const State& s) {
      ++calls;
      return s.epoch.seconds_since(T0) - 15000.5L;
    });
    d.max_check_s = 5000;
    d.check_interval = [](const State&, long double g) { return std::max(std::fabs(g) / 2, 1.0L); };
    const Time a = backward ? T0.plus_seconds(20000) : T0, b = backward ? T0 : T0.plus_seconds(20000);
    const EventLog log = find_events(k, a, b, {d}, 600);
    ASSERT_EQ(log.events.size(), 1u);
    EXPECT_NEAR(log.events[0].time().seconds_since(T0), 15000.5L, 1e-6L);
    EXPECT_EQ(log.events[0].increasing, true);
    EXPECT_LT(calls, 70) << backward;  // 334 on the grid of 60 s
  }
}

// A function exactly 0 at the start and at samples: no event at the start,
// one event at each crossing through a zero sample, none where g touches 0.
TEST(Events, ZerosAtSamples) {
  const Kepler k{T0, 7000, 0.01L, 51.6L, 30, 40, 10};
  // Steps of 60 s from T0: a crossing at 120 s, a touch at 300 s.
  const EventFunction g = [](const State& s) {
    const long double x = std::round(s.epoch.seconds_since(T0) * 1e6L) / 1e6L;  // samples land exactly
    if (x < 200) return x - 120;
    return (x - 300) * (x - 300) / 100;
  };
  const EventLog log = find_events(k, T0, T0.plus_seconds(600), {user_detector("z", g)}, 60);
  ASSERT_EQ(log.events.size(), 1u);
  EXPECT_NEAR(log.events[0].time().seconds_since(T0), 120.0L, 1e-6L);
  EXPECT_TRUE(log.events[0].increasing);
  const EventFunction start_zero = [](const State& s) { return s.epoch.seconds_since(T0); };
  EXPECT_EQ(find_events(k, T0, T0.plus_seconds(600), {user_detector("s", start_zero)}).events.size(), 0u);
}

// A finder with a limit inside a step: events up to it, none after.
TEST(Events, LimitWithinAStep) {
  const Kepler k{T0, 7000, 0.01L, 51.6L, 30, 40, 10};
  const EventLog all = find_events(k, T0, T0.plus_seconds(20000), {node_detector()});
  ASSERT_GE(all.events.size(), 3u);
  const Time lim = all.events[1].time().plus_seconds(1);
  const EventLog cut = find_events(k, T0, lim, {node_detector()}, 3000);
  EXPECT_EQ(cut.events.size(), 2u);
  EXPECT_FALSE(cut.stopped);
}

namespace {

// Views of a trajectory over given offsets, for the handlers.
struct KeplerView : StepView {
  const Kepler& k;
  long double a, b;
  KeplerView(const Kepler& k_, long double a_, long double b_) : k(k_), a(a_), b(b_) {}
  Time start() const override { return T0.plus_seconds(a); }
  Time end() const override { return T0.plus_seconds(b); }
  long double duration_s() const override { return b - a; }
  State state_at(long double x) const override { return k(T0.plus_seconds(a + x)); }
};

}  // namespace

// The fixed-interval handler over uneven steps, forward and backward: each
// moment once (also on a joint of two steps), in order, and its stop.
TEST(Events, FixedIntervalHandler) {
  const Kepler k{T0, 7000, 0.01L, 51.6L, 30, 40, 10};
  struct Case {
    std::vector<long double> joints;  // step ends, s from T0
    long double first, interval;
    std::vector<long double> want;
  };
  const Case cases[] = {
      {{0, 25, 60, 61, 130}, 10, 30, {10, 40, 70, 100, 130}},
      {{0, 30, 60, 90}, 0, 30, {0, 30, 60, 90}},
      {{50, 100}, 0, 30, {60, 90}},
      {{90, 45, 0}, 90, 20, {90, 70, 50, 30, 10}},
  };
  for (const Case& c : cases) {
    std::vector<long double> got;
    const StepHandler h = fixed_interval_handler(T0.plus_seconds(c.first), c.interval, [&](const State& s) {
      got.push_back(s.epoch.seconds_since(T0));
      return true;
    });
    for (std::size_t j = 1; j < c.joints.size(); ++j) EXPECT_TRUE(h(KeplerView(k, c.joints[j - 1], c.joints[j])));
    ASSERT_EQ(got.size(), c.want.size()) << c.first;
    for (std::size_t j = 0; j < got.size(); ++j) EXPECT_NEAR(got[j], c.want[j], 1e-6L);
  }
  int n = 0;
  const StepHandler stop = fixed_interval_handler(T0, 10, [&](const State&) { return ++n < 3; });
  const StepHandler both = combine_step_handlers({stop, [](const StepView&) { return true; }});
  EXPECT_FALSE(both(KeplerView(k, 0, 100)));
  EXPECT_EQ(n, 3);
}

TEST(Events, BadDetectorsAndArguments) {
  const Kepler k{T0, 7000, 0.01L, 51.6L, 30, 40, 10};
  const long double nan = std::numeric_limits<long double>::quiet_NaN();
  EventDetector empty;
  empty.name = "mine";
  EventDetector slow = node_detector();
  slow.max_check_s = 0;
  EventDetector loose = apsis_detector();
  loose.threshold_s = nan;
  struct Bad {
    std::function<void()> call;
    std::string message;
  };
  const Bad bad[] = {
      {[&] { EventFinder f({empty}); }, "EventFinder: detector \"mine\" has no event function"},
      {[&] { EventFinder f({slow}); }, "EventFinder: detector \"node\": max_check_s = 0 is not a finite positive number"},
      {[&] { EventFinder f({loose}); },
       "EventFinder: detector \"apsis\": threshold_s = nan is not a finite positive number"},
      {[&] { user_detector("u", nullptr); }, "user_detector: detector \"u\" has no event function"},
      {[&] { node_detector(-1); }, "node_detector: detector \"node\": max_check_s = -1 is not a finite positive number"},
      // Below the floor a search would not end: refused by every factory and the finder.
      {[&] { node_detector(1e-30L); },
       "node_detector: detector \"node\": max_check_s = 1e-30 s is below 0.001 s, the shortest interval between "
       "samples (a finer one would sample a day more than 86 million times)"},
      {[&] { elevation_detector(Station::from_degrees(0, 0, 0), {}, 0, 9e-4L); },
       "elevation_detector: detector \"elevation\": max_check_s = 0.0009 s is below 0.001 s, the "
       "shortest interval between samples (a finer one would sample a day more than 86 million times)"},
      {[&] {
         EventDetector d = node_detector();
         d.max_check_s = 1e-9L;
         EventFinder f({d});
       },
       "EventFinder: detector \"node\": max_check_s = 1e-09 s is below 0.001 s, the shortest interval between "
       "samples (a finer one would sample a day more than 86 million times)"},
      {[&] { height_detector(nan); }, "height_detector: height_km = nan is not a finite number"},
      {[&] { find_events(k, T0, T0, {}, 0); }, "find_events: view_s = 0 is not a finite positive number"},
      {[&] { find_events(TrajectoryFunction{}, T0, T0, {}); }, "find_events: the trajectory function is empty"},
      {[&] { find_events(k, T0, T0.plus_seconds(100), {user_detector("n", [](const State&) { return NAN; })}); },
       "find_events: detector \"n\" gives NaN at 2024-05-01T00:00:00.000000Z"},
      {[&] { fixed_interval_handler(T0, 0, [](const State&) { return true; }); },
       "fixed_interval_handler: interval_s = 0 is not a finite positive number"},
      {[&] { fixed_interval_handler(T0, 1, nullptr); }, "fixed_interval_handler: the function is empty"},
  };
  for (const Bad& b : bad) EXPECT_EQ(MESSAGEOF<error>(b.call), b.message);
}

// A trajectory that fails on the way (a decay) keeps, in the finder's log,
// the events found before the failure: all of them with one detector, and
// with several those every detector searched past (none of the failing
// step's with the failure in the first).
TEST(Events, AFailureKeepsTheEventsBefore) {
  const Kepler k{T0, 7000, 0.01L, 51.6L, 30, 40, 10};
  const long double fail_at = 20000.0L;
  const TrajectoryFunction failing = [&](const Time& t) {
    if (t.seconds_since(T0) > fail_at) throw error("decayed at " + t.iso_utc(3));
    return k(t);
  };
  const EventLog whole = find_events(k, T0, T0.plus_seconds(30000), {node_detector(), apsis_detector()});
  struct Case {
    long double view_s;
    std::vector<EventDetector> detectors;
    long double kept_to_s;  // every event of the whole search before this is kept, none after fail_at
  };
  const Case cases[] = {
      {30000.0L, {node_detector()}, 19980.0L},                  // one view: up to its last sample before the failure
      {600.0L, {node_detector(), apsis_detector()}, 19800.0L},  // the views before the failing one
  };
  for (const Case& c : cases) {
    EventFinder finder(c.detectors);
    EXPECT_EQ(MESSAGEOF<error>([&] { finder.run(failing, T0, T0.plus_seconds(30000), c.view_s); }).rfind("decayed at", 0),
              0U);
    std::vector<std::string> labels;
    for (const EventDetector& d : c.detectors) labels.insert(labels.end(), {d.increasing_label, d.decreasing_label});
    std::vector<long double> expected, kept;
    for (const Event& e : whole.events)
      if (std::count(labels.begin(), labels.end(), e.label) && e.time().seconds_since(T0) < c.kept_to_s)
        expected.push_back(e.time().seconds_since(T0));
    for (const Event& e : finder.log().events) kept.push_back(e.time().seconds_since(T0));
    EXPECT_EQ(kept, expected) << c.view_s;
    EXPECT_GE(kept.size(), 6U);
  }
}

// The detectors' Earth orientation and Sun, interpolated between the nodes
// of their grids, against the exact routines at moments over a month.
TEST(Events, GridsAgainstTheExactRoutines) {
  const Station st = Station::from_degrees(48.85L, 2.35L, 0.035L);
  EventDetector elev = elevation_detector(st);
  EventDetector umbra = umbra_detector();
  EventDetector umbra_geometric = umbra_detector(60, ShadowSun::Geometric);
  TwoLineElements t;
  t.satellite_number = 1;
  t.epoch_year = 2024;
  t.epoch_day = 122.0L;
  t.inclination_deg = 51.6L;
  t.node_deg = 10;
  t.eccentricity = 0.001L;
  t.mean_motion = 15.5L;
  const Sgp4 sgp4(t);
  const TrajectoryFunction f = sgp4_trajectory(sgp4);
  long double worst_el = 0, worst_sat = 0, worst_sun = 0, shift = 0;
  for (long double x = 0; x < 30 * 86400; x += 3917.3L) {
    const Time at = T0.plus_seconds(x);
    const State s = f(at);
    const State teme = sgp4.at(at);
    const Vec3 want = satastro::apply(frame_matrix(Frame::TEME, Frame::Fixed, at), teme.position);
    for (std::size_t k = 0; k < 3; ++k) worst_sat = std::max(worst_sat, std::fabs(s.position[k] - want[k]) / 7000);
    const LookAngles l = look_angles(st, s);
    worst_el = std::max(worst_el, std::fabs(elev.g(s) - l.elevation_rad));
    // Each Sun of the shadow against its exact place: the apparent one
    // (the default) and the geometric one.
    for (const auto& [det, sun] : {std::pair{&umbra, shadow_sun_position(at)},
                                   std::pair{&umbra_geometric, sun_position(at)}}) {
      long double a, b, c;
      SHADOWANGLES(TVECT3{{s.position[0], s.position[1], s.position[2]}}, TVECT3{{sun[0], sun[1], sun[2]}}, a, b, c);
      worst_sun = std::max(worst_sun, std::fabs(det->g(s) - (c - (b - a))));
    }
    shift = std::max(shift, std::fabs(umbra.g(s) - umbra_geometric.g(s)));
  }
  EXPECT_LT(worst_sat, 5e-11L);
  EXPECT_LT(worst_el, 5e-11L);
  EXPECT_LT(worst_sun, 5e-11L);
  // The two Suns 20.5 arcsec apart: the shadow functions differ by up to that.
  EXPECT_GT(shift, 5e-5L);
  EXPECT_LT(shift, 1.05e-4L);
}
