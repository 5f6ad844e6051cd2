#include <satastro/many_orbits.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

#include <satastro/error.h>
#include <satastro/momentfeed.h>
#include <satastro/uncontyp.h>
#include <satastro/unevprog.h>
#include <satastro/uneverim.h>
#include <satastro/unforces.h>

#include "../internal/common.h"
#include "internal/flight.h"
#include "internal/pipeline.h"

namespace satastro {

using internal::Clock;
using internal::Flight;
using internal::DEFAULT_STEP_LIMIT;
using internal::check_height;
using internal::check_start;
using internal::check_table;
using internal::clock_moments;
using internal::clock_step_moments;
using internal::model_by_start;
using internal::model_for;
using internal::num;
using internal::on_threads;
using internal::exact_steps;
using internal::planned_steps;
using internal::run_windows;

// ---------------------------------------------------------------- many orbits

namespace {

std::vector<State> many(const ForceModel& model, std::span<const State> starts, const Time& to, long double step_s,
                        unsigned threads, const std::atomic<bool>* cancel);

}  // namespace

std::vector<State> propagate_many(const ForceModel& model, std::span<const State> starts, const Time& to,
                                  long double step_s, unsigned threads) {
  return many(model, starts, to, step_s, threads, nullptr);
}

std::vector<State> propagate_many(const ForceModel& model, std::span<const State> starts, const Time& to,
                                  long double step_s, unsigned threads, const std::atomic<bool>& cancel) {
  return many(model, starts, to, step_s, threads, &cancel);
}

namespace {


std::vector<State> many(const ForceModel& model, std::span<const State> given, const Time& to, long double step_s,
                        unsigned threads, const std::atomic<bool>* cancel) {
  const std::string who = "propagate_many";
  std::vector<State> converted;
  const std::span<const State> starts = internal::fixed_starts(given, converted);
  if (!(std::isfinite(step_s) && step_s > 0.0L))
    throw error(who + ": step_s = " + num(step_s) + " is not a finite number > 0");
  if (starts.empty()) return {};
  const Time& epoch = starts[0].epoch;
  for (std::size_t k = 0; k < starts.size(); ++k) {
    check_start(who + ": starts[" + std::to_string(k) + "]", starts[k]);
    if (!(starts[k].epoch == epoch) || starts[k].epoch.table() != epoch.table())
      throw error(who + ": starts[" + std::to_string(k) + "].epoch = " + starts[k].epoch.iso_utc(3) +
                  " differs from starts[0].epoch = " + epoch.iso_utc(3) + ": the orbits must share one epoch");
  }
  check_table(who, epoch, to);
  for (std::size_t k = 0; k < starts.size(); ++k) check_height(who + ": orbit " + std::to_string(k), starts[k]);
  if (threads == 0) threads = std::thread::hardware_concurrency();
  if (threads == 0) threads = 1;
  threads = std::min(threads, std::max(256U, std::thread::hardware_concurrency()));
  const std::size_t n = starts.size();

  const Clock clock(epoch);
  const long double x0 = clock.x_of(epoch);
  const long double x1 = clock.x_of(to);
  const long double h = x1 < x0 ? -step_s : step_s;
  const long total = planned_steps(x0, x1, step_s);
  if (total > DEFAULT_STEP_LIMIT)
    throw error(who + ": step_s = " + num(step_s) + " s would take " + std::to_string(total) + " steps to reach " +
                to.iso_utc(3) + ", more than the limit of " + std::to_string(DEFAULT_STEP_LIMIT) + " steps");
  std::vector<State> out(n, State{to, {}, {}});
  const TFORCEMODEL& m = model.library_model();

  // The first failure by the orbits' order (each batch's first orbit).
  std::mutex failing;
  std::atomic<std::size_t> first_failed{n};
  std::exception_ptr failure;
  const auto fail = [&](std::size_t first) {
    const std::lock_guard<std::mutex> hold(failing);
    if (first < first_failed.load()) {
      first_failed.store(first);
      failure = std::current_exception();
    }
  };
  const auto step_moments = [&] { return clock_step_moments(EVERTABLES, clock, x0, x1, h); };

  // The orbits [first, last) stepped in lock-step on one cache: their node
  // moments are the same bits, so each moment's work is formed once for
  // them all (or taken from a feed, as reader `reader`).
  const auto batch = [&](std::size_t first, std::size_t last, TMOMENTFEED* feed, int reader) {
    try {
      TMOMENTCACHE cache;
      cache.FEED = feed;
      cache.FEEDREADER = reader;
      std::vector<Flight> flights(last - first);
      std::vector<TFORCEMODEL> local(last - first);  // a model per orbit where its start decides
      std::vector<std::string> names;  // for the messages, formed once
      for (std::size_t k = first; k < last; ++k) {
        flights[k - first].start(starts[k], x0, model_for(m, starts[k], local[k - first]), cache, clock);
        flights[k - first].total = total;
        names.push_back(who + ": orbit " + std::to_string(k));
      }
      // Every flight has the same clock, so the first one's decides.
      while (flights.front().short_of(x1, h, total)) {
        if (cancel != nullptr && cancel->load(std::memory_order_relaxed)) throw cancelled_error(who + ": cancelled");
        for (std::size_t k = first; k < last; ++k) flights[k - first].step(h, names[k - first]);
      }
      for (std::size_t k = first; k < last; ++k) out[k] = flights[k - first].state_at(x1, to, starts[k]);
    } catch (...) {
      fail(first);
    }
    if (feed != nullptr) feed->LEAVE(reader);
  };

  if (n < threads && m.CHARSELF != 'P' && total >= 16) {
    // Fewer orbits than threads: an orbit a thread, and the spare threads
    // (up to three) form the moment work of the steps for all of them.
    TMOMENTFEED feed(step_moments(), 8, static_cast<int>(n), static_cast<int>(std::min<std::size_t>(3, threads - n)));
    // An orbit whose thread is not started leaves the feed at once (the
    // others must not wait for it) and runs here on its own.
    on_threads(static_cast<unsigned>(n), [&](unsigned k) { batch(k, k + 1, &feed, static_cast<int>(k)); },
               [&](unsigned k) {
                 feed.LEAVE(static_cast<int>(k));
                 batch(k, k + 1, nullptr, 0);
               });
  } else {
    // As many orbits as threads or more: the orbits in turn, window by
    // window, on a table of each window's moment work (run_windows).
    std::vector<std::unique_ptr<TFORCEMODEL>> local(n);
    run_windows(
        n, threads, total, m.CHARSELF != 'P', step_moments,
        [&](std::size_t k, Flight& f, TMOMENTCACHE& cache, long w0, long count) {
          try {
            if (w0 == 0) {
              if (model_by_start(m)) local[k] = std::make_unique<TFORCEMODEL>();
              f.start(starts[k], x0, local[k] ? model_for(m, starts[k], *local[k]) : m, cache, clock);
              f.total = total;
            }
            f.cache = &cache;
            const std::string name = who + ": orbit " + std::to_string(k);
            for (long j = 0; j < count && f.short_of(x1, h, total); ++j) {
              if (cancel != nullptr && cancel->load(std::memory_order_relaxed))
                throw cancelled_error(who + ": cancelled");
              f.step(h, name);
            }
            return true;
          } catch (...) {
            fail(k);
            return false;
          }
        },
        // An orbit after one that failed is not taken further (that one
        // has ended): the call reports the first failure by the orbits'
        // order.
        [&](std::size_t k) { return k >= first_failed.load(); },
        [&](std::size_t c0, std::vector<Flight>& flights) {
          if (c0 >= first_failed.load()) return;
          for (std::size_t k = c0; k < c0 + flights.size(); ++k) out[k] = flights[k - c0].state_at(x1, to, starts[k]);
        });
  }
  if (failure) std::rethrow_exception(failure);
  return out;
}

}  // namespace

std::vector<OrbitRun> ephemeris_many(std::span<const ForceModel> models, std::span<const State> given,
                                     std::span<const Time> at, long double step_s, unsigned threads,
                                     const std::function<void(std::size_t, std::size_t, const State&)>& each,
                                     long double error_bound, const std::atomic<bool>* cancel) {
  const std::string who = "ephemeris_many";
  std::vector<State> converted;
  const std::span<const State> starts = internal::fixed_starts(given, converted);
  // The messages of an orbit's failure are those of its own Propagator.
  const std::string orbit_who = "Propagator::ephemeris";
  if (!(std::isfinite(step_s) && step_s > 0.0L))
    throw error(who + ": step_s = " + num(step_s) + " is not a finite number > 0");
  if (!(error_bound > 0.0L))
    throw error(who + ": error_bound = " + num(error_bound) + " is not a number > 0");
  const std::size_t n = starts.size();
  if (models.size() != 1 && models.size() != n)
    throw error(who + ": " + std::to_string(models.size()) + " models for " + std::to_string(n) +
                " orbits: give one model, or one for each orbit");
  if (n == 0) return {};
  const Time& epoch = starts[0].epoch;
  for (std::size_t k = 0; k < n; ++k)
    if (!(starts[k].epoch == epoch) || starts[k].epoch.table() != epoch.table())
      throw error(who + ": starts[" + std::to_string(k) + "].epoch = " + starts[k].epoch.iso_utc(3) +
                  " differs from starts[0].epoch = " + epoch.iso_utc(3) + ": the orbits must share one epoch");
  if (threads == 0) threads = std::thread::hardware_concurrency();
  if (threads == 0) threads = 1;
  threads = std::min(threads, std::max(256U, std::thread::hardware_concurrency()));
  std::vector<OrbitRun> runs(n);

  // What every orbit's Propagator would refuse alike: the moments and the
  // steps, checked as Propagator::ephemeris checks them.
  const Clock clock(epoch);
  const long double x0 = clock.x_of(epoch);
  std::vector<long double> xs;
  long double h = step_s;
  long total = 0;
  std::vector<long> caps;  // each moment's whole number of steps, or -1
  try {
    const int direction = clock_moments(orbit_who, clock, epoch, at, xs);
    h = direction < 0 ? -step_s : step_s;
    if (direction != 0 && x0 + h / SECDAY == x0)
      throw error(orbit_who + ": step_s = " + num(step_s) + " s is too small to advance the moment");
    total = xs.empty() ? 0 : planned_steps(x0, xs.back(), step_s);
    for (const long double x : xs) caps.push_back(exact_steps(x0, x, step_s));
    if (total > DEFAULT_STEP_LIMIT)
      throw error(orbit_who + ": step_s = " + num(step_s) + " s would take " + std::to_string(total) +
                  " steps to reach " + at.back().iso_utc(3) + ", more than the limit of " +
                  std::to_string(DEFAULT_STEP_LIMIT) + " steps: take a longer step or adaptive steps (a Tolerance)");
  } catch (const std::exception&) {
    for (OrbitRun& r : runs) r.failure = std::current_exception();
    return runs;
  }

  // Each orbit's own start checks, and the model it is integrated with.
  std::vector<const TFORCEMODEL*> model_of(n);
  std::vector<std::unique_ptr<TFORCEMODEL>> local(n);
  bool with_table = false;
  for (std::size_t k = 0; k < n; ++k) {
    const TFORCEMODEL& m = models[models.size() == 1 ? 0 : k].library_model();
    try {
      check_start(orbit_who, starts[k]);
      check_height(orbit_who, starts[k]);
    } catch (const std::exception&) {
      runs[k].failure = std::current_exception();
      continue;
    }
    if (model_by_start(m)) local[k] = std::make_unique<TFORCEMODEL>();
    model_of[k] = local[k] ? &model_for(m, starts[k], *local[k]) : &m;
    if (m.CHARSELF != 'P') with_table = true;
  }

  std::vector<std::size_t> next_out(n, 0);  // each orbit's next moment
  std::mutex failing;
  std::exception_ptr callback_failure;  // thrown by each: ends the call
  std::atomic<bool> abort{false};
  // The states of the moments reached, then a step, until the window's
  // steps are taken (true) or the orbit is done (false), as
  // Propagator::ephemeris takes them.
  const auto advance = [&](std::size_t k, Flight& f, long count) {
    for (long j = 0;; ++j) {
      for (std::size_t& o = next_out[k]; o < xs.size() && !f.short_of(xs[o], h, caps[o]); ++o) {
        const State st = f.state_at(xs[o], at[o], starts[k]);
        try {
          each(k, o, st);
        } catch (...) {
          const std::lock_guard<std::mutex> hold(failing);
          if (!callback_failure) callback_failure = std::current_exception();
          abort = true;
          return false;
        }
      }
      if (next_out[k] == xs.size()) return false;
      if (j == count) return true;
      f.step(h, orbit_who);
    }
  };
  const auto finish = [&](std::size_t k, const Flight& f) {
    runs[k].steps = f.steps;
    runs[k].largest_error_estimate = f.largest;
  };
  run_windows(
      n, threads, total, with_table,
      [&] { return clock_step_moments(EVERTABLES, clock, x0, xs.empty() ? x0 : xs.back(), h); },
      [&](std::size_t k, Flight& f, TMOMENTCACHE& cache, long w0, long count) {
        if (runs[k].failure) return false;
        try {
          if (w0 == 0) {
            f.start(starts[k], x0, *model_of[k], cache, clock);
            f.bound = error_bound;
            f.total = total;
          }
          f.cache = &cache;
          return advance(k, f, count);
        } catch (...) {
          runs[k].failure = std::current_exception();
          return false;
        }
      },
      [&](std::size_t) {
        if (cancel != nullptr && cancel->load(std::memory_order_relaxed)) abort = true;
        return abort.load();
      },
      [&](std::size_t c0, std::vector<Flight>& flights) {
        // An orbit the planned steps left short of its last moment (none,
        // as the steps are counted as the integrator forms them) goes on
        // here on a cache of its own.
        TMOMENTCACHE own;
        for (std::size_t k = c0; k < c0 + flights.size(); ++k) {
          Flight& f = flights[k - c0];
          if (!abort.load() && !runs[k].failure && next_out[k] < xs.size()) {
            try {
              if (total == 0) {
                f.start(starts[k], x0, *model_of[k], own, clock);
                f.bound = error_bound;
              }
              f.cache = &own;
              while (advance(k, f, 1)) {
              }
            } catch (...) {
              runs[k].failure = std::current_exception();
            }
          }
          finish(k, f);
        }
      });
  if (callback_failure) std::rethrow_exception(callback_failure);
  if (cancel != nullptr && cancel->load(std::memory_order_relaxed)) throw cancelled_error(who + ": cancelled");
  return runs;
}

}  // namespace satastro
