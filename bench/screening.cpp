// The conjunction screening at scale, a program rather than a benchmark:
//
//   satastro_screening catalogue N [SEED]        the synthetic catalogue of N sets, two-line sets on standard output
//   satastro_screening time N DAYS KM [THREADS]  the screening of N sets over DAYS at KM (double lane), the
//                                                seconds and the counts of each stage
//   satastro_screening recall N HOURS KM         the screening against a brute-force search over every pair,
//                                                every second (80-bit states kept as floats): each sampled
//                                                minimum below the threshold must be an approach the
//                                                screening found; prints what it misses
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
  // Positions as floats: a sampled minimum below the threshold less
  // 0.01 km is a true approach below it.
  std::vector<std::vector<std::pair<std::size_t, long double>>> minima(n);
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
                minima[i].push_back({j, static_cast<long double>(k)});
              }
              prev = cur;
              cur = next;
            }
          }
        }
      });
    for (auto& t : pool) t.join();
  }
  // Each sampled minimum refined: golden-section search of the 80-bit range
  // over the two seconds about it; the screening must have the same
  // minimum of the pair (TCA within 10 ms, miss within 1E-6 km).
  std::vector<std::array<std::size_t, 2>> pairs;
  std::vector<long double> at_k;
  for (std::size_t i = 0; i < n; ++i)
    for (const auto& [j, k] : minima[i]) {
      pairs.push_back({i, j});
      at_k.push_back(k);
    }
  std::vector<long double> t_best(pairs.size()), d_best(pairs.size());
  std::vector<char> matched(pairs.size(), 0);
  {
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t)
      pool.emplace_back([&, t] {
        for (std::size_t q = t; q < pairs.size(); q += threads) {
          const auto range = [&](long double tt) {
            Vec3 p1{}, v1{}, p2{}, v2{};
            objects[pairs[q][0]]->state(tt, p1, v1);
            objects[pairs[q][1]]->state(tt, p2, v2);
            long double s2 = 0.0L;
            for (int c = 0; c < 3; ++c) s2 += (p2[c] - p1[c]) * (p2[c] - p1[c]);
            return std::sqrt(s2);
          };
          const long double g = 0.6180339887498948482L;
          // Two seconds about the sample; thirty where the minimum is so
          // flat that the floats' noise put the sample off it.
          long double lo = 0, hi = 0;
          for (const long double half : {1.0L, 30.0L}) {
          lo = std::max(0.0L, at_k[q] - half);
          hi = std::min(span, at_k[q] + half);
          const long double lo0 = lo, hi0 = hi;
          long double x1 = hi - g * (hi - lo), x2 = lo + g * (hi - lo), f1 = range(x1), f2 = range(x2);
          for (int it = 0; it < 90; ++it) {
            if (f1 < f2) {
              hi = x2;
              x2 = x1;
              f2 = f1;
              x1 = hi - g * (hi - lo);
              f1 = range(x1);
            } else {
              lo = x1;
              x1 = x2;
              f1 = f2;
              x2 = lo + g * (hi - lo);
              f2 = range(x2);
            }
          }
          if (lo - lo0 > 1e-6L && hi0 - hi > 1e-6L) break;
          }
          t_best[q] = 0.5L * (lo + hi);
          d_best[q] = range(t_best[q]);
          for (const auto& ap : r.approaches)
            if (std::minmax(ap.primary, ap.secondary) == std::minmax(pairs[q][0], pairs[q][1]) &&
                std::fabs(ap.tca_s - t_best[q]) <= 1e-3L && std::fabs(ap.miss_km - d_best[q]) <= 1e-9L)
              matched[q] = 1;
        }
      });
    for (auto& t : pool) t.join();
  }
  std::size_t brute = 0, miss = 0;
  for (std::size_t i = 0; i < n; ++i) brute += found[i];
  for (std::size_t q = 0; q < pairs.size(); ++q) {
    if (matched[q]) continue;
    ++miss;
    std::printf("missed: %ld %ld at %.3Lf s, %.6Lf km", objects[pairs[q][0]]->number(),
                objects[pairs[q][1]]->number(), t_best[q], d_best[q]);
    for (const auto& ap : r.approaches)
      if (std::minmax(ap.primary, ap.secondary) == std::minmax(pairs[q][0], pairs[q][1]) &&
          std::fabs(ap.tca_s - t_best[q]) < 600.0L)
        std::printf(" (the screening's: %.3Lf s, %.6Lf km, %.4Lf km/s)", ap.tca_s, ap.miss_km, ap.vrel_kms);
    std::printf("\n");
  }
  std::printf("brute force: %zu sampled minima below %.3g km, each refined; screening: %zu approaches; missed by "
              "the screening: %zu\n",
              brute, km, r.approaches.size(), miss);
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
