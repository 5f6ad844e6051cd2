// SGP4/SDP4: one evaluation per moment per set on one thread, near-Earth and
// deep-space sets separately, and a catalogue of 1000 sets x 1440 moments
// (a day, one a minute) on 1 to N threads. "evals/s" is the throughput:
//   build/bench/satastro_bench --benchmark_filter=SGP4
// The speed-up on N threads is CATALOGUE/N's evals/s over CATALOGUE/1's.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <thread>
#include <vector>

#include <satastro/sgp4.h>
#include <satastro/tle.h>

using namespace satastro;

namespace {

// A fixed sequence of reals in [0, 1) (a 64-bit linear congruential
// generator), so that every run times the same sets.
struct Sequence {
  std::uint64_t s = 0x9E3779B97F4A7C15ULL;
  long double next() {
    s = s * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<long double>(s >> 11) / 9007199254740992.0L;
  }
};

// Sets of the epoch 2024 day 100.5: near Earth (11 to 16.4 rev/day, e below
// 0.1) or deep space (0.9 to 6.3 rev/day, e below 0.7, every third a 12-hour
// or one-day resonance).
std::vector<Sgp4> sets(std::size_t n, bool deep, bool mixed = false) {
  Sequence q;
  std::vector<Sgp4> out;
  for (std::size_t k = 0; k < n; ++k) {
    const bool d = mixed ? k % 2 == 1 : deep;
    TwoLineElements e;
    e.satellite_number = static_cast<long>(k + 1);
    e.epoch_year = 2024;
    e.epoch_day = 100.5L + q.next();
    e.bstar = (q.next() - 0.2L) * 1.0E-4L;
    e.inclination_deg = 180.0L * q.next();
    e.node_deg = 360.0L * q.next();
    e.arg_perigee_deg = 360.0L * q.next();
    e.mean_anomaly_deg = 360.0L * q.next();
    if (!d) {
      e.mean_motion = 11.0L + 5.4L * q.next();
      e.eccentricity = 0.1L * q.next();
    } else if (k % 3 == 0) {
      e.mean_motion = 2.0L + 0.02L * q.next();
      e.eccentricity = 0.5L + 0.2L * q.next();
    } else if (k % 3 == 1) {
      e.mean_motion = 1.0027L + 0.002L * q.next();
      e.eccentricity = 0.001L * q.next();
    } else {
      e.mean_motion = 0.9L + 5.4L * q.next();
      e.eccentricity = 0.7L * q.next();
    }
    out.emplace_back(e);
  }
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

}  // namespace
