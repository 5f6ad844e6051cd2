// The cost of orbit prediction: one evaluation of the right-hand side under
// all forces, each at a new moment (the first call at a moment, with all
// the moment work), and one Everhart step (29 evaluations) on the eccentric
// orbit of the drag run.
#include <benchmark/benchmark.h>

#include <satastro/uncontyp.h>
#include <satastro/uneverim.h>
#include <satastro/unforatm.h>
#include <satastro/unforces.h>
#include <satastro/unforkep.h>
#include <satastro/unforsop.h>
#include <satastro/unharmcs.h>


#include "bench_orbit.h"
using namespace satastro;

namespace {

const long double T0 = BENCHT0;
TVECT3 R0, V0;

void ALLFORCES() { BENCHALLFORCES(R0, V0); }

void BM_CLCRIGHTHANDCOOR(benchmark::State& STATE) {
  ALLFORCES();
  TVECT3 F;
  long double T = T0;
  for (auto _ : STATE) {
    CLCRIGHTHANDCOOR(T, R0, V0, F);
    benchmark::DoNotOptimize(F);
    T = T + 1.0E-6L;
  }
}
BENCHMARK(BM_CLCRIGHTHANDCOOR);

void BM_EVERHARTSTEP(benchmark::State& STATE) {
  ALLFORCES();
  EVERCOEFNULLO();
  long double TBEG = 0.0L, TEND = T0;
  TVECT3 RBEG, VBEG, REND = R0, VEND = V0;
  int N = 0;
  for (auto _ : STATE) {
    POSVELEVERGRATOR(300.0L, TBEG, RBEG, VBEG, TEND, REND, VEND);
    benchmark::DoNotOptimize(REND);
    if (++N == 288) {  // one day; then start again from the same state
      STATE.PauseTiming();
      EVERCOEFNULLO();
      TEND = T0;
      REND = R0;
      VEND = V0;
      N = 0;
      STATE.ResumeTiming();
    }
  }
}
BENCHMARK(BM_EVERHARTSTEP)->Unit(benchmark::kMicrosecond);

}  // namespace
