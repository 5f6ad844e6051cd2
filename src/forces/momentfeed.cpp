#include <satastro/momentfeed.h>

#include <chrono>
#include <cstring>
#include <system_error>
#include <thread>

#if defined(__linux__)
#include <sched.h>
#endif

namespace satastro {

namespace {

// The 10 value bytes of an 80-bit moment, as the cache keys its slots.
constexpr std::size_t KEYBYTES = sizeof(TMOMENTWORK::KEY);

bool SAMEMOMENT(const TFEEDMOMENT& A, const TFEEDMOMENT& B) {
  return A.WITHTT == B.WITHTT && std::memcmp(&A.UTC, &B.UTC, KEYBYTES) == 0 &&
         (!A.WITHTT || std::memcmp(&A.TDT, &B.TDT, KEYBYTES) == 0);
}

// The formed parts of F into W, W's key and flags of use kept.
void TAKEPARTS(const TMOMENTWORK& F, TMOMENTWORK& W) {
  W.HAVEMATR = F.HAVEMATR;
  W.HAVEMOON = F.HAVEMOON;
  W.HAVESUN = F.HAVESUN;
  W.HAVESOLPRES = F.HAVESOLPRES;
  W.TEPH = F.TEPH;
  W.CT = F.CT;
  W.TC = F.TC;
  W.FC = F.FC;
  W.FA = F.FA;
  W.SE = F.SE;
  W.CE = F.CE;
  W.MOON = F.MOON;
  W.SUN = F.SUN;
  W.SOLPRES = F.SOLPRES;
}

// The work of moment M, formed into W from a default slot keyed as the
// cache keys it.
void FORMINTO(const TFEEDMOMENT& M, TMOMENTWORK& W) {
  W = TMOMENTWORK{};
  std::memcpy(W.KEY, &M.UTC, KEYBYTES);
  if (M.WITHTT) {
    std::memcpy(W.KEYTT, &M.TDT, KEYBYTES);
    W.WITHTT = true;
  }
  W.USED = true;
  FORMMOMENTWORK(M.UTC, W);
}

}  // namespace

// One place of the ring: the step it holds (published with release once its
// moments are written, before their work is formed; -1 for none yet) and how
// many of its moments' work is formed (published with release after each).
struct TMOMENTFEED::TSTEPWORK {
  std::atomic<long> STEP{-1};
  std::atomic<int> DONE{0};
  TFEEDMOMENT M[NFEEDNODES];
  TMOMENTWORK W[NFEEDNODES];
};

namespace {

// A pause of a spinning wait (the processor's hint where it has one).
inline void RELAX() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

// How long a reader waits for a moment while the helpers show no progress
// before it forms the moment itself: a few times the work of one moment
// (some tens of microseconds), so that a helper that runs is waited for and
// one that does not (its core taken by other work) costs little.
constexpr std::chrono::microseconds STALL{150};
// The longest a reader waits for one moment however the helpers progress.
constexpr std::chrono::microseconds WAITMOST{1000};
// The spins between two looks at the clock and the helpers' progress.
constexpr int SPINSALOOK = 32;

// The number of cores the process may run on (its CPU affinity), or the
// machine's where that cannot be told.
int USABLECORES() {
#if defined(__linux__)
  cpu_set_t SET;
  CPU_ZERO(&SET);
  if (sched_getaffinity(0, sizeof SET, &SET) == 0) return CPU_COUNT(&SET);
#endif
  const unsigned N = std::thread::hardware_concurrency();
  return N == 0 ? 1 : static_cast<int>(N);
}

}  // namespace

// A reader: the step it is on (the steps before it are free of it; LONGMAX
// once it left), its own count and whether it left, and its own copy of the
// steps' moments, a window of them from the step it is on (its thread's
// alone).
struct TMOMENTFEED::TREADER {
  std::atomic<long> CURRENT{0};
  long HITS = 0;
  bool LEFT = false;
  TFEEDSTEPFUNC STEPS;
  // The moments of steps BASE .. BASE + COUNT - 1 (at BASE % WINDOW on).
  static constexpr long WINDOW = 32;
  TFEEDMOMENT M[WINDOW][NFEEDNODES];
  long BASE = 0;
  long COUNT = 0;
  bool ENDED = false;  // STEPS has no step BASE + COUNT
  // The helpers' progress when the reader last gave up waiting on them
  // (STALLED): it does not wait again until they have made progress.
  unsigned long STALLTICKS = 0;
  bool STALLED = false;
};

TMOMENTFEED::TMOMENTFEED(TFEEDSTEPFUNC STEPS, int RING, int READERS, int HELPERS)
    : RING_(RING),
      READERS_(READERS < 1 ? 1 : READERS),
      HELPERSWANTED_(HELPERS < 1 ? 1 : HELPERS),
      READER_(new TREADER[static_cast<std::size_t>(READERS_)]),
      STARTED_(new bool[static_cast<std::size_t>(HELPERSWANTED_)]()),
      WAKEAT_(new std::atomic<long>[static_cast<std::size_t>(HELPERSWANTED_)]),
      HELPERS_(new std::thread[static_cast<std::size_t>(HELPERSWANTED_)]) {
  if (RING_ < HELPERSWANTED_ + 1) RING_ = HELPERSWANTED_ + 1;
  if (RING_ < 2) RING_ = 2;
  // A whole number of places per helper: the steps that share a place (N,
  // N + RING, ...) are then all one helper's, formed one after another, so
  // no two helpers ever write one place at once (a helper may still be
  // forming step N when the readers have passed it and step N + RING may
  // be formed).
  RING_ = (RING_ + HELPERSWANTED_ - 1) / HELPERSWANTED_ * HELPERSWANTED_;
  WORK_.reset(new TSTEPWORK[static_cast<std::size_t>(RING_)]);
  for (int R = 0; R < READERS_; ++R) READER_[static_cast<std::size_t>(R)].STEPS = STEPS;
  for (int J = 0; J < HELPERSWANTED_; ++J) WAKEAT_[static_cast<std::size_t>(J)].store(LONGMAX);
#if defined(SATASTRO_NO_FEED_HELPERS)
  // A build for measuring the trajectories without their helpers.
  const bool HELPERSWANTED = false;
#else
  const bool HELPERSWANTED = USABLECORES() > 1;
#endif
  for (int J = 0; J < HELPERSWANTED_; ++J) {
    try {
      if (!HELPERSWANTED) throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
      HELPERS_[static_cast<std::size_t>(J)] = std::thread([this, J, STEPS] { RUN(J, STEPS); });
      STARTED_[static_cast<std::size_t>(J)] = true;
      ++NHELPERS_;
    } catch (const std::system_error&) {
      // No thread to be had (or no core for it): the steps of this helper
      // are not formed, the readers form their moments themselves.
      HELPERSDONE_.fetch_add(1);
    }
  }
}

TMOMENTFEED::~TMOMENTFEED() { STOP(); }

void TMOMENTFEED::STOP() {
  STOPPED_.store(true);
  {
    std::lock_guard<std::mutex> LOCK(MUTEX_);
    STOPPING_ = true;
  }
  FREED_.notify_all();
  for (int J = 0; J < HELPERSWANTED_; ++J)
    if (HELPERS_[static_cast<std::size_t>(J)].joinable()) HELPERS_[static_cast<std::size_t>(J)].join();
}

long TMOMENTFEED::HITS(int READER) const {
  return READER >= 0 && READER < READERS_ ? READER_[static_cast<std::size_t>(READER)].HITS : 0;
}

// The step of the slowest reader that has not left (LONGMAX when all left).
long TMOMENTFEED::SLOWEST() const {
  long MIN = LONGMAX;
  for (int R = 0; R < READERS_; ++R) {
    const long C = READER_[static_cast<std::size_t>(R)].CURRENT.load();
    if (C < MIN) MIN = C;
  }
  return MIN;
}

// Wakes the waiting helpers once the slowest reader reached the step one of
// them waits for. Sequentially consistent with the helpers' WAKEAT_ and
// SLOWEST(): either a helper sees the reader's new step, or the reader sees
// what the helper waits for.
void TMOMENTFEED::NOTIFYFREED() {
  const long MIN = SLOWEST();
  for (int J = 0; J < HELPERSWANTED_; ++J) {
    if (MIN >= WAKEAT_[static_cast<std::size_t>(J)].load()) {
      { std::lock_guard<std::mutex> LOCK(MUTEX_); }
      FREED_.notify_all();
      return;
    }
  }
}

// Helper J: the steps J, J + HELPERS, ..., each formed into its place in the
// ring once every reader has left the step that held that place; a step
// that every reader has passed is skipped.
void TMOMENTFEED::RUN(int J, TFEEDSTEPFUNC STEPS) {
  std::atomic<long>& WAKEAT = WAKEAT_[static_cast<std::size_t>(J)];
  for (long N = J;; N += HELPERSWANTED_) {
    const long MIN = SLOWEST();
    if (MIN == LONGMAX) break;  // every reader left
    if (N < MIN) continue;      // no reader will ask for it
    if (N >= MIN + RING_) {
      // Full: wait until step N may be formed. With one reader, wait for
      // half the ring, but never beyond the step before N, which the reader
      // needing step N has reached. With several, a reader waits only for a
      // step that may be formed, so the helper forms it as soon as it may.
      long WANT = N - RING_ + 1;
      if (READERS_ == 1) {
        WANT += RING_ / 2;
        if (WANT > N - 1) WANT = N - 1;
        if (WANT < N - RING_ + 1) WANT = N - RING_ + 1;
      }
      std::unique_lock<std::mutex> LOCK(MUTEX_);
      WAKEAT.store(WANT);
      FREED_.wait(LOCK, [&] { return STOPPING_ || SLOWEST() >= WANT; });
      WAKEAT.store(LONGMAX);
      if (STOPPING_) break;
      if (N < SLOWEST()) continue;
    } else if (STOPPED_.load()) {
      break;
    }
    TSTEPWORK& S = WORK_[static_cast<std::size_t>(N % RING_)];
    TFEEDMOMENT M[NFEEDNODES];
    if (N >= ENDAT_.load() || !STEPS(N, M)) {
      long END = ENDAT_.load();
      while (N < END && !ENDAT_.compare_exchange_weak(END, N)) {
      }
      break;
    }
    // The moments first, then the work, moment by moment, each published
    // with release once written.
    S.DONE.store(0, std::memory_order_relaxed);
    for (int K = 0; K < NFEEDNODES; ++K) S.M[K] = M[K];
    S.STEP.store(N, std::memory_order_release);
    TICKS_.fetch_add(1, std::memory_order_relaxed);
    for (int K = 0; K < NFEEDNODES; ++K) {
      FORMINTO(M[K], S.W[K]);
      S.DONE.store(K + 1, std::memory_order_release);
      TICKS_.fetch_add(1, std::memory_order_relaxed);
    }
  }
  HELPERSDONE_.fetch_add(1);
}

// Waits until READY(), spinning, while the helpers make progress: false
// (after READY() once more) once they have made none for STALL, after
// WAITMOST in all, or at once when they made none since the reader last
// gave up on them.
template <class READYF>
bool TMOMENTFEED::AWAIT(TREADER& R, READYF&& READY) {
  if (READY()) return true;
  unsigned long SEEN = TICKS_.load(std::memory_order_relaxed);
  if (R.STALLED && SEEN == R.STALLTICKS) return false;
  R.STALLED = false;
  using CLOCK = std::chrono::steady_clock;
  const CLOCK::time_point BEGAN = CLOCK::now();
  CLOCK::time_point LASTPROGRESS = BEGAN;
  for (;;) {
    for (int K = 0; K < SPINSALOOK; ++K) {
      if (READY()) return true;
      RELAX();
    }
    if (HELPERSDONE_.load() == HELPERSWANTED_) return READY();
    const CLOCK::time_point NOW = CLOCK::now();
    const unsigned long TICKS = TICKS_.load(std::memory_order_relaxed);
    if (TICKS != SEEN) {
      SEEN = TICKS;
      LASTPROGRESS = NOW;
    }
    if (NOW - LASTPROGRESS > STALL || NOW - BEGAN > WAITMOST) {
      if (READY()) return true;
      R.STALLED = true;
      R.STALLTICKS = SEEN;
      return false;
    }
  }
}

bool TMOMENTFEED::HOPELESS(long N) const {
  return N >= ENDAT_.load() || HELPERSDONE_.load() == HELPERSWANTED_ ||
         !STARTED_[static_cast<std::size_t>(N % HELPERSWANTED_)];
}

// The step N of the reader's trajectory and the node K whose moment is M,
// found in the reader's window of steps from the step it is on (the window
// moves on to the step found); false when M is none of them.
bool TMOMENTFEED::FINDSTEP(TREADER& R, const TFEEDMOMENT& M, long& N, int& K) {
  constexpr long W = TREADER::WINDOW;
  for (long I = 0;; ++I) {
    if (I == R.COUNT) {
      if (R.ENDED || R.COUNT == W) return false;
      if (!R.STEPS(R.BASE + R.COUNT, R.M[(R.BASE + R.COUNT) % W])) {
        R.ENDED = true;
        return false;
      }
      ++R.COUNT;
    }
    const long STEP = R.BASE + I;
    const TFEEDMOMENT* MS = R.M[STEP % W];
    for (int J = 0; J < NFEEDNODES; ++J) {
      if (!SAMEMOMENT(MS[J], M)) continue;
      // The steps before this one are behind the reader: the window moves
      // on, so that it holds the steps to come.
      R.COUNT -= I;
      R.BASE = STEP;
      N = STEP;
      K = J;
      return true;
    }
  }
}

bool TMOMENTFEED::TAKE(int READER, const TFEEDMOMENT& M, TMOMENTWORK& W) {
  if (READER < 0 || READER >= READERS_ || NHELPERS_ == 0) return false;
  TREADER& R = READER_[static_cast<std::size_t>(READER)];
  if (R.LEFT || STOPPED_.load()) return false;
  long N = 0;
  int K = 0;
  if (!FINDSTEP(R, M, N, K)) return false;  // not a moment of the steps to come
  if (N > R.CURRENT.load(std::memory_order_relaxed)) {  // written by this thread alone
    // On to a later step: the ones before are free of this reader.
    R.CURRENT.store(N);
    NOTIFYFREED();
  }
  // The place of step N holds it, or an earlier step (a helper forms step N
  // only while this reader is on it or before it): the moment's work once
  // its helper formed it.
  const TSTEPWORK& S = WORK_[static_cast<std::size_t>(N % RING_)];
  const auto FORMED = [&] {
    return S.STEP.load(std::memory_order_acquire) == N && S.DONE.load(std::memory_order_acquire) > K;
  };
  // Waited for only while a helper may form it: not when the ring is held
  // by a slower reader a ring behind.
  if (!FORMED() && (HOPELESS(N) || N >= SLOWEST() + RING_ || !AWAIT(R, FORMED))) return false;
  TAKEPARTS(S.W[K], W);
  ++R.HITS;
  return true;
}

void TMOMENTFEED::LEAVE(int READER) {
  if (READER < 0 || READER >= READERS_) return;
  TREADER& R = READER_[static_cast<std::size_t>(READER)];
  R.LEFT = true;
  R.CURRENT.store(LONGMAX);
  { std::lock_guard<std::mutex> LOCK(MUTEX_); }
  FREED_.notify_all();
}

// ---------------------------------------------------------------- the table

long TMOMENTTABLE::SETSTEPS(TFEEDSTEPFUNC& STEPS, long FIRST, long COUNT) {
  FIRST_ = FIRST;
  M_.clear();
  W_.clear();
  long N = 0;
  TFEEDMOMENT M[NFEEDNODES];
  for (; N < COUNT && STEPS(FIRST + N, M); ++N) M_.insert(M_.end(), M, M + NFEEDNODES);
  W_.resize(M_.size());
  return N;
}

void TMOMENTTABLE::FORM(long I0, long I1) {
  if (I0 < 0) I0 = 0;
  if (I1 > MOMENTS()) I1 = MOMENTS();
  for (long I = I0; I < I1; ++I) FORMINTO(M_[static_cast<std::size_t>(I)], W_[static_cast<std::size_t>(I)]);
}

bool TMOMENTTABLE::TAKE(long& AT, const TFEEDMOMENT& M, TMOMENTWORK& W) const {
  const long STEPS = MOMENTS() / NFEEDNODES;
  // The reader's step first (the moments of a step are asked for in turn),
  // then the next (a step's end is the next one's start), then the one
  // before.
  for (const long D : {0L, 1L, -1L}) {
    const long N = AT - FIRST_ + D;
    if (N < 0 || N >= STEPS) continue;
    for (int K = 0; K < NFEEDNODES; ++K) {
      const std::size_t I = static_cast<std::size_t>(N * NFEEDNODES + K);
      if (!SAMEMOMENT(M_[I], M)) continue;
      const TMOMENTWORK& F = W_[I];
      if (!F.USED) return false;  // not formed (FORM not called over it)
      TAKEPARTS(F, W);
      AT = FIRST_ + N;
      return true;
    }
  }
  return false;
}

}  // namespace satastro
