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

}  // namespace

// The moments of one step and their work.
struct TMOMENTFEED::TSTEPWORK {
  TFEEDMOMENT M[NFEEDNODES];
  TMOMENTWORK W[NFEEDNODES];
};

TMOMENTFEED::TMOMENTFEED(TFEEDSTEPFUNC STEPS, int RING)
    : STEPS_(std::move(STEPS)), RING_(RING < 2 ? 2 : RING), WORK_(new TSTEPWORK[static_cast<std::size_t>(RING_)]) {
  try {
    HELPER_ = std::thread([this] { RUN(); });
    ACTIVE_ = true;
  } catch (const std::system_error&) {
    ACTIVE_ = false;  // no thread to be had: the integrator forms every moment itself
  }
}

TMOMENTFEED::~TMOMENTFEED() { STOP(); }

void TMOMENTFEED::STOP() {
  STOPPED_ = true;
  {
    std::lock_guard<std::mutex> LOCK(MUTEX_);
    STOPPING_ = true;
  }
  FREED_.notify_all();
  if (HELPER_.joinable()) HELPER_.join();
  ENDED_.store(true, std::memory_order_release);
}

// The helper: step after step, each formed into its place in the ring once
// the integrator has left the step that held that place.
void TMOMENTFEED::RUN() {
  for (long N = 0;; ++N) {
    {
      std::unique_lock<std::mutex> LOCK(MUTEX_);
      FREED_.wait(LOCK, [&] { return STOPPING_ || N < CURRENT_.load(std::memory_order_acquire) + RING_; });
      if (STOPPING_) break;
    }
    TSTEPWORK& S = WORK_[static_cast<std::size_t>(N % RING_)];
    if (!STEPS_(N, S.M)) break;
    for (int K = 0; K < NFEEDNODES; ++K) {
      TMOMENTWORK& W = S.W[K];
      W = TMOMENTWORK{};
      std::memcpy(W.KEY, &S.M[K].UTC, KEYBYTES);
      if (S.M[K].WITHTT) {
        std::memcpy(W.KEYTT, &S.M[K].TDT, KEYBYTES);
        W.WITHTT = true;
      }
      W.USED = true;
      FORMMOMENTWORK(S.M[K].UTC, W);
    }
    {
      std::lock_guard<std::mutex> LOCK(MUTEX_);
      READY_.store(N, std::memory_order_release);
    }
    FORMED_.notify_all();
  }
  {
    std::lock_guard<std::mutex> LOCK(MUTEX_);
    ENDED_.store(true, std::memory_order_release);
  }
  FORMED_.notify_all();
}

// Whether step N is (or will be) formed, waiting for the helper while it
// forms it.
bool TMOMENTFEED::WAITFOR(long N) {
  if (READY_.load(std::memory_order_acquire) >= N) return true;
  std::unique_lock<std::mutex> LOCK(MUTEX_);
  FORMED_.wait(LOCK, [&] { return READY_.load(std::memory_order_acquire) >= N || ENDED_.load(std::memory_order_acquire); });
  return READY_.load(std::memory_order_acquire) >= N;
}

bool TMOMENTFEED::TAKE(const TFEEDMOMENT& M, TMOMENTWORK& W) {
  if (!ACTIVE_ || STOPPED_) return false;
  const long CUR = CURRENT_.load(std::memory_order_relaxed);  // written by this thread alone
  for (long N = CUR; N <= CUR + 1; ++N) {
    if (!WAITFOR(N)) return false;
    const TSTEPWORK& S = WORK_[static_cast<std::size_t>(N % RING_)];
    for (int K = 0; K < NFEEDNODES; ++K) {
      if (!SAMEMOMENT(S.M[K], M)) continue;
      const TMOMENTWORK& F = S.W[K];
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
      ++HITS_;
      if (N > CUR) {  // on to the next step: the one before is free for the helper
        {
          std::lock_guard<std::mutex> LOCK(MUTEX_);
          CURRENT_.store(N, std::memory_order_release);
        }
        FREED_.notify_all();
      }
      return true;
    }
  }
  return false;
}

}  // namespace satastro
