// SGP4/SDP4: one evaluation per moment per set on one thread, near-Earth and
// deep-space sets separately, and a catalogue of 1000 sets x 1440 moments
// (a day, one a minute) on 1 to N threads. "evals/s" is the throughput:
//   build/bench/satastro_bench --benchmark_filter=SGP4
// The DOUBLE benchmarks time the double lane (sgp4_double.h) on the same sets.
// The speed-up on N threads is CATALOGUE/N's evals/s over CATALOGUE/1's.
#include <benchmark/benchmark.h>

#include <thread>
#include <vector>

#include <satastro/sgp4.h>
#include <satastro/sgp4_double.h>
#include <satastro/tle.h>

#include "bench_sgp4_sets.h"

using namespace satastro;

namespace {

// The benchmark's sets prepared by the 80-bit model.
std::vector<Sgp4> sets(std::size_t n, bool deep, bool mixed = false) {
  std::vector<Sgp4> out;
  for (const TwoLineElements& e : bench::sgp4_elements(n, deep, mixed)) out.emplace_back(e);
  return out;
}

// One evaluation per iteration, over 100 sets and moments spread over a day.
void one_evaluation(benchmark::State& state, bool deep) {
  const std::vector<Sgp4> s = sets(100, deep);
  std::size_t k = 0;
  long double minutes = 0.0L;
  for (auto _ : state) {
    Vec3 r, v;
    benchmark::DoNotOptimize(s[k].evaluate(minutes, r, v));
    benchmark::DoNotOptimize(r);
    if (++k == s.size()) {
      k = 0;
      minutes += 7.3L;
      if (minutes > 1440.0L) minutes = 0.0L;
    }
  }
  state.counters["evals/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_SGP4_NEAR_EARTH(benchmark::State& state) { one_evaluation(state, false); }
void BM_SGP4_DEEP_SPACE(benchmark::State& state) { one_evaluation(state, true); }
BENCHMARK(BM_SGP4_NEAR_EARTH);
BENCHMARK(BM_SGP4_DEEP_SPACE);

// The double lane: 100 sets at 1440 moments (a day, one a minute) an
// iteration, each set's moments a vector at a time, on one thread.
void double_lane(benchmark::State& state, bool deep, Sgp4Simd simd) {
  if (!sgp4_simd_available(simd)) {
    state.SkipWithError("the processor lacks the instructions");
    return;
  }
  const Sgp4DoubleCatalogue cat(sets(100, deep), simd);
  std::vector<double> minutes(1440);
  for (std::size_t k = 0; k < minutes.size(); ++k) minutes[k] = static_cast<double>(k);
  std::vector<double> r(3 * minutes.size()), v(3 * minutes.size());
  std::vector<int> err(minutes.size());
  for (auto _ : state)
    for (std::size_t i = 0; i < cat.size(); ++i) {
      cat.evaluate(i, minutes.data(), minutes.size(), r.data(), v.data(), err.data());
      benchmark::DoNotOptimize(r.data());
    }
  state.counters["evals/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * 100.0 * 1440.0,
                                                 benchmark::Counter::kIsRate);
}

void BM_SGP4_DOUBLE_NEAR_EARTH(benchmark::State& state) { double_lane(state, false, Sgp4Simd::Best); }
void BM_SGP4_DOUBLE_DEEP_SPACE(benchmark::State& state) { double_lane(state, true, Sgp4Simd::Best); }
void BM_SGP4_DOUBLE_NEAR_EARTH_SSE2(benchmark::State& state) { double_lane(state, false, Sgp4Simd::SSE2); }
void BM_SGP4_DOUBLE_DEEP_SPACE_SSE2(benchmark::State& state) { double_lane(state, true, Sgp4Simd::SSE2); }
BENCHMARK(BM_SGP4_DOUBLE_NEAR_EARTH)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SGP4_DOUBLE_DEEP_SPACE)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SGP4_DOUBLE_NEAR_EARTH_SSE2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SGP4_DOUBLE_DEEP_SPACE_SSE2)->Unit(benchmark::kMillisecond);

// 1000 sets, half near Earth and half deep space, at 1440 moments, on
// state.range(0) threads (0: every core).
void BM_SGP4_CATALOGUE(benchmark::State& state) {
  static const std::vector<Sgp4> S = sets(1000, false, true);
  std::vector<long double> minutes(1440);
  for (std::size_t k = 0; k < minutes.size(); ++k) minutes[k] = static_cast<long double>(k);
  const auto threads = static_cast<unsigned>(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(sgp4_catalogue_minutes(S, minutes, threads));
  state.counters["threads"] = threads == 0 ? std::thread::hardware_concurrency() : threads;
  state.counters["evals/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * 1000.0 * 1440.0,
                                                 benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SGP4_CATALOGUE)->Arg(1)->Arg(2)->Arg(4)->Arg(6)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same catalogue by the double lane.
void BM_SGP4_DOUBLE_CATALOGUE(benchmark::State& state) {
  static const Sgp4DoubleCatalogue S(sets(1000, false, true));
  std::vector<double> minutes(1440);
  for (std::size_t k = 0; k < minutes.size(); ++k) minutes[k] = static_cast<double>(k);
  const auto threads = static_cast<unsigned>(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(sgp4_double_catalogue_minutes(S, minutes, threads));
  state.counters["threads"] = threads == 0 ? std::thread::hardware_concurrency() : threads;
  state.counters["evals/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * 1000.0 * 1440.0,
                                                 benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SGP4_DOUBLE_CATALOGUE)->Arg(1)->Arg(2)->Arg(4)->Arg(6)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
