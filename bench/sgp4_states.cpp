// States of SGP4 sets at moments, one run, for side-by-side timings with
// another program on the same sets and moments (bench/sgp4_satellite_js.mjs
// for satellite.js). The sets are the benchmarks' made-up ones, written as
// two-line text and read back, so that every program takes the same digits:
//   build/bench/satastro_sgp4_states 100 1440 1 near double /tmp/near.tle
//   node bench/sgp4_satellite_js.mjs /tmp/near.tle 1440
// Arguments: SETS MOMENTS THREADS (0: every core) near|deep|mixed
// extended|double [TLE_FILE: where to write the sets]. The moments are 0,
// 1, ... MOMENTS-1 minutes from each set's epoch. Prints the wall time of
// the evaluations alone (the sets' preparation left out; the double lane
// into arrays made and touched once, after an untimed pass) and its ns a
// state, and a sum of the states that the other program prints too.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <satastro/sgp4.h>
#include <satastro/sgp4_double.h>
#include <satastro/tle.h>

#include "bench_sgp4_sets.h"

using namespace satastro;

int main(int argc, char** argv) {
  if (argc < 6 || argc > 7) {
    std::fprintf(stderr, "usage: satastro_sgp4_states SETS MOMENTS THREADS near|deep|mixed extended|double [TLE_FILE]\n");
    return 2;
  }
  const long n = std::atol(argv[1]), moments = std::atol(argv[2]);
  const unsigned threads = static_cast<unsigned>(std::atoi(argv[3]));
  const std::string kind = argv[4], precision = argv[5];
  if (n < 1 || moments < 1 || (kind != "near" && kind != "deep" && kind != "mixed") ||
      (precision != "extended" && precision != "double")) {
    std::fprintf(stderr, "satastro_sgp4_states: bad arguments\n");
    return 2;
  }
  std::string text;
  for (const TwoLineElements& e : bench::sgp4_elements(static_cast<std::size_t>(n), kind == "deep", kind == "mixed")) {
    const auto l = e.lines();
    text += l[0] + "\n" + l[1] + "\n";
  }
  if (argc == 7) std::ofstream(argv[6]) << text;
  std::vector<Sgp4> sets;
  for (const TwoLineElements& e : parse_tle(text)) sets.emplace_back(e);

  const auto t0 = std::chrono::steady_clock::now();
  double sum = 0.0;
  int failed = 0;
  std::chrono::steady_clock::time_point t1;
  if (precision == "double") {
    const Sgp4DoubleCatalogue cat(sets);
    std::vector<double> minutes(static_cast<std::size_t>(moments));
    for (std::size_t k = 0; k < minutes.size(); ++k) minutes[k] = static_cast<double>(k);
    // The arrays made once, and one untimed pass (as for the other
    // program) so that their pages are mapped, as a screening reuses them.
    const std::size_t count = sets.size() * minutes.size();
    std::vector<double> r(3 * count), v(3 * count);
    std::vector<int> err(count);
    sgp4_double_catalogue_minutes_into(cat, minutes, threads, r.data(), v.data(), err.data());
    const auto s0 = std::chrono::steady_clock::now();
    sgp4_double_catalogue_minutes_into(cat, minutes, threads, r.data(), v.data(), err.data());
    t1 = std::chrono::steady_clock::now();
    for (std::size_t j = 0; j < count; ++j)
      if (err[j] == 0) sum += r[3 * j];
      else ++failed;
    const double wall = std::chrono::duration<double>(t1 - s0).count();
    std::printf("double (%s): %ld sets x %ld moments on %u threads: %.4f s, %.1f ns a state; sum x %.6f, %d failed\n",
                sgp4_simd_name(cat.simd()), n, moments, threads, wall, 1e9 * wall / static_cast<double>(n * moments),
                sum, failed);
    return 0;
  }
  std::vector<long double> minutes(static_cast<std::size_t>(moments));
  for (std::size_t k = 0; k < minutes.size(); ++k) minutes[k] = static_cast<long double>(k);
  const Sgp4Grid g = sgp4_catalogue_minutes(sets, minutes, threads);
  t1 = std::chrono::steady_clock::now();
  for (std::size_t j = 0; j < g.error.size(); ++j)
    if (g.error[j] == 0) sum += static_cast<double>(g.position[j][0]);
    else ++failed;
  const double wall = std::chrono::duration<double>(t1 - t0).count();
  std::printf("extended: %ld sets x %ld moments on %u threads: %.4f s, %.1f ns a state; sum x %.6f, %d failed\n", n,
              moments, threads, wall, 1e9 * wall / static_cast<double>(n * moments), sum, failed);
  return 0;
}
