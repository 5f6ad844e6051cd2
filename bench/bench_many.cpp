// Many orbits at once: 64 orbits from low orbit to geostationary, all
// forces with drag and radiation pressure, 300 s steps, propagated over a
// span of simulated time on 1 to N threads, each orbit with its own
// Propagator (unbatched) or lock-stepped by propagate_many (batched). The
// counter "orbits/s" is the throughput; compare the rows side by side in one
// run:
//   build/bench/satastro_bench --benchmark_filter=MANY
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstddef>
#include <thread>
#include <vector>

#include <satastro/propagator.h>
#include <satastro/time.h>

using namespace satastro;

namespace {

constexpr int NORBITS = 64;
constexpr long double SPAN_S = 6.0L * 3600.0L;  // 72 steps an orbit

const ForceModel& model() {
  static const ForceModel M =
      ForceModel::all().with_drag(5.0L, 400.0L).with_radiation_pressure(1.1L, 2.0L, 400.0L);
  return M;
}

// Orbits of one epoch: semi-major axes from 6900 km to 42164 km, spread in
// eccentricity, inclination and phase.
const std::vector<State>& orbits() {
  static const std::vector<State> S = [] {
    const Time t0 = Time::parse("2020-06-01T00:00:00Z");
    std::vector<State> v;
    for (int k = 0; k < NORBITS; ++k) {
      const long double f = static_cast<long double>(k) / (NORBITS - 1);
      v.push_back(from_elements(t0, 6900.0L + f * (42164.0L - 6900.0L), 0.001L + 0.2L * f * (1.0L - f),
                                97.0L * (1.0L - f) + 0.1L, 7.0L * k, 13.0L * k, 29.0L * k));
    }
    return v;
  }();
  return S;
}

unsigned threads_of(const benchmark::State& state) {
  const auto n = static_cast<unsigned>(state.range(0));
  return n == 0 ? std::thread::hardware_concurrency() : n;
}

// One Propagator per orbit, the orbits taken in turn by N threads.
void BM_MANY_UNBATCHED(benchmark::State& state) {
  const unsigned threads = threads_of(state);
  const Time to = orbits().front().epoch.plus_seconds(SPAN_S);
  for (auto _ : state) {
    std::vector<State> out(NORBITS, State{to, {}, {}});
    std::atomic<int> next{0};
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t)
      pool.emplace_back([&] {
        for (int k = next++; k < NORBITS; k = next++) {
          Propagator p(model(), 300.0L);
          out[static_cast<std::size_t>(k)] = p.propagate(orbits()[static_cast<std::size_t>(k)], to);
        }
      });
    for (std::thread& t : pool) t.join();
    benchmark::DoNotOptimize(out);
  }
  state.counters["orbits/s"] = benchmark::Counter(static_cast<double>(NORBITS), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["threads"] = threads;
}

// propagate_many: the orbits of each thread in lock-step.
void BM_MANY_BATCHED(benchmark::State& state) {
  const unsigned threads = threads_of(state);
  const Time to = orbits().front().epoch.plus_seconds(SPAN_S);
  for (auto _ : state) {
    std::vector<State> out = propagate_many(model(), orbits(), to, 300.0L, threads);
    benchmark::DoNotOptimize(out);
  }
  state.counters["orbits/s"] = benchmark::Counter(static_cast<double>(NORBITS), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["threads"] = threads;
}

}  // namespace

// 0: every core.
BENCHMARK(BM_MANY_UNBATCHED)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Arg(14)->Arg(0)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MANY_BATCHED)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Arg(14)->Arg(0)->UseRealTime()->Unit(benchmark::kMillisecond);
