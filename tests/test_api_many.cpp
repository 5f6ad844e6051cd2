// propagate_many under pressure: a request to stop between steps, a number
// of threads beyond any use, and a system that cannot start the threads.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <optional>
#include <span>
#include <thread>
#include <vector>

#include <satastro/propagator.h>
#include <satastro/time.h>

#include "test_bits.h"
#include "test_errors.h"
#include "test_states.h"

using namespace satastro;

namespace {

bool same_states(const std::vector<State>& a, const std::vector<State>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t j = 0; j < a.size(); ++j)
    for (std::size_t k = 0; k < 3; ++k)
      if (!SAMEBITS(a[j].position[k], b[j].position[k]) || !SAMEBITS(a[j].velocity[k], b[j].velocity[k]))
        return false;
  return true;
}

std::vector<State> orbits(const Time& t0, int n) {
  std::vector<State> v;
  for (int k = 0; k < n; ++k)
    v.push_back(from_elements(t0, 7000.0L + 10.0L * k, 0.001L, 51.6L, 3.0L * k, 20.0L, 7.0L * k));
  return v;
}

}  // namespace

// A flag set while the threads run stops them between steps; a flag set
// before the call stops it at once; a flag never set changes no bit.
TEST(ManyOrbits, CancelStopsBetweenStepsAndJoinsEveryThread) {
  const Time t0 = Time::parse("2026-12-25T00:00:00Z");
  const std::vector<State> starts = orbits(t0, 8);
  const ForceModel model = ForceModel::geopotential();

  std::atomic<bool> clear{false};
  const Time t1 = t0.plus_seconds(1800.0L);
  EXPECT_TRUE(same_states(propagate_many(model, starts, t1, 60.0L, 3, clear), propagate_many(model, starts, t1, 60.0L, 3)));

  std::atomic<bool> set{true};
  EXPECT_NE(MESSAGEOF<cancelled_error>([&] { propagate_many(model, starts, t1, 60.0L, 2, set); })
                .find("propagate_many: cancelled"),
            std::string::npos);

  // A hundred days in one-second steps (under the limit of steps) would
  // run for hours: stopped after 0.2 s.
  for (unsigned threads : {1u, 4u}) {
    std::atomic<bool> stop{false};
    std::thread setter([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      stop = true;
    });
    const std::string m = MESSAGEOF<cancelled_error>(
        [&] { propagate_many(model, starts, t0.plus_seconds(8.64e6L), 1.0L, threads, stop); });
    setter.join();
    EXPECT_EQ(m, "propagate_many: cancelled") << threads;
  }
}

// Any number of threads gives the serial bits: far more than the orbits or
// the cores, and more than the system would start.
TEST(ManyOrbits, ThreadsBeyondAnyUseAreCapped) {
  const Time t0 = Time::parse("2026-12-25T00:00:00Z");
  const std::vector<State> starts = orbits(t0, 300);
  const Time t1 = t0.plus_seconds(120.0L);
  const std::vector<State> serial = propagate_many(ForceModel::central(), starts, t1, 60.0L, 1);
  for (unsigned threads : {299u, 300u, 1000000u, 4294967295u})
    EXPECT_TRUE(same_states(propagate_many(ForceModel::central(), starts, t1, 60.0L, threads), serial)) << threads;
}

// With an address space too small for another thread's stack, the threads
// that cannot be started run their part on the calling thread: the same
// bits, no abort. (In a child process, whose limit the tests do not share.)
TEST(ManyOrbits, ThreadsTheSystemCannotStartRunOnTheCaller) {
  const Time t0 = Time::parse("2026-12-25T00:00:00Z");
  const std::vector<State> starts = orbits(t0, 64);
  const Time t1 = t0.plus_seconds(300.0L);
  const std::vector<State> serial = propagate_many(ForceModel::central(), starts, t1, 60.0L, 1);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    long pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    const rlim_t now = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
    const rlimit lim{now + (32u << 20), now + (32u << 20)};  // room for the work, not for 64 stacks of 8 MB
    setrlimit(RLIMIT_AS, &lim);
    int status = 3;
    try {
      status = same_states(propagate_many(ForceModel::central(), starts, t1, 60.0L, 64), serial) ? 0 : 1;
    } catch (...) {
      status = 2;
    }
    _exit(status);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "the child ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// A propagator moved from throws, naming the call, at each of its members.
TEST(ManyOrbits, AMovedFromPropagatorThrowsInsteadOfDereferencingNothing) {
  const Time t0 = Time::parse("2026-12-25T00:00:00Z");
  const State s = orbits(t0, 1).front();
  Propagator a(ForceModel::central(), 60.0L);
  Propagator b(std::move(a));
  const std::function<void()> calls[] = {
      [&] { a.propagate(s, t0); }, [&] { a.ephemeris(s, std::span<const Time>(&t0, 1)); },
      [&] { a.lowest_height_km(); }, [&] { a.steps_taken(); }, [&] { a.model(); }, [&] { a.step_s(); },
      [&] { a.set_progress({}); }};
  for (const auto& call : calls)
    EXPECT_NE(MESSAGEOF<error>(call).find("this Propagator was moved from"), std::string::npos);
  EXPECT_NO_THROW(b.propagate(s, t0.plus_seconds(60.0L)));
  a = std::move(b);  // assigned again, it works
  EXPECT_NO_THROW(a.propagate(s, t0.plus_seconds(60.0L)));
}

// A Time and a ForceModel are values: moved from (by construction or by
// assignment), each keeps what it held and gives the same bits, where they
// held nothing before (a null leap-second table or model: a crash).
TEST(ManyOrbits, AMovedFromTimeOrForceModelKeepsItsValue) {
  const Time t0 = Time::parse("2016-12-31T23:59:60.5Z");
  const ForceModel all = ForceModel::all().with_drag(5.0L, 400.0L);
  for (const bool by_assignment : {false, true}) {
    Time t = t0;
    ForceModel m = all;
    std::optional<Time> t_to;
    std::optional<ForceModel> m_to;
    if (by_assignment) {
      t_to = Time::parse("2000-01-01T00:00:00Z");
      m_to = ForceModel::central();
      *t_to = std::move(t);
      *m_to = std::move(m);
    } else {
      t_to.emplace(std::move(t));
      m_to.emplace(std::move(m));
    }
    EXPECT_EQ(t.iso_utc(3), "2016-12-31T23:59:60.500Z") << by_assignment;  // NOLINT(bugprone-use-after-move)
    EXPECT_EQ(t.tt_minus_utc(), t0.tt_minus_utc()) << by_assignment;      // NOLINT(bugprone-use-after-move)
    EXPECT_EQ(t.plus_seconds(1.0L).iso_utc(3), "2017-01-01T00:00:00.500Z") << by_assignment;
    EXPECT_EQ(m.selection(), 'A') << by_assignment;  // NOLINT(bugprone-use-after-move)
    const State s = from_elements(Time::parse("2020-06-01T00:00:00Z"), 7000.0L, 0.01L, 51.6L, 0.0L, 0.0L, 0.0L);
    const Time end = s.epoch.plus_seconds(600.0L);
    EXPECT_TRUE(same_state(Propagator(m, 60.0L).propagate(s, end), Propagator(all, 60.0L).propagate(s, end)))
        << by_assignment;
    EXPECT_TRUE(*t_to == t0 && m_to->selection() == 'A') << by_assignment;
  }
}
