/// \file
/// The moment work of a trajectory's coming steps, formed ahead on a helper
/// thread: with fixed steps every moment at which the right-hand side will
/// be evaluated is known before the integrator gets there, and the work of a
/// moment (the Earth's orientation with both nutations, the Moon, the Sun)
/// does not depend on the orbit. A TMOMENTFEED attached to a TMOMENTCACHE
/// hands that work to the cache when the integrator first asks for a moment.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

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
///  - Called on the helper thread, one step after another: it must read
///    nothing that another thread writes.
using TFEEDSTEPFUNC = std::function<bool(long N, TFEEDMOMENT* M)>;

/// The number of moments of one step (the nodes of Everhart's order-15
/// integrator: the start and seven inner nodes).
constexpr int NFEEDNODES = 8;

/// The helper of one trajectory: a thread forming the moment work of the
/// next steps into a bounded ring, taken by the trajectory's cache.
///
/// Notes:
///  - The work of each moment is FORMMOMENTWORK's (all four parts), so a
///    cache that takes it holds the same bits as one that forms it itself:
///    the trajectory's results do not depend on the feed, on its timing, or
///    on whether its steps were foreseen right (a moment not foreseen is
///    formed by the integrator's thread, as without a feed).
///  - The ring holds RING steps; the helper waits while it is full, the
///    integrator's thread waits only for a step the helper is forming.
///  - The thread is started by the constructor and stopped and joined by
///    STOP and the destructor, on every exit path of its owner. Where no
///    thread can be started the feed is inactive (ACTIVE() false) and gives
///    nothing.
class TMOMENTFEED {
 public:
  /// A feed of the steps of STEPS, RING steps ahead (at least 2).
  explicit TMOMENTFEED(TFEEDSTEPFUNC STEPS, int RING = 8);
  /// Stops and joins the helper.
  ~TMOMENTFEED();
  TMOMENTFEED(const TMOMENTFEED&) = delete;             ///< one helper, one owner
  TMOMENTFEED& operator=(const TMOMENTFEED&) = delete;  ///< one helper, one owner

  /// The moment work of a moment, if the feed has formed it.
  ///
  /// Given:
  ///  - M: the moment asked for; W: the cache's slot for it.
  ///
  /// Returned:
  ///  - true, and the formed parts of the moment in W (its KEY, KEYTT,
  ///    WITHTT and USED as they were), when the moment is one of the current
  ///    step or the next one; false otherwise, W untouched.
  ///
  /// Notes:
  ///  - Called by the integrator's thread only. Moving on to the next step
  ///    frees the step before for the helper.
  bool TAKE(const TFEEDMOMENT& M, TMOMENTWORK& W);

  /// Stops the helper and joins it; later TAKEs give false.
  void STOP();

  /// Whether a helper thread runs (or ran) for this feed.
  bool ACTIVE() const { return ACTIVE_; }
  /// The moments taken from the feed so far.
  long HITS() const { return HITS_; }

 private:
  struct TSTEPWORK;
  void RUN();
  bool WAITFOR(long N);

  TFEEDSTEPFUNC STEPS_;
  int RING_;
  std::unique_ptr<TSTEPWORK[]> WORK_;
  // The helper publishes READY_ (the last step formed) and ENDED_ (no step
  // after READY_); the integrator's thread publishes CURRENT_ (the step it is
  // on: the steps before it are free). MUTEX_ and the two conditions only
  // serve the waits; the fast path is the atomic READY_.
  std::atomic<long> READY_{-1};
  std::atomic<bool> ENDED_{false};
  std::atomic<long> CURRENT_{0};
  bool STOPPING_ = false;  // under MUTEX_
  std::mutex MUTEX_;
  std::condition_variable FORMED_;  // the helper formed a step or ended
  std::condition_variable FREED_;   // the integrator moved on, or STOP
  long HITS_ = 0;
  bool ACTIVE_ = false;
  bool STOPPED_ = false;  // STOP was called (the owner's thread)
  std::thread HELPER_;
};

}  // namespace satastro
