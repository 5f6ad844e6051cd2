// Many orbits on N threads, batched (propagate_many) or unbatched (one
// Propagator per orbit, the orbits taken in turn by the threads): the
// orbits of the many-orbit benchmarks, one run, its wall and processor
// time. A program, not a benchmark, so that two ways run side by side in
// one hyperfine run:
//   hyperfine -N -w1 -r10 'build/bench/satastro_many_orbits 1024 0 unbatched'
//                         'build/bench/satastro_many_orbits 1024 0 batched'
// Arguments: ORBITS THREADS (0: every core) batched|unbatched.
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "bench_many_orbits.h"

using namespace satastro;

int main(int argc, char** argv) {
  if (argc != 4 || (std::strcmp(argv[3], "batched") != 0 && std::strcmp(argv[3], "unbatched") != 0)) {
    std::fprintf(stderr, "usage: satastro_many_orbits ORBITS THREADS batched|unbatched\n");
    return 2;
  }
  const int n = std::atoi(argv[1]);
  unsigned threads = static_cast<unsigned>(std::atoi(argv[2]));
  if (n < 1) {
    std::fprintf(stderr, "satastro_many_orbits: ORBITS = %s is not a number of orbits >= 1\n", argv[1]);
    return 2;
  }
  if (threads == 0) threads = std::max(1U, std::thread::hardware_concurrency());
  const bool batched = std::strcmp(argv[3], "batched") == 0;
  const std::vector<State> orbits = bench::many_orbits(n);
  const Time to = orbits.front().epoch.plus_seconds(bench::MANY_SPAN_S);
  const auto t0 = std::chrono::steady_clock::now();
  std::vector<State> out;
  if (batched) {
    out = propagate_many(bench::many_model(), orbits, to, bench::MANY_STEP_S, threads);
  } else {
    out.assign(orbits.size(), State{to, {}, {}});
    std::atomic<std::size_t> next{0};
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t)
      pool.emplace_back([&] {
        for (std::size_t k = next++; k < orbits.size(); k = next++)
          out[k] = Propagator(bench::many_model(), bench::MANY_STEP_S).propagate(orbits[k], to);
      });
    for (std::thread& t : pool) t.join();
  }
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  rusage use{};
  getrusage(RUSAGE_SELF, &use);
  const double cpu = static_cast<double>(use.ru_utime.tv_sec) + 1e-6 * static_cast<double>(use.ru_utime.tv_usec);
  std::printf("%s: %d orbits on %u threads: %.3f s, processor %.3f s, %.2f ms an orbit\n", argv[3], n, threads, wall,
              cpu, 1e3 * cpu / n);
  return 0;
}
