#include <satastro/momentfeed.h>

#include <cstring>
#include <system_error>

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

// How long a reader spins on a step or moment being formed before it
// blocks: some hundreds of microseconds, about a step's moment work, so that
// a reader just ahead of its helpers does not pay a sleep and a wake-up every
// step (measured: the listing 0.74-0.79 s against 0.81-0.95 s with a tenth
// of it).
constexpr int SPINS = 20000;

}  // namespace

// A reader: the step it is on (the steps before it are free of it; LONGMAX
// once it left), its own count and whether it left (its thread's alone).
struct TMOMENTFEED::TREADER {
  std::atomic<long> CURRENT{0};
  long HITS = 0;
  bool LEFT = false;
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
  WORK_.reset(new TSTEPWORK[static_cast<std::size_t>(RING_)]);
  for (int J = 0; J < HELPERSWANTED_; ++J) WAKEAT_[static_cast<std::size_t>(J)].store(LONGMAX);
  for (int J = 0; J < HELPERSWANTED_; ++J) {
    try {
      HELPERS_[static_cast<std::size_t>(J)] = std::thread([this, J, STEPS] { RUN(J, STEPS); });
      STARTED_[static_cast<std::size_t>(J)] = true;
      ++NHELPERS_;
    } catch (const std::system_error&) {
      // No thread to be had: the steps of this helper are not formed, the
      // readers form their moments themselves.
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

// The step of the slowest reader that has not left.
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
// ring once every reader has left the step that held that place.
void TMOMENTFEED::RUN(int J, TFEEDSTEPFUNC STEPS) {
  std::atomic<long>& WAKEAT = WAKEAT_[static_cast<std::size_t>(J)];
  for (long N = J;; N += HELPERSWANTED_) {
    if (N >= SLOWEST() + RING_) {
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
    } else {
      std::lock_guard<std::mutex> LOCK(MUTEX_);
      if (STOPPING_) break;
    }
    TSTEPWORK& S = WORK_[static_cast<std::size_t>(N % RING_)];
    TFEEDMOMENT M[NFEEDNODES];
    if (N >= ENDAT_.load() || !STEPS(N, M)) {
      long END = ENDAT_.load();
      while (N < END && !ENDAT_.compare_exchange_weak(END, N)) {
      }
      break;
    }
    // The moments first, so that a reader finds its moment while the work
    // is still being formed; then the work, moment by moment.
    S.DONE.store(0, std::memory_order_relaxed);
    for (int K = 0; K < NFEEDNODES; ++K) S.M[K] = M[K];
    S.STEP.store(N, std::memory_order_release);
    PUBLISHED();
    for (int K = 0; K < NFEEDNODES; ++K) {
      FORMINTO(M[K], S.W[K]);
      S.DONE.store(K + 1, std::memory_order_release);
      PUBLISHED();
    }
  }
  HELPERSDONE_.fetch_add(1);
  { std::lock_guard<std::mutex> LOCK(MUTEX_); }
  FORMED_.notify_all();
}

// Wakes the readers blocked on what a helper formed. Sequentially consistent
// with a reader's WAITERS_ and its test of what it waits for: either this
// helper sees the waiter, or the waiter sees what was published.
void TMOMENTFEED::PUBLISHED() {
  if (WAITERS_.load() > 0) {
    { std::lock_guard<std::mutex> LOCK(MUTEX_); }
    FORMED_.notify_all();
  }
}

// Waits until READY() or HOPELESS(): a spin about one moment long, then a
// block up to WAITLIMIT; READY() after.
template <class READYF, class HOPELESSF>
bool TMOMENTFEED::AWAIT(READYF&& READY, HOPELESSF&& HOPELESS) {
  for (int K = 0; K < SPINS; ++K) {
    if (READY()) return true;
    RELAX();
  }
  WAITERS_.fetch_add(1);
  {
    std::unique_lock<std::mutex> LOCK(MUTEX_);
    FORMED_.wait_for(LOCK, WAITLIMIT, [&] { return READY() || HOPELESS(); });
  }
  WAITERS_.fetch_sub(1);
  return READY();
}

// Whether step N's moments are published, waiting while a helper forms it,
// or while another reader a ring behind holds its place, up to WAITLIMIT. No
// helper forms it when the steps end before it, when its helper could not
// be started or has stopped.
bool TMOMENTFEED::WAITFOR(long N) {
  const TSTEPWORK& S = WORK_[static_cast<std::size_t>(N % RING_)];
  const auto PUBLISHEDSTEP = [&] { return S.STEP.load(std::memory_order_acquire) == N; };
  if (PUBLISHEDSTEP()) return true;
  return AWAIT(PUBLISHEDSTEP, [&] { return HOPELESS(N); });
}

bool TMOMENTFEED::HOPELESS(long N) const {
  return N >= ENDAT_.load() || HELPERSDONE_.load() == HELPERSWANTED_ ||
         !STARTED_[static_cast<std::size_t>(N % HELPERSWANTED_)];
}

bool TMOMENTFEED::TAKE(int READER, const TFEEDMOMENT& M, TMOMENTWORK& W) {
  if (READER < 0 || READER >= READERS_ || NHELPERS_ == 0) return false;
  TREADER& R = READER_[static_cast<std::size_t>(READER)];
  if (R.LEFT || STOPPED_.load()) return false;
  const long CUR = R.CURRENT.load(std::memory_order_relaxed);  // written by this thread alone
  // The moment is one of the current step or the next (waited for while a
  // helper forms it); else, where the reader went ahead of the feed (it
  // formed the moments of some steps itself), one of a later step already
  // formed.
  for (long N = CUR; N < CUR + RING_; ++N) {
    const TSTEPWORK& S = WORK_[static_cast<std::size_t>(N % RING_)];
    if (N <= CUR + 1 ? !WAITFOR(N) : S.STEP.load(std::memory_order_acquire) != N) {
      if (N <= CUR + 1) return false;
      continue;
    }
    for (int K = 0; K < NFEEDNODES; ++K) {
      if (!SAMEMOMENT(S.M[K], M)) continue;
      // The moment's work, waited for while its helper forms it.
      const auto FORMEDK = [&] { return S.DONE.load(std::memory_order_acquire) > K; };
      if (!FORMEDK() && !AWAIT(FORMEDK, [&] { return HELPERSDONE_.load() == HELPERSWANTED_; })) return false;
      TAKEPARTS(S.W[K], W);
      ++R.HITS;
      if (N > CUR) {  // on to a later step: the ones before are free of this reader
        R.CURRENT.store(N);
        NOTIFYFREED();
      }
      return true;
    }
  }
  return false;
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
