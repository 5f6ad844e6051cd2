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

using namespace satastro;

namespace {

// The start of the eccentric orbit of the drag run (30 July 2005; the
// elements taken in the fixed system).
const long double T0 = 53581.5291666667L;
TVECT3 R0, V0;

void ALLFORCES() {
  FROMKEPLERTOCART(TVECT3{{FROMPERIODTOA(40000.0L), 0.72L, 64.3L}}, TVECT3{{172.1L, 315.0L, 81.0L}},
                   R0, V0);
  HARMCSVALUE();
  EVERINIT();  // CHARSELF = 'A'
  SATREFLCOEF = TOGETREFLVALUE(1.1L, 2.0L, 400.0L);
  SATBALLCOEF = TOGETBALLVALUE(5.0L, 400.0L);
  ALTIMIN = 1.0E9L;
}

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
