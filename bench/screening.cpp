// The conjunction screening at scale, a program rather than a benchmark:
//
//   satastro_screening catalogue N [SEED]        the synthetic catalogue of N sets, two-line sets on standard output
//   satastro_screening time N DAYS KM [THREADS]  the screening of N sets over DAYS at KM (double lane), the
//                                                seconds and the counts of each stage
//   satastro_screening recall N HOURS KM         the screening against a brute-force search over every pair,
//                                                every second (80-bit states), refined; prints what it misses
#include <satastro/screening.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "synthetic_catalogue.h"

using namespace satastro;

namespace {

const Time FROM = Time::parse("2024-04-09T00:00:00");

void print_stats(const ScreeningStats& s) {
  std::printf("objects %zu failed %zu pairs %zu apogee_perigee %zu windows %zu grid %zu time_filter %zu refined %zu "
              "approaches %zu\n",
              s.objects, s.failed, s.pairs, s.apogee_perigee, s.windows, s.grid, s.time_filter, s.refined,
              s.approaches);
}

int time_it(std::size_t n, double days, double km, unsigned threads) {
  const auto objects = screened_sets(bench::synthetic_catalogue(n));
  ScreeningOptions o;
  o.span_s = days * 86400.0L;
  o.threshold_km = km;
  o.precision = Sgp4Precision::Double;
  o.threads = threads;
  const auto t0 = std::chrono::steady_clock::now();
  const ScreeningResult r = conjunctions(objects, FROM, o);
  const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  std::printf("%zu objects, %.3g days, %.3g km: %.2f s\n", n, days, km, s);
  print_stats(r.stats);
  return 0;
}

int recall(std::size_t n, double hours, double km) {
  const auto objects = screened_sets(bench::synthetic_catalogue(n));
  const long double span = hours * 3600.0L;
  ScreeningOptions o;
  o.span_s = span;
  o.threshold_km = km;
  const ScreeningResult r = conjunctions(objects, FROM, o);
  print_stats(r.stats);
  // Every object every second, in 80 bits, rounded to doubles for the distances.
  const std::size_t steps = static_cast<std::size_t>(span) + 1;
  std::vector<float> at(n * steps * 3);
  std::vector<char> ok(n, 1);
  const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
  {
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t)
      pool.emplace_back([&, t] {
        for (std::size_t i = t; i < n; i += threads) {
          objects[i]->prepare(FROM, span);
          for (std::size_t k = 0; k < steps; ++k) {
            Vec3 p{}, v{};
            if (objects[i]->state(static_cast<long double>(k), p, v) != 0) ok[i] = 0;
            for (int c = 0; c < 3; ++c) at[(i * steps + k) * 3 + c] = static_cast<float>(p[c]);
          }
        }
      });
    for (auto& t : pool) t.join();
  }
  // Positions as floats (some 1E-3 km at GEO): a sampled minimum below the
  // threshold less 0.01 km is a true approach below it.
  std::vector<std::vector<std::pair<std::size_t, long double>>> missed(n);
  std::vector<std::size_t> found(n, 0);
  {
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t)
      pool.emplace_back([&, t] {
        for (std::size_t i = t; i < n; i += threads) {
          if (!ok[i]) continue;
          for (std::size_t j = i + 1; j < n; ++j) {
            if (!ok[j] || objects[i]->number() == objects[j]->number()) continue;
            const auto dist = [&](std::size_t k) {
              const float* a = &at[(i * steps + k) * 3];
              const float* b = &at[(j * steps + k) * 3];
              const double dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
              return std::sqrt(dx * dx + dy * dy + dz * dz);
            };
            double prev = dist(0), cur = dist(1);
            for (std::size_t k = 1; k + 1 < steps; ++k) {
              const double next = dist(k + 1);
              if (cur < km - 0.01 && cur <= prev && cur < next) {
                ++found[i];
                bool in = false;
                for (const auto& ap : r.approaches)
                  if (std::minmax(ap.primary, ap.secondary) == std::minmax(i, j) &&
                      std::fabs(ap.tca_s - static_cast<long double>(k)) <= 1.0L)
                    in = true;
                if (!in) missed[i].push_back({j, static_cast<long double>(k)});
              }
              prev = cur;
              cur = next;
            }
          }
        }
      });
    for (auto& t : pool) t.join();
  }
  std::size_t brute = 0, miss = 0;
  for (std::size_t i = 0; i < n; ++i) {
    brute += found[i];
    for (const auto& [j, k] : missed[i]) {
      ++miss;
      std::printf("missed: %ld %ld at %.0Lf s\n", objects[i]->number(), objects[j]->number(), k);
    }
  }
  std::printf("brute force: %zu approaches below %.3g km; screening: %zu; missed by the screening: %zu\n", brute, km,
              r.approaches.size(), miss);
  return miss == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "catalogue" && argc >= 3) {
    const auto sets = bench::synthetic_catalogue(std::stoul(argv[2]), argc > 3 ? std::stoul(argv[3]) : 1);
    for (const auto& s : sets) {
      const auto l = s.lines();
      std::printf("%s\n%s\n%s\n", s.name.c_str(), l[0].c_str(), l[1].c_str());
    }
    return 0;
  }
  if (mode == "time" && argc >= 5)
    return time_it(std::stoul(argv[2]), std::stod(argv[3]), std::stod(argv[4]),
                   argc > 5 ? static_cast<unsigned>(std::stoul(argv[5])) : 0);
  if (mode == "recall" && argc >= 5) return recall(std::stoul(argv[2]), std::stod(argv[3]), std::stod(argv[4]));
  std::fprintf(stderr, "usage: satastro_screening catalogue N [SEED] | time N DAYS KM [THREADS] | recall N HOURS KM\n");
  return 2;
}
