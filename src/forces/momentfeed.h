/// \file
/// The moment work of a trajectory's coming steps, formed ahead on a helper
/// thread: with fixed steps every moment at which the right-hand side will
/// be evaluated is known before the integrator gets there, and the work of a
/// moment (the Earth's orientation with both nutations, the Moon, the Sun)
/// does not depend on the orbit. A TMOMENTFEED attached to a TMOMENTCACHE
/// hands that work to the cache when the integrator first asks for a moment.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <satastro/unforces.h>

namespace satastro {

/// One moment of a step: UTC, with TT given or not, as the right-hand side
/// looks it up in its cache (TMOMENTCACHE::FIND(UTC) or FIND(UTC, TDT)).
struct TFEEDMOMENT {
  long double UTC = 0.0L;  ///< the moment, MJD, UTC
  long double TDT = 0.0L;  ///< the same moment in TT, MJD (when WITHTT)
  bool WITHTT = false;     ///< TT given (FIND(UTC, TDT)); else TRANSUTCTOTDT's (FIND(UTC))
};

/// The moments of one step of a trajectory, as the integrator will ask for
/// them.
///
/// Given:
///  - N: the step, 0 for the first.
///
/// Returned:
///  - M[0 .. NFEEDNODES - 1]: the moments of step N (its start first); the
///    function's value false when the trajectory has no step N.
///
/// Notes:
///  - Called on a helper thread, each helper on its own copy, with N
///    increasing (by the number of helpers): it must read nothing that
///    another thread writes.
using TFEEDSTEPFUNC = std::function<bool(long N, TFEEDMOMENT* M)>;

/// The number of moments of one step (the nodes of Everhart's order-15
/// integrator: the start and seven inner nodes).
constexpr int NFEEDNODES = 8;

/// The helpers of one or more trajectories that take the same moments:
/// threads forming the moment work of the next steps into a bounded ring,
/// taken by the trajectories' caches.
///
/// Notes:
///  - The work of each moment is FORMMOMENTWORK's (all four parts), so a
///    cache that takes it holds the same bits as one that forms it itself:
///    the trajectories' results do not depend on the feed, on its timing,
///    or on whether its steps were foreseen right (a moment not foreseen is
///    formed by the integrator's thread, as without a feed).
///  - READERS trajectories (caches) read the feed, each with its own number
///    0 .. READERS - 1 (TMOMENTCACHE::FEEDREADER) and its own place in the
///    steps; HELPERS threads form the steps, helper j the steps N with
///    N mod HELPERS = j, each with its own copy of STEPS.
///  - The ring holds RING steps (at least 2 and HELPERS + 1, rounded up to a
///    multiple of HELPERS, so that each place is one helper's): a helper waits
///    (blocked, its core given back) while the step it is to form would
///    overwrite one that a reader may still take, and skips a step that
///    every reader has passed.
///  - A reader never blocks on its helpers: it knows the steps' moments
///    itself (a copy of STEPS of its own), so it asks the ring for its own
///    step alone, and it waits for a moment a helper is forming only while
///    the helpers are seen to make progress (some hundreds of microseconds
///    at most); a helper that makes none (a busy machine took its core, or
///    the ring is held by a slower reader) is not waited for again until it
///    has made progress, and the reader forms its moments itself. So a
///    reader is never much slower than a trajectory without a feed, on a
///    quiet machine or a fully loaded one. A reader that is done must LEAVE,
///    or the helpers keep its place in the ring.
///  - Helpers are started only where the process may run on more than one
///    core (its CPU affinity): on one core they could only take the
///    reader's time.
///  - The threads are started by the constructor and stopped and joined by
///    STOP and the destructor. Where not every thread can be started, the
///    feed runs on those that were (ACTIVE() false where none was), and a
///    reader whose step no helper forms forms its moments itself.
class TMOMENTFEED {
 public:
  /// A feed of the steps of STEPS, RING steps ahead, for READERS
  /// trajectories, formed by HELPERS threads.
  explicit TMOMENTFEED(TFEEDSTEPFUNC STEPS, int RING = 8, int READERS = 1, int HELPERS = 1);
  /// Stops and joins the helpers.
  ~TMOMENTFEED();
  TMOMENTFEED(const TMOMENTFEED&) = delete;             ///< the threads have one owner
  TMOMENTFEED& operator=(const TMOMENTFEED&) = delete;  ///< the threads have one owner

  /// The moment work of a moment, if the feed has formed it.
  ///
  /// Given:
  ///  - READER: the reader's number; M: the moment asked for; W: the cache's
  ///    slot for it.
  ///
  /// Returned:
  ///  - true, and the formed parts of the moment in W (its KEY, KEYTT,
  ///    WITHTT and USED as they were), when the moment is one of the
  ///    reader's current step or the next one; false otherwise (also for a
  ///    READER out of range, or after STOP or LEAVE), W untouched.
  ///
  /// Notes:
  ///  - Called by the reader's thread only (one thread a reader). Moving on
  ///    to the next step frees the step before, once every reader has left
  ///    it.
  bool TAKE(int READER, const TFEEDMOMENT& M, TMOMENTWORK& W);

  /// The reader is done: the helpers no longer wait for it (its trajectory
  /// ended, or ended early). Called by the reader's thread; later TAKEs of
  /// the reader give false.
  void LEAVE(int READER);

  /// Stops the helpers and joins them; later TAKEs give false.
  void STOP();

  /// Whether at least one helper thread runs (or ran) for this feed.
  bool ACTIVE() const { return NHELPERS_ > 0; }
  /// The moments a reader has taken from the feed so far (read on its own
  /// thread, or after it is done).
  long HITS(int READER = 0) const;

 private:
  struct TSTEPWORK;
  struct TREADER;
  void RUN(int HELPER, TFEEDSTEPFUNC STEPS);
  bool HOPELESS(long N) const;
  template <class READYF>
  bool AWAIT(TREADER& R, READYF&& READY);
  bool FINDSTEP(TREADER& R, const TFEEDMOMENT& M, long& N, int& K);
  long SLOWEST() const;
  void NOTIFYFREED();

  static constexpr long LONGMAX = 0x7fffffffffffffffL;
  int RING_;
  int READERS_;
  int HELPERSWANTED_;
  int NHELPERS_ = 0;
  std::unique_ptr<TSTEPWORK[]> WORK_;  // the ring; each place with the step it holds
  std::unique_ptr<TREADER[]> READER_;  // each reader's step and state
  std::unique_ptr<bool[]> STARTED_;    // each helper's thread was started (set by the constructor)
  // Each helper's wait: the slowest reader's step it waits for (LONGMAX when
  // it does not wait). A helper that finds the ring full waits until about
  // half of it is free, so that the readers wake it once every half ring,
  // not at every step.
  std::unique_ptr<std::atomic<long>[]> WAKEAT_;
  // The first step that does not exist, once a helper met it.
  std::atomic<long> ENDAT_{LONGMAX};
  std::atomic<int> HELPERSDONE_{0};
  // The helpers' progress: one more for every step published and every
  // moment formed, so that a reader sees whether they run.
  std::atomic<unsigned long> TICKS_{0};
  std::atomic<bool> STOPPED_{false};
  bool STOPPING_ = false;  // under MUTEX_
  std::mutex MUTEX_;
  std::condition_variable FREED_;  // a reader moved on or left, or STOP
  std::unique_ptr<std::thread[]> HELPERS_;
};

/// The moment work of a span of fixed steps, formed before the
/// trajectories that take those moments run: a table that any number of
/// trajectories read at once, each at its own pace, as many orbits of one
/// epoch and one step do.
///
/// Notes:
///  - The work of each moment is FORMMOMENTWORK's, as a TMOMENTFEED's, so a
///    cache that takes it holds the same bits as one that forms it itself; a
///    moment the table does not hold is formed by the integrator.
///  - SETSTEPS (one thread), then FORM over the moments (any threads, each
///    on its own range), then TAKE (any threads at once, the table read
///    only). The threads must be joined, or otherwise synchronised, between
///    the three.
class TMOMENTTABLE {
 public:
  /// Takes the moments of steps FIRST .. FIRST + COUNT - 1 of STEPS (fewer
  /// where STEPS has no step) and forgets the work formed before.
  ///
  /// Given:
  ///  - STEPS: the steps' moments, called with N increasing from call to
  ///    call (EVERSTEPMOMENTS walks on from the last step asked for);
  ///    FIRST, COUNT: the steps, COUNT >= 0.
  ///
  /// Returned:
  ///  - the number of steps taken (0 where STEPS has no step FIRST).
  long SETSTEPS(TFEEDSTEPFUNC& STEPS, long FIRST, long COUNT);

  /// The number of moments held: NFEEDNODES a step.
  long MOMENTS() const { return static_cast<long>(M_.size()); }

  /// Forms the work of moments I0 .. I1 - 1 (clamped to 0 .. MOMENTS()).
  /// Threads may form distinct ranges at once.
  void FORM(long I0, long I1);

  /// The moment work of a moment, if the table holds it.
  ///
  /// Given:
  ///  - AT: the reader's place, the step of the last moment it took (the
  ///    table's first step to begin with); M: the moment asked for; W: the
  ///    cache's slot for it.
  ///
  /// Returned:
  ///  - true, the formed parts of the moment in W (its KEY, KEYTT, WITHTT
  ///    and USED as they were) and AT its step, when the moment is one of
  ///    the steps AT - 1 .. AT + 1; false otherwise, W and AT untouched.
  bool TAKE(long& AT, const TFEEDMOMENT& M, TMOMENTWORK& W) const;

  /// The first step held.
  long FIRST() const { return FIRST_; }

 private:
  long FIRST_ = 0;
  std::vector<TFEEDMOMENT> M_;  // the moments, NFEEDNODES a step
  std::vector<TMOMENTWORK> W_;  // their work, formed by FORM
};

}  // namespace satastro
