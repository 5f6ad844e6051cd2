// One trajectory on one, two or three threads: the helpers form the moment
// work of the coming steps while the integrator runs (Propagator::
// set_threads). A LEO and a Molniya orbit over 7 days, all forces, 300 s
// steps; the states are the same bits on any number of threads. Compare the
// rows side by side in one run, unpinned and pinned to as many cores:
//   build/bench/satastro_bench --benchmark_filter=PIPELINE
//   taskset -c 2,3 build/bench/satastro_bench --benchmark_filter=PIPELINE
#include <benchmark/benchmark.h>

#include <satastro/propagator.h>
#include <satastro/time.h>

using namespace satastro;

namespace {

void pipeline(benchmark::State& state, long double a_km, long double e, long double i_deg) {
  const ForceModel model = ForceModel::all().with_drag(5.0L, 400.0L).with_radiation_pressure(1.1L, 2.0L, 400.0L);
  const Time t0 = Time::parse("2020-06-01T00:00:00Z");
  const State s0 = from_elements(t0, a_km, e, i_deg, 10.0L, 20.0L, 30.0L);
  const Time t1 = t0.plus_seconds(7.0L * 86400.0L);
  Propagator p(model, 300.0L);
  p.set_threads(static_cast<unsigned>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(p.propagate(s0, t1));
  state.counters["steps"] = static_cast<double>(p.steps_taken());
  state.counters["us/step"] = benchmark::Counter(static_cast<double>(p.steps_taken()) * 1.0e-6,
                                                 benchmark::Counter::kIsIterationInvariantRate |
                                                     benchmark::Counter::kInvert);
}

void BM_PIPELINE_LEO(benchmark::State& state) { pipeline(state, 6878.0L, 0.001L, 51.6L); }
void BM_PIPELINE_MOLNIYA(benchmark::State& state) { pipeline(state, 26554.0L, 0.72L, 63.4L); }

}  // namespace

BENCHMARK(BM_PIPELINE_LEO)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PIPELINE_MOLNIYA)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond)->UseRealTime();
