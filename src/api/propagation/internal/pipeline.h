// The moment-feed pipeline of the typed layer: the moments of a
// trajectory's fixed steps on its clock, for helpers or a table that form
// their moment work ahead, and the runs of many orbits on threads over
// windows of steps on a table of each window's moment work.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <functional>
#include <system_error>
#include <thread>
#include <vector>

#include <satastro/momentfeed.h>
#include <satastro/unevprog.h>

#include "flight.h"

namespace satastro::internal {

// The moments of the fixed steps of h seconds from clock moment x0 towards
// x1 on clock, as the integrator forms them, for helpers or a table that
// form their work ahead (the clock copied: the function reads only its own).
TFEEDSTEPFUNC clock_step_moments(const TEVERTABLES& tables, const Clock& clock, long double x0, long double x1,
                                 long double h);

// Runs work(p) for p = 0 .. parts - 1 on threads of their own; the parts
// whose thread the system does not start run on this thread, by here(p)
// (work(p) when null).
template <class WORK>
void on_threads(unsigned parts, const WORK& work, const std::function<void(unsigned)>& here) {
  if (parts == 1) {
    work(0U);
    return;
  }
  std::vector<std::thread> pool;
  pool.reserve(parts);
  unsigned started = 0;
  try {
    for (; started < parts; ++started) pool.emplace_back(work, started);
  } catch (const std::system_error&) {
  }
  for (unsigned p = started; p < parts; ++p) here ? here(p) : work(p);
  for (std::thread& t : pool) t.join();
}

// n orbits of one clock and one step, taken one at a time by up to threads
// threads, a window of steps after another (total steps in all). Each
// window's moment work is formed first, by all the threads, into a table
// that every orbit reads (with_table): a moment's work is formed once for
// all the orbits, as in lock-step, while no thread waits for another
// orbit's step, as with an orbit at a time (on 15 threads, 16 orbits 1.62
// times the threads of one orbit each, where lock-stepped parts gave 0.92;
// 1024 orbits 1.45 to 1.71 times, as the lock-stepped batches within the
// noise). The orbits are held CHUNK at a time, so that memory does not
// grow with their number.
//   window(k, flight, cache, w0, count): orbit k's steps w0 .. w0 + count - 1
//     on the thread's cache (the flight started by it when w0 = 0); false
//     when the orbit is done (ended or failed);
//   stopped(k): whether orbit k is not to be taken further; when
//     stopped(c0), no orbit from c0 on is, and the windows end;
//   chunk(c0, flights): after the last window of orbits c0 .. .
template <class WINDOWF, class STOPPEDF, class CHUNKF>
void run_windows(std::size_t n, unsigned threads, long total, bool with_table, const std::function<TFEEDSTEPFUNC()>& step_moments,
                 const WINDOWF& window, const STOPPEDF& stopped, const CHUNKF& chunk) {
  constexpr long WINDOW = 256;         // steps: the table of a window, 2048 moments
  constexpr std::size_t CHUNK = 4096;  // orbits
  TMOMENTTABLE table;
  for (std::size_t c0 = 0; c0 < n && !stopped(c0); c0 += CHUNK) {
    const std::size_t c1 = std::min(n, c0 + CHUNK);
    std::vector<Flight> flights(c1 - c0);
    std::vector<char> ended(c1 - c0, 0);
    TFEEDSTEPFUNC steps = with_table ? step_moments() : TFEEDSTEPFUNC{};
    for (long w0 = 0; w0 < total && !stopped(c0); w0 += WINDOW) {
      const long count = std::min(WINDOW, total - w0);
      if (with_table) {
        table.SETSTEPS(steps, w0, count);
        const long moments = table.MOMENTS();
        const unsigned parts = static_cast<unsigned>(std::clamp<long>(moments / NFEEDNODES, 1, threads));
        on_threads(parts, [&](unsigned p) { table.FORM(moments * p / parts, moments * (p + 1) / parts); }, nullptr);
      }
      std::atomic<std::size_t> next{c0};
      on_threads(static_cast<unsigned>(std::min<std::size_t>(threads, c1 - c0)), [&](unsigned) {
        TMOMENTCACHE cache;
        cache.TABLE = with_table ? &table : nullptr;
        for (std::size_t k = next++; k < c1; k = next++) {
          if (ended[k - c0] || stopped(k)) continue;
          cache.TABLEAT = w0;
          if (!window(k, flights[k - c0], cache, w0, count)) ended[k - c0] = 1;
        }
      }, nullptr);
    }
    chunk(c0, flights);
  }
}

}  // namespace satastro::internal
