/// \file
/// Many orbits on many cores: propagate_many takes orbits of one epoch and
/// one force model to one moment, ephemeris_many orbits of one epoch, each
/// with its own force model, to the same moments.
#pragma once

#include <atomic>
#include <cstddef>
#include <exception>
#include <functional>
#include <span>
#include <vector>

#include <satastro/force_model.h>
#include <satastro/state.h>
#include <satastro/time.h>

namespace satastro {

/// Many orbits of one epoch propagated to one moment, on several threads.
///
/// Given:
///  - model: the force model of every orbit.
///  - starts: the start states, all of one epoch (the same Time).
///  - to: the moment of the results.
///  - step_s: the fixed step, s.
///  - threads: the number of threads; 0 takes every core
///    (std::thread::hardware_concurrency).
///
/// Returned:
///  - the state of each orbit at to, in the order of starts.
///
/// Notes:
///  - Each result is the same bits as Propagator(model, step_s).propagate(
///    starts[k], to), whatever threads, with the default error bound and
///    step limit of the Propagator. How the work is shared depends on the
///    number of orbits n against the threads T:
///    - n < T (all forces or the geopotential, 16 steps or more): an orbit a
///      thread, and up to three of the spare threads form the work of each
///      moment (Earth orientation with both nutations, the Moon, the Sun)
///      ahead for all of them (TMOMENTFEED): 4 orbits on 15 cores in 0.83
///      of the time of an orbit a thread alone;
///    - n >= T: the orbits taken one at a time by the threads, over a
///      window of 256 steps after another; the work of each moment of a
///      window is formed first, by all the threads, into a table that every
///      orbit reads (TMOMENTTABLE), so it is formed once for all the orbits
///      while no thread waits for another's orbit: on 15 cores 16 orbits
///      1.62 times as fast as an orbit a thread, 64 orbits 1.53 times, 1024
///      orbits 1.45 to 1.71 times (on one thread 1.9 to 2.4 times). The
///      orbits are held 4096 at a time.
///  - Throws satastro::error for starts of different epochs or a bad
///    argument (named with its value), and satastro::reentry_error naming
///    the orbit's index when one enters the Earth; of several orbits that
///    fail, the first in the order of starts, on any number of threads.
std::vector<State> propagate_many(const ForceModel& model, std::span<const State> starts, const Time& to,
                                  long double step_s = 300.0L, unsigned threads = 0);

/// How one orbit of ephemeris_many ended.
struct OrbitRun {
  /// What Propagator::ephemeris would have thrown for the orbit (its
  /// message the same); null when the orbit reached every moment.
  std::exception_ptr failure;
  long steps = 0;                             ///< the steps the orbit took
  long double largest_error_estimate = 0.0L;  ///< the largest error estimate of its steps
};

/// Many orbits of one epoch, each with its own force model, their states at
/// the same moments, on several threads; each orbit ends on its own.
///
/// Given:
///  - models: the force model of each orbit, in the order of starts; or one
///    model for every orbit.
///  - starts: the start states, all of one epoch (the same Time).
///  - at: the moments of the states, in one direction from the epoch, as
///    Propagator::ephemeris takes them.
///  - step_s: the fixed step, s; threads: the number of threads (0 takes
///    every core).
///  - each(orbit, k, state): called with the orbit's state at at[k], for an
///    orbit in the order of k, from any of the threads (for different orbits
///    at once).
///  - error_bound: the bound of a step's error estimate, as
///    Propagator::set_error_bound (1 by default, as a Propagator's).
///
/// Returned:
///  - how each orbit ended, in the order of starts.
///
/// Notes:
///  - Each orbit's states (the same bits) and its failure (the same
///    exception, the same message) are those of
///    Propagator(models[k], step_s) with error_bound, ephemeris(starts[k],
///    at, ...): a failure ends that orbit only, after the states before it.
///    The moment work of each step is formed once for all the orbits, as by
///    propagate_many.
///  - Throws satastro::error for models neither one nor one per orbit,
///    starts of different epochs or step_s not a finite number > 0; an
///    exception thrown by each ends the call and is thrown from it once
///    every thread has stopped.
///  - cancel (null: none) is a flag another thread may set at any time: the
///    threads look at it before each window of steps of an orbit (256
///    steps) and, once it is set, stop; satastro::cancelled_error is thrown
///    once every thread has stopped. The results do not depend on it while
///    it stays clear.
std::vector<OrbitRun> ephemeris_many(std::span<const ForceModel> models, std::span<const State> starts,
                                     std::span<const Time> at, long double step_s, unsigned threads,
                                     const std::function<void(std::size_t, std::size_t, const State&)>& each,
                                     long double error_bound = 1.0L, const std::atomic<bool>* cancel = nullptr);

/// propagate_many that stops between steps on request.
///
/// Given:
///  - as propagate_many; cancel: a flag another thread may set at any time.
///
/// Returned:
///  - the states, as propagate_many (the same bits) when cancel stays clear.
///
/// Notes:
///  - Every thread looks at cancel before each step of an orbit (a
///    fraction of a millisecond); once it is set, the threads stop,
///    are joined, and satastro::cancelled_error is thrown: no thread runs on
///    after the call and no result is half-written.
///  - The threads are capped at max(256, std::thread::hardware_concurrency())
///    and at the number of orbits (the results do not depend on them). When
///    the system cannot start a thread (std::system_error: a limit of
///    processes or of memory), the parts of the threads not started run on
///    the calling thread, with the same results.
std::vector<State> propagate_many(const ForceModel& model, std::span<const State> starts, const Time& to,
                                  long double step_s, unsigned threads, const std::atomic<bool>& cancel);

}  // namespace satastro
