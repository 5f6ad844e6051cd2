// One trajectory on several threads: helpers forming the moment work of the
// coming steps change no bit of any state, forward or backward, across a
// leap second, and stop on every way out of a call (a re-entry, a handler's
// exception or stop, a destroyed propagator).
#include <gtest/gtest.h>

#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include <satastro/propagator.h>
#include <satastro/time.h>
#include <satastro/trajectory.h>

#include "test_bits.h"
#include "test_states.h"

using namespace satastro;

namespace {

struct Case {
  const char* name;
  const char* epoch;
  long double a_km, e, i_deg;
  long double span_s;  // negative: backwards
};

// LEO and Molniya for a day each way; one across the leap second of
// 2016-12-31 (the clock's TT steps inside the helpers' moments too).
const Case cases[] = {
    {"LEO forward", "2010-03-21T06:00:00Z", 6878.0L, 0.001L, 51.6L, 86400.0L},
    {"Molniya forward", "2010-03-21T06:00:00Z", 26554.0L, 0.72L, 63.4L, 86400.0L},
    {"LEO backward", "2010-03-21T06:00:00Z", 6878.0L, 0.001L, 51.6L, -43200.0L},
    {"across a leap second", "2016-12-31T18:00:00Z", 7200.0L, 0.01L, 98.0L, 43200.0L},
};

}  // namespace

TEST(Concurrency, PropagatorWithHelperThreadsGivesTheSerialBits) {
  const ForceModel model = ForceModel::all().with_drag(5.0L, 400.0L).with_radiation_pressure(1.3L, 20.0L, 1000.0L);
  for (const Case& c : cases) {
    const Time t0 = Time::parse(c.epoch);
    const State s0 = from_elements(t0, c.a_km, c.e, c.i_deg, 10.0L, 20.0L, 30.0L);
    std::vector<Time> at;
    for (int k = 1; k <= 4; ++k) at.push_back(t0.plus_seconds(c.span_s * static_cast<long double>(k) / 4.0L));
    Propagator serial(model, 300.0L);
    const std::vector<State> want = serial.ephemeris(s0, at);
    for (unsigned threads : {2u, 3u, 4u, 8u}) {
      Propagator p(model, 300.0L);
      p.set_threads(threads);
      EXPECT_EQ(p.threads(), threads);
      const std::vector<State> got = p.ephemeris(s0, at);
      ASSERT_EQ(got.size(), want.size()) << c.name;
      for (std::size_t k = 0; k < want.size(); ++k)
        EXPECT_TRUE(same_state(got[k], want[k])) << c.name << ", " << threads << " threads, moment " << k;
      EXPECT_EQ(p.steps_taken(), serial.steps_taken()) << c.name;
    }
  }
}

TEST(Concurrency, PropagatorHelpersStopOnEveryWayOut) {
  const ForceModel model = ForceModel::all();
  const Time t0 = Time::parse("2010-03-21T06:00:00Z");
  // A re-entry mid-way: from apogee, a perigee below the surface is met
  // half a revolution (about 200 steps) later.
  const State low = from_elements(t0, 8000.0L, 0.22L, 51.6L, 10.0L, 20.0L, 180.0L);
  Propagator p(model, 60.0L);
  p.set_threads(3);
  EXPECT_THROW(p.propagate(low, t0.plus_seconds(86400.0L)), reentry_error);

  // A handler's exception, and a handler's stop, in the 30th step.
  const State leo = from_elements(t0, 6878.0L, 0.001L, 51.6L, 10.0L, 20.0L, 30.0L);
  int steps = 0;
  p.set_step_handler([&steps](const StepView&) {
    if (++steps == 30) throw std::runtime_error("handler");
    return true;
  });
  EXPECT_THROW(p.propagate(leo, t0.plus_seconds(86400.0L)), std::runtime_error);
  int q_steps = 0;
  steps = 0;
  p.set_step_handler([&steps](const StepView&) { return ++steps < 30; });
  Propagator q(model, 60.0L);
  q.set_step_handler([&q_steps](const StepView&) { return ++q_steps < 30; });
  const State stopped = p.propagate(leo, t0.plus_seconds(86400.0L));
  EXPECT_TRUE(p.stopped());
  EXPECT_TRUE(same_state(stopped, q.propagate(leo, t0.plus_seconds(86400.0L))));

  // The same propagator once more, then destroyed right after its call.
  {
    Propagator r(model, 300.0L);
    r.set_threads(2);
    r.propagate(leo, t0.plus_seconds(86400.0L));
  }
  Propagator bad(model, 300.0L);
  EXPECT_THROW(bad.set_threads(0), error);
}

TEST(Concurrency, PropagateManyInEveryWayOfSharingTheWorkGivesTheSerialBits) {
  // Fewer orbits than threads (one orbit a thread and helpers for the
  // moments), and as many or more (the orbits in turn on a table of each
  // window's moments): each orbit the bits of its own Propagator.
  const ForceModel model = ForceModel::all().with_drag(5.0L, 400.0L);
  const Time t0 = Time::parse("2020-06-01T00:00:00Z");
  const Time t1 = t0.plus_seconds(2.0L * 3600.0L);
  std::vector<State> starts;
  for (int k = 0; k < 150; ++k)
    starts.push_back(from_elements(t0, 6900.0L + 150.0L * k, 0.001L + 0.002L * (k % 7), 97.0L - 0.5L * k,
                                   7.0L * k, 13.0L * k, 29.0L * k));
  std::vector<State> serial;
  for (const State& s : starts) serial.push_back(Propagator(model, 300.0L).propagate(s, t1));
  struct Sharing {
    std::size_t orbits;
    unsigned threads;
  };
  for (const Sharing c : {Sharing{1, 4}, Sharing{3, 8}, Sharing{5, 5}, Sharing{150, 2}, Sharing{150, 3}}) {
    const std::vector<State> many =
        propagate_many(model, std::span<const State>(starts.data(), c.orbits), t1, 300.0L, c.threads);
    ASSERT_EQ(many.size(), c.orbits);
    for (std::size_t k = 0; k < c.orbits; ++k)
      EXPECT_TRUE(same_state(many[k], serial[k])) << c.orbits << " orbits, " << c.threads << " threads, orbit " << k;
  }

  // Spans of more than one window of steps (260 steps of 20 s): the orbits
  // go on from window to window with their own state.
  {
    const Time t2 = t0.plus_seconds(260.0L * 20.0L);
    std::vector<State> serial2;
    for (std::size_t k = 0; k < 4; ++k) serial2.push_back(Propagator(model, 20.0L).propagate(starts[k], t2));
    for (const unsigned threads : {1u, 3u}) {
      const std::vector<State> many = propagate_many(model, std::span<const State>(starts.data(), 4), t2, 20.0L, threads);
      for (std::size_t k = 0; k < 4; ++k)
        EXPECT_TRUE(same_state(many[k], serial2[k])) << threads << " threads, orbit " << k;
    }
  }

  // A re-entry among orbits that share a feed ends the call with its error,
  // and the other orbits' threads do not wait for the one that ended.
  std::vector<State> with_low(starts.begin(), starts.begin() + 3);
  with_low[1] = from_elements(t0, 8000.0L, 0.22L, 51.6L, 10.0L, 20.0L, 180.0L);
  EXPECT_THROW(propagate_many(model, with_low, t0.plus_seconds(86400.0L), 60.0L, 8), reentry_error);

  // Of two orbits that enter the Earth, the first by the orbits' order is
  // reported on any number of threads, also when the other one enters
  // first in time, a window of steps earlier (perigees 6000 km from the
  // centre, a period of 218 minutes: orbit 1 comes down in step 306 of
  // 20 s, orbit 2 in step 91).
  const std::vector<State> falling{starts[0], from_elements(t0, 12000.0L, 0.5L, 30.0L, 0.0L, 0.0L, 181.0L),
                                   from_elements(t0, 12000.0L, 0.5L, 30.0L, 0.0L, 0.0L, 300.0L)};
  for (const unsigned threads : {1u, 2u, 3u}) {
    try {
      propagate_many(model, falling, t0.plus_seconds(3.0L * 3600.0L), 20.0L, threads);
      ADD_FAILURE() << "no exception, " << threads << " threads";
    } catch (const reentry_error& e) {
      EXPECT_NE(std::string(e.what()).find("propagate_many: orbit 1: the orbit enters the Earth"), std::string::npos)
          << threads << " threads: " << e.what();
    }
  }
}

// Orbits of one epoch with models of their own, their states at the same
// moments: each orbit's states and failure are those of its own
// Propagator, on any number of threads; a failure ends only its orbit.
TEST(Concurrency, EphemerisManyGivesEachOrbitsPropagatorStatesAndFailure) {
  const Time t0 = Time::parse("2020-06-01T00:00:00Z");
  const ForceModel all = ForceModel::all();
  std::vector<ForceModel> models;
  std::vector<State> starts;
  for (int k = 0; k < 6; ++k) {
    models.push_back(all.with_drag(2.0L + k, 400.0L));
    starts.push_back(from_elements(t0, 6900.0L + 900.0L * k, 0.001L + 0.01L * k, 97.0L - 9.0L * k, 7.0L * k,
                                   13.0L * k, 29.0L * k));
  }
  // Orbit 2 comes down in step 91 of 20 s; orbit 4 starts underground.
  starts[2] = from_elements(t0, 12000.0L, 0.5L, 30.0L, 0.0L, 0.0L, 300.0L);
  starts[4] = State{t0, {6000.0L, 0.0L, 0.0L}, {0.0L, 7.5L, 0.0L}};
  std::vector<Time> at;
  for (int j = 0; j <= 30; ++j) at.push_back(t0.plus_seconds(200.0L * j));  // 300 steps: two windows

  struct Own {
    std::vector<State> states;
    std::string failure;
  };
  std::vector<Own> own(starts.size());
  for (std::size_t k = 0; k < starts.size(); ++k) {
    Propagator p(models[k], 20.0L);
    try {
      p.ephemeris(starts[k], at, [&](std::size_t, const State& s) { own[k].states.push_back(s); });
    } catch (const std::exception& e) {
      own[k].failure = e.what();
    }
  }
  ASSERT_FALSE(own[2].failure.empty());
  ASSERT_FALSE(own[4].failure.empty());
  for (const unsigned threads : {1u, 3u}) {
    std::vector<std::vector<State>> got(starts.size());
    std::mutex hold;
    const std::vector<OrbitRun> runs =
        ephemeris_many(models, starts, at, 20.0L, threads, [&](std::size_t k, std::size_t j, const State& s) {
          const std::lock_guard<std::mutex> lock(hold);
          EXPECT_EQ(j, got[k].size()) << "orbit " << k;
          got[k].push_back(s);
        });
    ASSERT_EQ(runs.size(), starts.size());
    for (std::size_t k = 0; k < starts.size(); ++k) {
      EXPECT_EQ(got[k].size(), own[k].states.size()) << threads << " threads, orbit " << k;
      for (std::size_t j = 0; j < std::min(got[k].size(), own[k].states.size()); ++j)
        EXPECT_TRUE(same_state(got[k][j], own[k].states[j])) << threads << " threads, orbit " << k << ", moment " << j;
      std::string failure;
      if (runs[k].failure) {
        try {
          std::rethrow_exception(runs[k].failure);
        } catch (const std::exception& e) {
          failure = e.what();
        }
      }
      EXPECT_EQ(failure, own[k].failure) << threads << " threads, orbit " << k;
    }
  }

  // An exception from the callback ends the call, and is thrown from it.
  EXPECT_THROW(ephemeris_many(std::span<const ForceModel>(&all, 1), starts, at, 20.0L, 3,
                              [](std::size_t, std::size_t j, const State&) {
                                if (j == 5) throw std::runtime_error("full");
                              }),
               std::runtime_error);
  // Models neither one nor one an orbit.
  EXPECT_THROW(ephemeris_many(std::span<const ForceModel>(models.data(), 2), starts, at, 20.0L, 3,
                              [](std::size_t, std::size_t, const State&) {}),
               error);
}
