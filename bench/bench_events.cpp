// The cost of event detection and passes:
//  - BM_EVENTS_LEO_7D: a 7-day numerical propagation of a low orbit at 60 s
//    steps (the geopotential), alone (arg 0) and with an elevation detector
//    over a station, the umbra and penumbra detectors and the node detector
//    on its steps (arg 1); the ratio of the two rows is the detection's cost.
//  - BM_PASSES_1000: the passes of 1000 near-Earth two-line sets over one
//    station for 7 days (SGP4), on 1 to N threads (the arg; 0: every core);
//    "sets/s" is the throughput, the speed-up is its ratio to one thread.
//   build/bench/satastro_bench --benchmark_filter='EVENTS|PASSES'
#include <benchmark/benchmark.h>

#include <thread>
#include <vector>

#include <satastro/events.h>
#include <satastro/passes.h>
#include <satastro/propagator.h>
#include <satastro/sgp4.h>
#include <satastro/station.h>

using namespace satastro;

namespace {

const Time& t0() {
  static const Time T = Time::parse("2024-03-01T00:00:00Z");
  return T;
}

const Station& station() {
  static const Station S = Station::from_degrees(48.85L, 2.35L, 0.035L, Ellipsoid::wgs84(), "Paris");
  return S;
}

void BM_EVENTS_LEO_7D(benchmark::State& state) {
  const bool detect = state.range(0) != 0;
  const State start = from_elements(t0(), 6778.0L, 0.001L, 51.6L, 30.0L, 40.0L, 10.0L);
  const Time until = t0().plus_seconds(7.0L * 86400.0L);
  Propagator p(ForceModel::geopotential(), 60.0L);
  std::size_t events = 0;
  for (auto _ : state) {
    if (detect) {
      const EventLog log = find_events(p, start, until,
                                       {elevation_detector(station()), umbra_detector(), penumbra_detector(),
                                        node_detector()});
      events = log.events.size();
    } else {
      benchmark::DoNotOptimize(p.propagate(start, until));
    }
  }
  state.counters["events"] = static_cast<double>(events);
}
BENCHMARK(BM_EVENTS_LEO_7D)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

// 1000 near-Earth sets spread in inclination, node, phase and height.
const std::vector<Sgp4>& sets() {
  static const std::vector<Sgp4> S = [] {
    std::vector<Sgp4> v;
    for (int k = 0; k < 1000; ++k) {
      TwoLineElements t;
      t.satellite_number = 10000 + k;
      t.epoch_year = 2024;
      t.epoch_day = 61.0L;
      t.inclination_deg = 20.0L + static_cast<long double>((k * 37) % 80);
      t.node_deg = static_cast<long double>((k * 53) % 360);
      t.eccentricity = 0.0005L + 0.00001L * static_cast<long double>(k % 100);
      t.arg_perigee_deg = static_cast<long double>((k * 71) % 360);
      t.mean_anomaly_deg = static_cast<long double>((k * 97) % 360);
      t.mean_motion = 14.0L + 0.0016L * static_cast<long double>(k);  // 14 to 15.6 rev/d
      t.bstar = 1.0e-5L;
      v.emplace_back(t);
    }
    return v;
  }();
  return S;
}

void BM_PASSES_1000(benchmark::State& state) {
  const auto n = static_cast<unsigned>(state.range(0));
  const Time until = t0().plus_seconds(7.0L * 86400.0L);
  std::size_t count = 0;
  for (auto _ : state) {
    const std::vector<PassList> r = passes_many(sets(), {station()}, t0(), until, PassOptions{}, n);
    count = 0;
    for (const PassList& l : r) count += l.passes.size();
  }
  state.counters["passes"] = static_cast<double>(count);
  state.counters["sets/s"] = benchmark::Counter(static_cast<double>(sets().size()), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["threads"] = n == 0 ? std::thread::hardware_concurrency() : n;
}
BENCHMARK(BM_PASSES_1000)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace
