// The cost of the state transition matrix: one day of LEO with every force
// in fixed and in adaptive steps, the state alone, with the 6x6 matrix, and
// with the matrix and the columns of cd and cr; and the central field,
// where the state's own evaluations are cheapest.
#include <benchmark/benchmark.h>

#include <satastro/elements.h>
#include <satastro/propagator.h>
#include <satastro/uncontyp.h>

using namespace satastro;

namespace {

ForceModel every_force() {
  return ForceModel::all()
      .with_drag(10.0L, 1000.0L, 2.2L)
      .with_radiation_pressure(1.3L, 10.0L, 1000.0L)
      .with_atmosphere(Atmosphere::HarrisPriester, true)
      .with_shadow();
}

// range(0): 0 the state alone, 1 with the matrix, 2 with the matrix and two
// parameters; range(1): 0 fixed 60 s steps, 1 adaptive steps (1e-9);
// range(2): 0 every force, 1 the central field.
void BM_VARIATIONAL_DAY(benchmark::State& st) {
  const Time t0 = Time::parse("2026-03-20T00:00:00Z");
  const State s0 = from_elements(t0, GEOR0 + 500.0L, 0.001L, 51.6L, 40.0L, 250.0L, 10.0L);
  const ForceModel m = st.range(2) == 0 ? every_force() : ForceModel::central();
  Propagator p = st.range(1) == 0 ? Propagator(m, 60.0L) : Propagator(m, Tolerance{1.0E-9L});
  if (st.range(0) >= 1) {
    std::vector<ForceParameter> params;
    if (st.range(0) == 2) params = {ForceParameter::DragCoefficient, ForceParameter::RadiationCoefficient};
    p.set_variational(true, params);
  }
  const Time t1 = t0.plus_seconds(86400.0L);
  for (auto _ : st) benchmark::DoNotOptimize(p.propagate(s0, t1));
}
BENCHMARK(BM_VARIATIONAL_DAY)
    ->ArgsProduct({{0, 1, 2}, {0, 1}, {0}})
    ->Args({0, 0, 1})
    ->Args({1, 0, 1})
    ->Unit(benchmark::kMillisecond);

}  // namespace
