// The batch estimator on simulated data, whole: a low orbit of 500 km seen
// by three stations over two days (range 10 m, range rate 1 cm/s, angles
// 0.01 deg), started 10 km and 10 m/s from the truth, for N noise seeds
// (100 by default): the iterations, the position error, and the squared
// Mahalanobis distances of the estimates from the truth with their mean and
// the count inside the 3-sigma ellipsoid of six dimensions (d^2 <= 20.06,
// the 99.73 % of one dimension's 3 sigma; also d^2 <= 9).
//
//   satastro_od_mc [SEEDS] [THREADS]
//   satastro_od_mc --residuals FILE   (seed 1's residuals at the estimate, CSV:
//                                      station, kind, component, hours, normalized, accepted)
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <satastro/batch.h>
#include <satastro/elements.h>
#include <satastro/measurements.h>
#include <satastro/propagator.h>
#include <satastro/uncontyp.h>

using namespace satastro;

int main(int argc, char** argv) {
  const bool residual_file = argc > 2 && std::string(argv[1]) == "--residuals";
  const int seeds = residual_file ? 1 : argc > 1 ? std::atoi(argv[1]) : 100;
  const int threads = residual_file ? 1 : argc > 2 ? std::atoi(argv[2]) : 4;
  const Time t0 = Time::parse("2026-03-20T00:00:00Z");
  const State truth = from_elements(t0, GEOR0 + 500.0L, 0.001L, 51.6L, 40.0L, 250.0L, 10.0L);
  const HorizonMask mask = HorizonMask::constant(5.0L * GRARAD);
  const std::vector<Station> stations = {
      Station::from_degrees(48.2L, 16.37L, 0.2L, Ellipsoid::wgs84(), "VIE", mask),
      Station::from_degrees(-31.0L, 116.0L, 0.3L, Ellipsoid::wgs84(), "PER", mask),
      Station::from_degrees(35.0L, -106.0L, 1.6L, Ellipsoid::wgs84(), "ABQ", mask)};
  std::vector<Time> at;
  for (long double s = 0.0L; s <= 2.0L * 86400.0L; s += 60.0L) at.push_back(t0.plus_seconds(s));
  Propagator truth_prop(ForceModel::geopotential(), 60.0L);
  const std::vector<State> traj = truth_prop.ephemeris(truth, at);
  State start = truth;
  start.position[0] += 6.0L;
  start.position[1] -= 8.0L;
  start.velocity[2] += 0.010L;

  struct Row {
    int iterations = 0;
    bool converged = false;
    double error_m = 0.0, d2 = 0.0;
  };
  std::vector<Row> rows(static_cast<std::size_t>(seeds));
  std::atomic<int> next{0};
  auto work = [&] {
    Propagator prop(ForceModel::geopotential(), 60.0L);
    for (int k = next++; k < seeds; k = next++) {
      SimulationOptions o;
      o.types = {MeasurementType::Range, MeasurementType::RangeRate, MeasurementType::AzEl};
      o.noise_seed = static_cast<std::uint64_t>(k + 1);
      const std::vector<Measurement> data = simulate(traj, stations, o);
      const BatchResult r = batch_least_squares(prop, data, start);
      if (residual_file) {
        std::FILE* f = std::fopen(argv[2], "w");
        if (!f) return;
        std::fprintf(f, "station,kind,component,hours,normalized,accepted\n");
        for (const Residual& q : r.residuals) {
          const Measurement& m = data[q.measurement];
          std::fprintf(f, "%s,%s,%zu,%.6f,%.6f,%d\n", m.station->name().c_str(), measurement_type_name(m.type),
                       q.component, static_cast<double>(m.epoch.seconds_since(t0) / 3600.0L),
                       static_cast<double>(q.normalized), q.accepted ? 1 : 0);
        }
        std::fclose(f);
      }
      Row& row = rows[static_cast<std::size_t>(k)];
      row.iterations = r.iterations;
      row.converged = r.converged;
      long double e2 = 0.0L;
      for (int i = 0; i < 3; ++i) e2 += (r.estimate.position[i] - truth.position[i]) * (r.estimate.position[i] - truth.position[i]);
      row.error_m = std::sqrt(static_cast<double>(e2)) * 1000.0;
      row.d2 = static_cast<double>(mahalanobis_squared(truth, r.estimate, r.covariance));
    }
  };
  std::vector<std::thread> pool;
  for (int t = 0; t < threads; ++t) pool.emplace_back(work);
  for (std::thread& t : pool) t.join();
  double sum = 0.0, worst = 0.0;
  int in20 = 0, in9 = 0, conv = 0, most = 0;
  for (const Row& r : rows) {
    sum += r.d2;
    in20 += r.d2 <= 20.06 ? 1 : 0;
    in9 += r.d2 <= 9.0 ? 1 : 0;
    conv += r.converged ? 1 : 0;
    most = std::max(most, r.iterations);
    worst = std::max(worst, r.error_m);
  }
  std::printf("seeds %d: converged %d, most iterations %d, largest position error %.2f m\n", seeds, conv, most, worst);
  std::printf("mean squared Mahalanobis distance %.3f (6 +- 1.5 wanted)\n", sum / seeds);
  std::printf("inside the 3-sigma ellipsoid (d^2 <= 20.06): %d of %d; d^2 <= 9: %d\n", in20, seeds, in9);
  return 0;
}
