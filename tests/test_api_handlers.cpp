// Step and interval handlers of the typed Propagator: they see the
// trajectory without changing a bit of it, their steps tile the call's span,
// and a handler's false ends the call where it says.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <satastro/propagator.h>
#include <satastro/time.h>
#include <satastro/trajectory.h>

#include "test_bits.h"
#include "test_states.h"
#include "test_errors.h"

using namespace satastro;

namespace {

struct Seen {
  std::vector<Time> starts, ends;
  std::vector<long double> durations;
  std::vector<State> ends_state;  // state_at(duration_s()) of each step
  std::vector<State> intervals;
};

// A propagator that records what its handlers see.
void watch(Propagator& p, Seen& seen, long double every_s) {
  p.set_step_handler([&seen](const StepView& s) {
    seen.starts.push_back(s.start());
    seen.ends.push_back(s.end());
    seen.durations.push_back(s.duration_s());
    seen.ends_state.push_back(s.state_at(s.duration_s()));
    return true;
  });
  p.set_interval_handler(every_s, [&seen](const State& s) {
    seen.intervals.push_back(s);
    return true;
  });
}

const Time T0 = Time::parse("2026-12-25T00:00:00Z");

ForceModel all_forces() {
  return ForceModel::all().with_drag(5.0L, 400.0L).with_radiation_pressure(1.1L, 2.0L, 400.0L);
}

}  // namespace

// Forward and backward, the states with handlers are the bits without them;
// the views tile [start, last moment] and end where propagate's states are.
TEST(Handlers, SeeTheTrajectoryWithoutChangingIt) {
  const State s0 = from_elements(T0, 7000.0L, 0.01L, 51.6L, 120.0L, 30.0L, 0.0L);
  struct Case {
    long double sign, step_s, every_s;
  };
  for (const Case c : {Case{1.0L, 120.0L, 500.0L}, Case{-1.0L, 120.0L, 700.0L}, Case{1.0L, 300.0L, 60.0L}}) {
    std::vector<Time> at;
    for (int k = 0; k <= 6; ++k) at.push_back(T0.plus_seconds(c.sign * 1000.0L * k));
    Propagator plain(all_forces(), c.step_s);
    const std::vector<State> want = plain.ephemeris(s0, at);
    Propagator p(all_forces(), c.step_s);
    Seen seen;
    watch(p, seen, c.every_s);
    const std::vector<State> got = p.ephemeris(s0, at);
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t k = 0; k < got.size(); ++k) EXPECT_TRUE(same_state(got[k], want[k])) << k;
    EXPECT_FALSE(p.stopped());

    ASSERT_EQ(seen.starts.size(), static_cast<std::size_t>(p.steps_taken()));
    EXPECT_TRUE(seen.starts.front() == T0);
    EXPECT_TRUE(seen.ends.back() == at.back());
    for (std::size_t k = 0; k + 1 < seen.starts.size(); ++k) EXPECT_TRUE(seen.ends[k] == seen.starts[k + 1]) << k;
    for (std::size_t k = 0; k < seen.durations.size(); ++k) {
      EXPECT_GT(c.sign * seen.durations[k], 0.0L) << k;
      // The step in seconds, from MJDs of about 6e4 days (1e-9 s apart).
      EXPECT_LE(std::fabs(seen.durations[k]), c.step_s + 1e-6L) << k;
      if (k % 7 != 0) continue;
      Propagator q(all_forces(), c.step_s);
      EXPECT_TRUE(same_state(seen.ends_state[k], q.propagate(s0, seen.ends[k]))) << k;
    }
    EXPECT_TRUE(same_state(seen.ends_state.back(), want.back()));

    // The intervals: the start and each every_s on, each the state of
    // propagate at its moment.
    const auto n = static_cast<std::size_t>(std::floor(6000.0L / c.every_s)) + 1;
    ASSERT_EQ(seen.intervals.size(), n);
    EXPECT_TRUE(same_state(seen.intervals.front(), s0));
    for (std::size_t k = 1; k < n; ++k) {
      const Time t = T0.plus_seconds(c.sign * c.every_s * static_cast<long double>(k));
      EXPECT_NEAR(static_cast<double>(seen.intervals[k].epoch.seconds_since(t)), 0.0, 1e-6) << k;
      Propagator q(all_forces(), c.step_s);
      EXPECT_TRUE(same_state(seen.intervals[k], q.propagate(s0, seen.intervals[k].epoch))) << k;
    }
  }
}

// A handler's false ends the call: at the step's end for the step handler,
// at the interval's moment for the interval handler; propagate returns the
// state there, ephemeris the states up to it; the next call runs in full.
TEST(Handlers, FalseStopsTheCallWhereTheHandlerSays) {
  const State s0 = from_elements(T0, 7000.0L, 0.01L, 51.6L, 120.0L, 30.0L, 0.0L);
  const Time to = T0.plus_seconds(6000.0L);
  {
    Propagator p(all_forces(), 120.0L);
    int calls = 0;
    p.set_step_handler([&calls](const StepView&) { return ++calls < 3; });
    const State s = p.propagate(s0, to);
    EXPECT_TRUE(p.stopped());
    EXPECT_EQ(p.steps_taken(), 3);
    EXPECT_NEAR(static_cast<double>(s.epoch.seconds_since(T0)), 360.0, 1e-9);
    Propagator q(all_forces(), 120.0L);
    EXPECT_TRUE(same_state(s, q.propagate(s0, s.epoch)));

    const std::vector<Time> at{T0, T0.plus_seconds(100.0L), T0.plus_seconds(360.0L), T0.plus_seconds(361.0L), to};
    calls = 0;
    const std::vector<State> eph = p.ephemeris(s0, at);
    ASSERT_EQ(eph.size(), 3u);
    EXPECT_TRUE(p.stopped());

    p.set_step_handler({});
    EXPECT_TRUE(same_state(p.propagate(s0, to), q.propagate(s0, to)));
    EXPECT_FALSE(p.stopped());
  }
  {
    Propagator p(all_forces(), 120.0L);
    int calls = 0;
    p.set_interval_handler(250.0L, [&calls](const State&) { return ++calls < 4; });
    const State s = p.propagate(s0, to);
    EXPECT_TRUE(p.stopped());
    EXPECT_NEAR(static_cast<double>(s.epoch.seconds_since(T0)), 750.0, 1e-9);
    Propagator q(all_forces(), 120.0L);
    EXPECT_TRUE(same_state(s, q.propagate(s0, s.epoch)));
    // Stopped at the start: the start state, no step.
    calls = 3;
    EXPECT_TRUE(same_state(p.propagate(s0, to), s0));
    EXPECT_EQ(p.steps_taken(), 0);
  }
}

TEST(Handlers, BadIntervalNamesItsValue) {
  Propagator p(ForceModel::central(), 60.0L);
  for (const long double every : {0.0L, -1.0L, static_cast<long double>(NAN), static_cast<long double>(INFINITY)})
    EXPECT_NE(MESSAGEOF<error>([&] { p.set_interval_handler(every, [](const State&) { return true; }); })
                  .find("Propagator::set_interval_handler: every_s = "),
              std::string::npos)
        << static_cast<double>(every);
}
