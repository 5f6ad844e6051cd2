// The ephemeris handed out state by state: the same trajectory and bits as
// the ephemeris returned whole, in the order of the moments, and an
// exception from the receiver ending the run.
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include <satastro/propagator.h>
#include <satastro/time.h>

#include "test_bits.h"

using namespace satastro;

TEST(PropagatorStream, SameBitsAsTheWholeEphemeris) {
  const Time t0 = Time::parse("2020-01-01T00:00:00Z");
  const State s0{t0, {7000.0L, 0.0L, 0.0L}, {0.0L, 7.5L, 1.0L}};
  const auto make = [](bool adaptive) {
    return adaptive ? Propagator(ForceModel::geopotential(), Tolerance{1.0E-8L})
                    : Propagator(ForceModel::geopotential(), 60.0L);
  };
  for (const auto& [dir, adaptive] : {std::pair{1.0L, false}, std::pair{-1.0L, false}, std::pair{1.0L, true}}) {
    std::vector<Time> at;
    for (int k = 0; k <= 40; ++k) at.push_back(t0.plus_seconds(dir * 137.5L * k));
    Propagator whole = make(adaptive);
    const std::vector<State> eph = whole.ephemeris(s0, at);
    Propagator stream = make(adaptive);
    std::size_t next = 0;
    stream.ephemeris(s0, at, [&](std::size_t k, const State& s) {
      ASSERT_EQ(k, next++);
      EXPECT_TRUE(s.epoch == at[k]);
      for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_TRUE(SAMEBITS(s.position[i], eph[k].position[i])) << k;
        EXPECT_TRUE(SAMEBITS(s.velocity[i], eph[k].velocity[i])) << k;
      }
    });
    EXPECT_EQ(next, at.size());
    EXPECT_EQ(stream.steps_taken(), whole.steps_taken());
  }
}

TEST(PropagatorStream, TheReceiversExceptionEndsTheRun) {
  const Time t0 = Time::parse("2020-01-01T00:00:00Z");
  const State s0{t0, {7000.0L, 0.0L, 0.0L}, {0.0L, 7.5L, 1.0L}};
  std::vector<Time> at;
  for (int k = 0; k <= 10; ++k) at.push_back(t0.plus_seconds(600.0L * k));
  Propagator p(ForceModel::central(), 60.0L);
  std::size_t seen = 0;
  EXPECT_THROW(p.ephemeris(s0, at,
                           [&](std::size_t k, const State&) {
                             ++seen;
                             if (k == 3) throw std::runtime_error("full");
                           }),
               std::runtime_error);
  EXPECT_EQ(seen, 4u);
  // The propagator runs on: the next call is a trajectory of its own.
  EXPECT_EQ(p.ephemeris(s0, at).size(), at.size());
}
