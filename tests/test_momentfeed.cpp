// The moment work formed ahead on a helper thread: a trajectory fed by it
// has the bits of the same trajectory without it, whether the helper foresaw
// every moment, none, or was stopped mid-way; the helper joins on every exit.
#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <stdexcept>
#include <thread>

#include <satastro/momentfeed.h>
#include <satastro/unevprog.h>
#include <satastro/uneverim.h>
#include <satastro/unforces.h>
#include <satastro/unforsop.h>
#include <satastro/unforatm.h>
#include <satastro/unharmcs.h>

#include "test_bits.h"

namespace satastro {
namespace {

// One all-forces trajectory on its own contexts: an eccentric orbit with
// radiation pressure and drag, two days of 300 s steps.
struct Trajectory {
  TFORCEMODEL model;
  TMOMENTCACHE cache;
  TDRAGSTATE drag;
  TEVERSTATE ever;
  TFORCECONTEXT ctx{&model, &cache, &drag};
  TEVERPROGRESULT res;
  static constexpr long double T0 = 55000.25L, T1 = 55002.25L, STEP = 300.0L;

  Trajectory() {
    HARMCSVALUEX(model.HARM);
    model.SATREFLCOEF = TOGETREFLVALUE(1.1L, 2.0L, 400.0L);
    model.SATBALLCOEF = TOGETBALLVALUE(5.0L, 400.0L);
  }
  // The start state, km and km/s, fixed system.
  static TVECT3 r0() { return TVECT3{{7000.0L, 0.0L, 0.0L}}; }
  static TVECT3 v0() { return TVECT3{{0.0L, 6.0L, 6.5L}}; }
  void go(const TRIGHTHAND& rhs, long double until = T1) {
    EVERPROGNOSX(ever, rhs, T0, r0(), v0(), until, STEP, 0, nullptr, nullptr, res);
  }
  void go() { go(FORCERIGHTHAND(ctx)); }
};

bool same_result(const TEVERPROGRESULT& a, const TEVERPROGRESULT& b) {
  return a.NSTEPS == b.NSTEPS && SAMEBITS(a.REND, b.REND) && SAMEBITS(a.VEND, b.VEND) && SAMEBITS(a.RFIN, b.RFIN) &&
         SAMEBITS(a.VFIN, b.VFIN) && SAMEBITS(a.TEND, b.TEND);
}

TEST(Concurrency, MomentFeedGivesTheBitsOfTheTrajectoryWithoutIt) {
  auto plain = std::make_unique<Trajectory>();
  plain->go();
  ASSERT_GT(plain->res.NSTEPS, 500);

  // Foreseen right: the moments come from the helper, but for those the
  // integrator formed itself where the helper had no core at the time (a
  // reader never waits on a helper that makes no progress).
  auto fed = std::make_unique<Trajectory>();
  {
    TMOMENTFEED feed(EVERSTEPMOMENTS(*fed->ever.TABLES, Trajectory::T0, Trajectory::T1, Trajectory::STEP), 4);
    fed->cache.FEED = &feed;
    fed->go();
    fed->cache.FEED = nullptr;
    EXPECT_TRUE(feed.ACTIVE());
    EXPECT_GT(feed.HITS(), 0);
    EXPECT_LE(feed.HITS(), NFEEDNODES * plain->res.NSTEPS);
  }
  EXPECT_TRUE(same_result(fed->res, plain->res));

  // Foreseen wrong (the steps of another start and step size): nothing is taken, the
  // integrator forms every moment itself, and nothing waits for ever.
  auto wrong = std::make_unique<Trajectory>();
  {
    TMOMENTFEED feed(EVERSTEPMOMENTS(*wrong->ever.TABLES, Trajectory::T0 + 1.0L / 86400.0L, Trajectory::T1, 290.0L), 2);
    wrong->cache.FEED = &feed;
    wrong->go();
    wrong->cache.FEED = nullptr;
    EXPECT_EQ(feed.HITS(), 0);
  }
  EXPECT_TRUE(same_result(wrong->res, plain->res));

  // The helper ends before the trajectory (it foresees one day of two).
  auto shorter = std::make_unique<Trajectory>();
  {
    TMOMENTFEED feed(EVERSTEPMOMENTS(*shorter->ever.TABLES, Trajectory::T0, Trajectory::T0 + 1.0L, Trajectory::STEP), 8);
    shorter->cache.FEED = &feed;
    shorter->go();
    shorter->cache.FEED = nullptr;
    EXPECT_GT(feed.HITS(), 0);
    EXPECT_LT(feed.HITS(), NFEEDNODES * plain->res.NSTEPS);
  }
  EXPECT_TRUE(same_result(shorter->res, plain->res));
}

TEST(Concurrency, MomentFeedReaderDoesNotWaitOnAHelperThatMakesNoProgress) {
  // The helper is held inside the steps' function from step 3 on, as a
  // helper whose core a busy machine took: the trajectory goes on without
  // it (its moments formed by the integrator, the same bits), having taken
  // what was formed before, and the feed stops once the helper is let go.
  auto plain = std::make_unique<Trajectory>();
  plain->go();
  auto fed = std::make_unique<Trajectory>();
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  TFEEDSTEPFUNC steps = EVERSTEPMOMENTS(*fed->ever.TABLES, Trajectory::T0, Trajectory::T1, Trajectory::STEP);
  const std::thread::id reader = std::this_thread::get_id();  // the reader's own copy is not held
  {
    TMOMENTFEED feed(
        [steps, released, reader](long n, TFEEDMOMENT* m) mutable {
          if (n >= 3 && std::this_thread::get_id() != reader) released.wait();
          return steps(n, m);
        },
        4);
    fed->cache.FEED = &feed;
    fed->go();
    fed->cache.FEED = nullptr;
    EXPECT_LE(feed.HITS(), 3 * NFEEDNODES);
    release.set_value();
  }
  EXPECT_TRUE(same_result(fed->res, plain->res));
}

TEST(Concurrency, MomentFeedJoinsWhenTheTrajectoryEndsByAnException) {
  // The right-hand side throws in the 40th step; the feed, destroyed while
  // its helper is ahead, stops and joins.
  auto run = std::make_unique<Trajectory>();
  struct Counting {
    TFORCECONTEXT* ctx;
    long calls = 0;
  } counting{&run->ctx};
  const TRIGHTHAND throwing{[](void* c, long double T, const TVECT3& RC, const TVECT3& VC, TVECT3& F) {
                              Counting& x = *static_cast<Counting*>(c);
                              if (++x.calls == 40 * 29) throw std::runtime_error("stop");
                              CLCRIGHTHANDCOORX(*x.ctx->MODEL, x.ctx->CACHE, *x.ctx->DRAG, T, RC, VC, F);
                            },
                            &counting};
  bool thrown = false;
  try {
    TMOMENTFEED feed(EVERSTEPMOMENTS(*run->ever.TABLES, Trajectory::T0, Trajectory::T1, Trajectory::STEP));
    run->cache.FEED = &feed;
    run->go(throwing);
  } catch (const std::runtime_error&) {
    thrown = true;
  }
  EXPECT_TRUE(thrown);
  // STOP before the destructor, twice, is as good.
  TMOMENTFEED feed(EVERSTEPMOMENTS(*run->ever.TABLES, Trajectory::T0, Trajectory::T1, Trajectory::STEP));
  feed.STOP();
  feed.STOP();
  TMOMENTWORK w;
  EXPECT_FALSE(feed.TAKE(0, TFEEDMOMENT{Trajectory::T0, 0.0L, false}, w));
}

TEST(Concurrency, MomentFeedServesTwoTrajectoriesOfTheSameMomentsOnThreads) {
  // Two trajectories of the same steps (one with drag, one with radiation
  // pressure alone), each on its own thread, read one feed formed by one,
  // two or three helpers; the second reader leaves half-way in one round,
  // and the first goes on alone.
  auto plain_drag = std::make_unique<Trajectory>();
  auto plain_rad = std::make_unique<Trajectory>();
  plain_rad->model.SATBALLCOEF = 0.0L;
  plain_drag->go();
  plain_rad->go();
  for (int helpers = 1; helpers <= 3; ++helpers) {
    for (bool leave_early : {false, true}) {
      auto drag = std::make_unique<Trajectory>();
      auto rad = std::make_unique<Trajectory>();
      rad->model.SATBALLCOEF = 0.0L;
      TMOMENTFEED feed(EVERSTEPMOMENTS(*drag->ever.TABLES, Trajectory::T0, Trajectory::T1, Trajectory::STEP), 6, 2,
                       helpers);
      drag->cache.FEED = &feed;
      rad->cache.FEED = &feed;
      rad->cache.FEEDREADER = 1;
      std::thread a([&] {
        drag->go();
        feed.LEAVE(0);
      });
      std::thread b([&] {
        if (leave_early) {
          // Half the span, then the reader leaves; the rest without the feed.
          rad->go(FORCERIGHTHAND(rad->ctx), Trajectory::T0 + 1.0L);
          feed.LEAVE(1);
          rad->cache.FEED = nullptr;
        }
        rad->go();
        feed.LEAVE(1);
      });
      a.join();
      b.join();
      EXPECT_TRUE(same_result(drag->res, plain_drag->res)) << helpers << leave_early;
      EXPECT_TRUE(same_result(rad->res, plain_rad->res)) << helpers << leave_early;
      // A reader that ran a ring ahead of the other is not served until
      // it is within reach of the helpers again: at least one reader is.
      EXPECT_GT(feed.HITS(0) + feed.HITS(1), 0) << helpers << leave_early;
      EXPECT_LE(feed.HITS(0), NFEEDNODES * plain_drag->res.NSTEPS) << helpers << leave_early;
      EXPECT_LE(feed.HITS(1), NFEEDNODES * plain_rad->res.NSTEPS) << helpers << leave_early;
    }
  }
}

}  // namespace
}  // namespace satastro
