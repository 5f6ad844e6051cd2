// Many orbits at once: 4 to 1024 orbits from low orbit to geostationary (64
// unless the second argument says otherwise), all forces with drag and
// radiation pressure, 300 s steps, propagated over a span of simulated time
// on 1 to N threads, each orbit with its own Propagator (unbatched) or by
// propagate_many (batched: lock-stepped batches, or helpers forming the
// moments when there are fewer orbits than threads). The counter "orbits/s"
// is the throughput; compare the rows side by side in one run:
//   build/bench/satastro_bench --benchmark_filter=MANY
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstddef>
#include <thread>
#include <vector>

#include <satastro/propagator.h>
#include <satastro/time.h>

#include "bench_many_orbits.h"

using namespace satastro;

namespace {

constexpr long double SPAN_S = bench::MANY_SPAN_S;  // 72 steps an orbit

const ForceModel& model() { return bench::many_model(); }

std::vector<State> make_orbits(int n) { return bench::many_orbits(n); }

int orbits_of(const benchmark::State& state) { return state.range(1) > 0 ? static_cast<int>(state.range(1)) : 64; }

unsigned threads_of(const benchmark::State& state) {
  const auto n = static_cast<unsigned>(state.range(0));
  return n == 0 ? std::thread::hardware_concurrency() : n;
}

// One Propagator per orbit, the orbits taken in turn by N threads.
void BM_MANY_UNBATCHED(benchmark::State& state) {
  const unsigned threads = threads_of(state);
  const int norbits = orbits_of(state);
  const std::vector<State> orbits = make_orbits(norbits);
  const Time to = orbits.front().epoch.plus_seconds(SPAN_S);
  for (auto _ : state) {
    std::vector<State> out(static_cast<std::size_t>(norbits), State{to, {}, {}});
    std::atomic<int> next{0};
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t)
      pool.emplace_back([&] {
        for (int k = next++; k < norbits; k = next++) {
          Propagator p(model(), 300.0L);
          out[static_cast<std::size_t>(k)] = p.propagate(orbits[static_cast<std::size_t>(k)], to);
        }
      });
    for (std::thread& t : pool) t.join();
    benchmark::DoNotOptimize(out);
  }
  state.counters["orbits/s"] = benchmark::Counter(static_cast<double>(norbits), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["threads"] = threads;
}

// propagate_many: the orbits of each thread in lock-step.
void BM_MANY_BATCHED(benchmark::State& state) {
  const unsigned threads = threads_of(state);
  const int norbits = orbits_of(state);
  const std::vector<State> orbits = make_orbits(norbits);
  const Time to = orbits.front().epoch.plus_seconds(SPAN_S);
  for (auto _ : state) {
    std::vector<State> out = propagate_many(model(), orbits, to, 300.0L, threads);
    benchmark::DoNotOptimize(out);
  }
  state.counters["orbits/s"] = benchmark::Counter(static_cast<double>(norbits), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["threads"] = threads;
}

}  // namespace

// Arguments: threads (0: every core), orbits (0: 64). The sweep of threads
// over 64 orbits, then 4, 16, 64 and 1024 orbits on every core.
void arguments(benchmark::internal::Benchmark* b) {
  for (int threads : {1, 2, 4, 8, 14, 0}) b->Args({threads, 0});
  for (int orbits : {4, 16, 1024}) b->Args({0, orbits});
}
BENCHMARK(BM_MANY_UNBATCHED)->Apply(arguments)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MANY_BATCHED)->Apply(arguments)->UseRealTime()->Unit(benchmark::kMillisecond);
