// The cost of the geopotential harmonics alone (degree and order 12, the
// loaded coefficient store) at a low-orbit position, in a rotated frame.
#include <benchmark/benchmark.h>

#include <satastro/uncontyp.h>
#include <satastro/unforceh.h>
#include <satastro/unforfun.h>
#include <satastro/unharmcs.h>

using namespace satastro;

namespace {

void BM_FORCEDUETOGEOHARM(benchmark::State& STATE) {
  HARMCSVALUE();
  TMATR33 CT, TC;
  FORROTMATR(3, 1.2L, CT);
  TRANSPMATR(CT, TC);
  // About 490 km above the surface at 50.7 degrees latitude.
  TVECT3 RC{{-2548.3L, 3529.7L, 5312.6L}};
  for (auto _ : STATE) {
    TVECT3 F;
    benchmark::DoNotOptimize(RC);
    FORCEDUETOGEOHARM(RC, CT, TC, F);
    benchmark::DoNotOptimize(F);
  }
}
BENCHMARK(BM_FORCEDUETOGEOHARM);

}  // namespace
