// The cost of the right-hand side and its parts on the eccentric orbit of
// the drag run (the call at a new moment is BM_CLCRIGHTHANDCOOR of
// bench_everhart.cpp): a call at a known moment, the mean over the
// 29 calls of one Everhart step, and the floor of a step under bit-identity
// (29 central forces and harmonics, 8 times the moment work). Beside them,
// where ERFA is found, the nutation and the fixed -> terrestrial matrix
// against ERFA's 1980 routines (in double) at the same moments.
#include <benchmark/benchmark.h>

#include <vector>

#include <satastro/uncontyp.h>
#include <satastro/uneverim.h>
#include <satastro/unforatm.h>
#include <satastro/unforceh.h>
#include <satastro/unforcem.h>
#include <satastro/unforces.h>
#include <satastro/unforkep.h>
#include <satastro/unfornut.h>
#include <satastro/unforrom.h>
#include <satastro/unforsop.h>
#include <satastro/unharmcs.h>


#include "bench_orbit.h"
#ifdef SATASTRO_BENCH_ERFA
#include <erfa.h>
#endif

using namespace satastro;

namespace {

const long double T0 = BENCHT0;  // 30 July 2005

struct TCALL {
  long double UTC;
  TVECT3 RC, VC;
};
std::vector<TCALL> STEPCALLS;

void RECORDING(long double UTC, TVECT3 RC, TVECT3 VC, TVECT3& FORCE) {
  STEPCALLS.push_back(TCALL{UTC, RC, VC});
  CLCRIGHTHANDCOOR(UTC, RC, VC, FORCE);
}

// All forces on the start of the eccentric orbit, and the 29 calls of its
// first step of 300 s.
TVECT3 R0, V0;
void ALLFORCES() {
  BENCHALLFORCES(R0, V0);  // CHARSELF = 'A'
  RHSMOMENTREUSE = true;
  if (STEPCALLS.empty()) {
    const TRIGHTHANDFUNC SAVED = EVERRIGHTHAND;
    EVERRIGHTHAND = RECORDING;
    EVERCOEFNULLO();
    long double TBEG, TEND = T0;
    TVECT3 RBEG, VBEG, R = R0, V = V0;
    POSVELEVERGRATOR(300.0L, TBEG, RBEG, VBEG, TEND, R, V);
    EVERRIGHTHAND = SAVED;
  }
}

// A later call at a known moment: the moment work reused.
void BM_RHS_KNOWNMOMENT(benchmark::State& STATE) {
  ALLFORCES();
  TVECT3 F;
  CLCRIGHTHANDCOOR(T0, R0, V0, F);
  for (auto _ : STATE) {
    CLCRIGHTHANDCOOR(T0, R0, V0, F);
    benchmark::DoNotOptimize(F);
  }
}
BENCHMARK(BM_RHS_KNOWNMOMENT);

// The 29 calls of one step from an empty cache (8 new moments, 21 known);
// the time per call is the mean (the clearing of the cache is included).
void BM_RHS_STEPMEAN(benchmark::State& STATE) {
  ALLFORCES();
  TVECT3 F;
  for (auto _ : STATE) {
    RHSMOMENTCACHE.CLEAR();
    for (const TCALL& C : STEPCALLS) {
      CLCRIGHTHANDCOOR(C.UTC, C.RC, C.VC, F);
      benchmark::DoNotOptimize(F);
    }
  }
  STATE.SetItemsProcessed(STATE.iterations() * static_cast<long>(STEPCALLS.size()));
  STATE.counters["per_call"] = benchmark::Counter(
      static_cast<double>(STATE.iterations() * STEPCALLS.size()),
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RHS_STEPMEAN)->Unit(benchmark::kMicrosecond);

// The same 29 calls with the reuse bypassed: every call does all its work.
void BM_RHS_STEPNOREUSE(benchmark::State& STATE) {
  ALLFORCES();
  RHSMOMENTREUSE = false;
  TVECT3 F;
  for (auto _ : STATE) {
    for (const TCALL& C : STEPCALLS) {
      CLCRIGHTHANDCOOR(C.UTC, C.RC, C.VC, F);
      benchmark::DoNotOptimize(F);
    }
  }
  RHSMOMENTREUSE = true;
}
BENCHMARK(BM_RHS_STEPNOREUSE)->Unit(benchmark::kMicrosecond);

// The floor of one step: the moment work of its 8 moments and, for its 29
// calls, the central force and the harmonics (the rest of the position
// work, Moon, Sun, radiation and drag, is left out).
void BM_STEPFLOOR(benchmark::State& STATE) {
  ALLFORCES();
  // The distinct moments of the step, and the moment of each call.
  std::vector<long double> MOMENTS;
  std::vector<std::size_t> OF;
  for (const TCALL& C : STEPCALLS) {
    std::size_t K = 0;
    while (K < MOMENTS.size() && MOMENTS[K] != C.UTC) ++K;
    if (K == MOMENTS.size()) MOMENTS.push_back(C.UTC);
    OF.push_back(K);
  }
  std::vector<TMOMENTWORK> W(MOMENTS.size());
  TVECT3 F;
  for (auto _ : STATE) {
    for (std::size_t K = 0; K < MOMENTS.size(); ++K) {
      W[K] = TMOMENTWORK{};
      FORMMOMENTWORK(MOMENTS[K], W[K]);
      benchmark::DoNotOptimize(W[K]);
    }
    for (std::size_t J = 0; J < STEPCALLS.size(); ++J) {
      THEMAINFORCE(STEPCALLS[J].RC, F);
      FORCEDUETOGEOHARM(STEPCALLS[J].RC, W[OF[J]].CT, W[OF[J]].TC, F);
      benchmark::DoNotOptimize(F);
    }
  }
  STATE.counters["moments"] = static_cast<double>(MOMENTS.size());
}
BENCHMARK(BM_STEPFLOOR)->Unit(benchmark::kMicrosecond);

// The parts of the floor alone.
void BM_MOMENTWORK(benchmark::State& STATE) {
  ALLFORCES();
  long double T = T0;
  TMOMENTWORK W;
  for (auto _ : STATE) {
    W = TMOMENTWORK{};
    FORMMOMENTWORK(T, W);
    benchmark::DoNotOptimize(W);
    T = T + 1.0E-6L;
  }
}
BENCHMARK(BM_MOMENTWORK);

void BM_CENTRALANDHARMONICS(benchmark::State& STATE) {
  ALLFORCES();
  TMOMENTWORK W;
  FORMMOMENTWORK(T0, W);
  TVECT3 F;
  for (auto _ : STATE) {
    THEMAINFORCE(R0, F);
    FORCEDUETOGEOHARM(R0, W.CT, W.TC, F);
    benchmark::DoNotOptimize(F);
  }
}
BENCHMARK(BM_CENTRALANDHARMONICS);

// ---------------------------------------------------------------- against ERFA

// 64 moments over one day from T0 (TT for the nutation, UTC for the matrix).
constexpr int NMOMENTS = 64;
long double MOMENT(int K) { return T0 + K / 64.0L; }

void BM_CLCNUT(benchmark::State& STATE) {
  int K = 0;
  for (auto _ : STATE) {
    long double DPSI, DEPS;
    CLCNUT(MOMENT(K), DPSI, DEPS);
    benchmark::DoNotOptimize(DPSI);
    benchmark::DoNotOptimize(DEPS);
    K = (K + 1) % NMOMENTS;
  }
}
BENCHMARK(BM_CLCNUT);

void BM_FROMFIXTOTERRAM(benchmark::State& STATE) {
  int K = 0;
  for (auto _ : STATE) {
    long double TDB;
    TMATR33 PTM;
    FROMFIXTOTERRAM(MOMENT(K), 0.0L, TDB, PTM);
    benchmark::DoNotOptimize(PTM);
    K = (K + 1) % NMOMENTS;
  }
}
BENCHMARK(BM_FROMFIXTOTERRAM);

#ifdef SATASTRO_BENCH_ERFA

void BM_ERANUT80(benchmark::State& STATE) {
  int K = 0;
  for (auto _ : STATE) {
    double DPSI, DEPS;
    eraNut80(2400000.5, static_cast<double>(MOMENT(K)), &DPSI, &DEPS);
    benchmark::DoNotOptimize(DPSI);
    benchmark::DoNotOptimize(DEPS);
    K = (K + 1) % NMOMENTS;
  }
}
BENCHMARK(BM_ERANUT80);

// Precession-nutation (eraPnm80) at the moment, R3(GAST) by eraGst94 and the
// product: the work of FROMFIXTOTERRAM (its UTC -> TT -> TDB steps left out).
void BM_ERAPNM80_GST94(benchmark::State& STATE) {
  int K = 0;
  for (auto _ : STATE) {
    const double T = static_cast<double>(MOMENT(K));
    double RPN[3][3], RZ[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, PTM[3][3];
    eraPnm80(2400000.5, T, RPN);
    eraRz(eraGst94(2400000.5, T), RZ);
    eraRxr(RZ, RPN, PTM);
    benchmark::DoNotOptimize(PTM);
    K = (K + 1) % NMOMENTS;
  }
}
BENCHMARK(BM_ERAPNM80_GST94);

#endif

}  // namespace
