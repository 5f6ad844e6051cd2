/// \file
/// Typed orbit prediction: a State at a Time, an immutable ForceModel shared
/// by any number of threads, a Propagator that owns the state of one
/// trajectory, and propagate_many for many orbits on many cores.
///
/// Positions are km and velocities km/s in the fixed system (mean equator and
/// equinox of J2000.0), Vec3 indexed from 0 (x, y, z). The integrator is the
/// library's Everhart method of order 15, in fixed steps or in adaptive
/// steps of a Tolerance, on the library's right-hand side; its clock is
/// uniform across leap seconds. The guide's page on steps gives the figures
/// for choosing between them.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include <satastro/elements.h>
#include <satastro/error.h>
#include <satastro/force_model.h>
#include <satastro/many_orbits.h>
#include <satastro/state.h>
#include <satastro/time.h>
#include <satastro/variational.h>

namespace satastro {

class StepView;

namespace detail {

/// Throws satastro::error: a propagator moved from was used.
[[noreturn]] void moved_from_propagator();

/// The owner of a Propagator's state: a std::unique_ptr whose -> throws
/// satastro::error (moved_from_propagator) when it holds nothing, as in a
/// propagator moved from, instead of dereferencing a null pointer.
template <class T>
class OwnedImpl {
 public:
  OwnedImpl() = default;  ///< holds nothing
  /// Takes over p.
  OwnedImpl(std::unique_ptr<T> p) noexcept : p_(std::move(p)) {}  // NOLINT: converting on purpose
  /// The state; throws when there is none.
  T* operator->() const {
    if (!p_) moved_from_propagator();
    return p_.get();
  }

 private:
  std::unique_ptr<T> p_;
};

}  // namespace detail

/// The progress of a propagation: steps taken and the number it will take.
using ProgressFunction = std::function<void(long steps_done, long steps_total)>;

/// Called with the state at moments a fixed interval apart; returning false
/// stops the propagation at that moment.
using IntervalHandler = std::function<bool(const State& state)>;

/// Adaptive steps of a Propagator: each step chosen so that its error
/// estimate, the size of the last term of the acceleration's series over
/// the step against the acceleration, stays within a relative tolerance.
///
/// Notes:
///  - Propagator(model, Tolerance{1e-8}) sets the tolerance alone; the
///    other fields keep their defaults. The estimate is not the error: the
///    position errors are far smaller. The default, 1e-5, keeps the
///    position within 2 mm of a drift-free reference after 7 days in LEO,
///    Molniya, GTO and GEO with every force (see the guide page on steps
///    for the table of tolerance, error and evaluations).
///  - The step wanted is h (relative / e)^(1/7) for a step h of estimate
///    e. A step is redone when the step wanted is below a quarter of it
///    (so a step kept has an estimate below 4^7 times the tolerance), and
///    the steps grow by at most 4 times from one to the next.
///  - A step held at min_step_s with its estimate above the tolerance
///    throws satastro::error naming the moment and the estimate.
struct Tolerance {
  long double relative = 1.0E-5L;      ///< the tolerance of a step's error estimate, in [1e-18, 1)
  long double min_step_s = 1.0E-3L;    ///< the smallest step, s (> 0)
  long double max_step_s = 86400.0L;   ///< the largest step, s (>= min_step_s)
  long double first_step_s = 0.0L;     ///< the first step to try, s (0: from the start state)
};

/// The propagator of one orbit in flight: owns the integrator's polynomial
/// and memory, the per-moment cache and the drag diagnostics of its
/// trajectory. Not to be shared between threads; make one per thread (they
/// may share one ForceModel).
///
/// Notes:
///  - Every propagate or ephemeris call is a new trajectory from its start
///    state: fixed steps of step_s seconds while the step's end is before
///    the moment asked for (backwards, with -step_s, for an earlier one),
///    then the state there from the polynomial of the last step (dense
///    output). Before 2015 July 1 (where TT - UTC is the library's; 1960-1961 aside) the
///    result is the bits of the library's call sequence EVERCOEFNULLO,
///    POSVELEVERGRATOR..., CLCVECTFROMPOLINOM with the same force model.
///  - The integrator's clock runs in uniform seconds: across a leap second
///    the physical time advances one second more than the UTC labels, and
///    the forces are evaluated at the true UTC and TT of each node.
///  - Throws satastro::reentry_error naming the moment when the height above
///    the reference ellipsoid of a state of the trajectory (a step's start or
///    a node of its last pass) falls below 0 km, the start's included (also
///    when no step is taken).
///  - A fixed step's error estimate (the size of the last term of the
///    acceleration's series, as Tolerance measures it) is checked against
///    error_bound() after each step, and the number of steps against
///    step_limit() before the first: a step far too long or too short is
///    refused with the figures.
///  - A fixed-step call estimates the position error at its last moment in
///    metres (the half steps' trajectory taken on the side first, as
///    fixed_step_error_m: the trajectory's bits do not depend on it) and
///    throws when it exceeds max_error_m() (1000 m by default) before it
///    returns: propagate and ephemeris give no state, the ephemeris of a
///    function has handed its states out already. error_estimate_m()
///    gives it.
class Propagator {
 public:
  /// A propagator with a force model and a fixed step.
  ///
  /// Notes:
  ///  - Throws satastro::error for a step_s that is not finite and positive.
  explicit Propagator(ForceModel model, long double step_s = 300.0L);
  /// A propagator with a force model and adaptive steps.
  ///
  /// Notes:
  ///  - The first step tried is tolerance.first_step_s, or (when 0) a
  ///    hundredth of the time r / v of the start state (about 9 s in
  ///    LEO), within the bounds; the control takes it from there.
  ///  - Every propagate or ephemeris call is a new trajectory of the same
  ///    steps whatever the moments asked for: the states are the dense
  ///    output of the step holding each moment.
  ///  - Throws satastro::error naming the field and its value for a
  ///    tolerance that is not finite or out of its range.
  Propagator(ForceModel model, Tolerance tolerance);
  /// Ends the trajectory's state.
  ~Propagator();
  /// Takes over another propagator's model, step and trajectory; the one
  /// moved from holds nothing, and each of its members throws
  /// satastro::error saying so until another is assigned to it.
  Propagator(Propagator&&) noexcept;
  /// Takes over another propagator's model, step and trajectory.
  Propagator& operator=(Propagator&&) noexcept;
  Propagator(const Propagator&) = delete;             ///< not copyable: one trajectory, one owner
  Propagator& operator=(const Propagator&) = delete;  ///< not copyable

  /// The state at a moment, from a start state.
  ///
  /// Notes:
  ///  - Throws satastro::error for a start state with a NaN or infinite
  ///    component, or a moment whose leap-second table differs from the
  ///    start's; to == start.epoch gives the start state.
  State propagate(const State& start, const Time& to);

  /// The states at several moments, in one trajectory from a start state.
  ///
  /// Notes:
  ///  - The moments must run in one direction from the start (all not
  ///    before it, ascending, or all not after it, descending); each state
  ///    is the same bits as propagate(start, at[k]). Throws satastro::error
  ///    naming the first moment out of order.
  std::vector<State> ephemeris(const State& start, std::span<const Time> at);

  /// The states at several moments, in one trajectory from a start state,
  /// each handed to a function as soon as it is formed.
  ///
  /// Notes:
  ///  - The same trajectory and bits as ephemeris(start, at), without the
  ///    vector of every state: each(k, state) is called for k = 0, 1, ...
  ///    in order (a long ephemeris streams to its output this way). An
  ///    exception from each ends the trajectory and passes to the caller.
  void ephemeris(const State& start, std::span<const Time> at,
                 const std::function<void(std::size_t, const State&)>& each);

  /// The lowest height above the reference ellipsoid met by the last
  /// propagate or ephemeris call, km: at the start of each step and at the
  /// nodes of its last pass, where the states are converged (the start's
  /// height when no step was taken).
  long double lowest_height_km() const;
  /// The integration steps of the last call.
  long steps_taken() const;
  /// The force model.
  const ForceModel& model() const;
  /// The fixed step, s (0 for adaptive steps).
  long double step_s() const;
  /// Whether the steps are adaptive.
  bool adaptive() const;
  /// The adaptive steps' settings (the defaults for fixed steps).
  Tolerance tolerance() const;
  /// The right-hand-side evaluations of the last call (rejected adaptive
  /// tries included).
  long evaluations() const;
  /// The largest error estimate of a step of the last call (the measure of
  /// Tolerance; 0 when no step was taken).
  long double largest_error_estimate() const;

  /// The bound of a fixed step's error estimate: a call throws
  /// satastro::error when a step's estimate exceeds it, naming the step,
  /// its moment and its estimate.
  ///
  /// Notes:
  ///  - Default 1: the last term as large as the acceleration, where the
  ///    series no longer converges (a step of a fraction of the period
  ///    gives 1e-7 to 1e-3: in LEO with every force 300 s 1.2e-5, 900 s
  ///    1.1e-2 and 140 m in 7 days; a step of a day in LEO gives 830).
  ///    Infinity turns the check off.
  ///  - Throws satastro::error for a bound that is NaN or not positive.
  void set_error_bound(long double bound);
  /// The bound of a fixed step's error estimate.
  long double error_bound() const;

  /// The bound of a fixed-step call's estimated position error at its last
  /// moment, m: a call whose estimate (error_estimate_m) exceeds it throws
  /// satastro::error naming the estimate and the bound, before propagate or
  /// ephemeris returns a state.
  ///
  /// Notes:
  ///  - Default 1000 m; infinity turns the check off, and the half steps'
  ///    trajectory with it (error_estimate_m is then NaN): a fixed-step call
  ///    takes about three times the right-hand sides of its steps with the
  ///    check, once without.
  ///  - The relative bound of set_error_bound is another check: it looks at
  ///    each step's series (a step past the series' convergence), this one
  ///    at the error those steps leave at the end of the span; a step
  ///    within the first can still lose kilometres over days.
  ///  - Throws satastro::error for a bound that is NaN or not positive.
  void set_max_error(long double metres);
  /// The bound of set_max_error, m.
  long double max_error_m() const;
  /// The estimated position error at the last moment of the last
  /// fixed-step call, m (as fixed_step_error_m; 0 for adaptive steps or a
  /// call that took none; NaN when it was not formed: no bound, a call
  /// stopped by a handler, a half-step trajectory that failed).
  long double error_estimate_m() const;
  /// The most steps a call may take: a fixed-step call that would take
  /// more is refused before its first step with the number it would take;
  /// an adaptive call throws when it reaches it. Default 10^7.
  ///
  /// Notes:
  ///  - Throws satastro::error for a limit below 1.
  void set_step_limit(long steps);
  /// The most steps a call may take.
  long step_limit() const;
  /// Calls progress after each step of later calls (and once before the
  /// first); an empty function turns it off.
  ///
  /// Notes:
  ///  - A fixed-step call with a finite max_error_m also calls it with 0
  ///    steps done after each of the half steps of its error estimate,
  ///    taken before its own steps; an exception from it stops the call
  ///    there too.
  void set_progress(ProgressFunction progress);

  /// The threads a trajectory of later calls runs on: 1 (the default) the
  /// calling thread alone; 2 or more, with helper threads (threads - 1, at
  /// most 3) that form the work of the steps' moments ahead (the Earth's
  /// orientation with both nutations, the Moon and the Sun: with fixed
  /// steps the moments of the coming steps are known before the integrator
  /// gets there).
  ///
  /// Notes:
  ///  - Every state is the same bits with any number of threads; only the
  ///    time taken differs (1.9 to 2.0 times less with two threads on an
  ///    all-forces model, LEO and Molniya over 7 days; nothing gained on the
  ///    central field, which has no moment work, nor on a call of fewer than
  ///    16 steps, nor with adaptive steps, which run without helpers).
  ///  - The helpers start with each call and are stopped and joined before
  ///    it returns, however it ends (an exception, a re-entry, a stop by a
  ///    handler). Where no thread can be started the call runs on its own.
  ///  - Throws satastro::error for 0.
  void set_threads(unsigned threads);
  /// The threads of set_threads.
  unsigned threads() const;

  /// Calls handler once per step of later calls, in the order of the
  /// trajectory; an empty function turns it off.
  ///
  /// Given:
  ///  - handler: a StepHandler (satastro/trajectory.h). Its StepView spans
  ///    one integrator step, from its start to its end, except the last
  ///    step of a call, which ends at the call's last moment (the
  ///    integrator's step runs past it; the view stops where the
  ///    trajectory asked for does). state_at is the step's dense output,
  ///    the same bits as the propagate of that moment.
  ///
  /// Notes:
  ///  - Returning false stops the call at the step's (view's) end: propagate
  ///    then returns the state there, ephemeris the states of the moments
  ///    up to it, and stopped() is true.
  ///  - A handler only reads the trajectory: with or without one, every
  ///    state is the same bits. Its exceptions pass through the call.
  ///  - No step is taken, and the handler is not called, when the moment
  ///    asked for is the start's.
  void set_step_handler(std::function<bool(const StepView& step)> handler);

  /// Calls handler with the state at the start and every every_s seconds
  /// of uniform time after it (before it, backwards), up to the call's last
  /// moment included; an empty function turns it off.
  ///
  /// Given:
  ///  - every_s: the interval, s (finite, > 0).
  ///  - handler: called with each state, in the order of the trajectory;
  ///    returning false stops the call at that moment (propagate returns
  ///    that state, ephemeris the states of the moments up to it).
  ///
  /// Notes:
  ///  - Each state is the dense output of the step that holds its moment;
  ///    the trajectory's bits do not depend on the handler.
  ///  - A moment within 1 microsecond of the last moment is taken as it.
  ///  - Throws satastro::error for an every_s that is not finite and
  ///    positive.
  void set_interval_handler(long double every_s, IntervalHandler handler);

  /// Whether a step or interval handler stopped the last call.
  bool stopped() const;

  /// Integrates, in later calls, the state transition matrix Phi(t, t0)
  /// and the sensitivity to force parameters with the state.
  ///
  /// Given:
  ///  - on: integrate them (false: the state alone, the default).
  ///  - parameters: the force parameters whose columns to add (none: Phi
  ///    alone), each at most once; the model must have the force.
  ///
  /// Notes:
  ///  - The variational equations Phi'' = A_r Phi + A_v Phi' ride on the
  ///    state's steps: after each step the columns take the same step with
  ///    the partial derivatives of the acceleration at its start and nodes
  ///    (analytic for the central field, the Moon and the Sun; forward-mode
  ///    derivatives of the harmonic sum, the drag with its density and the
  ///    turning air, and the radiation pressure with the shadow). Every
  ///    state keeps its bits; adaptive steps are sized by the state's
  ///    estimate alone, not by the columns'.
  ///  - sensitivities() holds the result for each moment of the last call.
  ///  - Throws satastro::error naming the parameter for a force the model
  ///    lacks, one given twice, or parameters with on false.
  void set_variational(bool on, std::vector<ForceParameter> parameters = {});
  /// Whether later calls integrate the variational equations.
  bool variational() const;
  /// The parameters of set_variational.
  const std::vector<ForceParameter>& variational_parameters() const;
  /// The sensitivities of the moments of the last call, in their order
  /// (the state where a handler stopped the call for propagate); empty
  /// without set_variational.
  const std::vector<Sensitivity>& sensitivities() const;

  struct Impl;  ///< the trajectory's state (the integrator, the cache, the drag diagnostics)

 private:
  detail::OwnedImpl<Impl> impl_;
};

/// The estimated position error, m, at a moment of fixed steps from a start
/// state.
///
/// Given:
///  - model: the force model; start: the start (an inertial frame); end:
///    the moment; step_s: the fixed step, s (finite, > 0).
///
/// Returned:
///  - the distance at end between the trajectory of step_s and that of
///    step_s / 2 from the same start (Richardson's comparison: with the
///    integrator's order 15 the half steps' own error is a small fraction of
///    the full steps'), m.
///
/// Notes:
///  - Against an adaptive run at a tolerance of 1e-13 it is within a factor
///    of 3 wherever the error exceeds 1 m on LEO, Molniya, GTO and GEO
///    orbits over 7 days (the guide's page on steps has the table); below a
///    centimetre it measures the rounding of the steps' clock as much as
///    the steps.
///  - Takes both trajectories (three times the steps of step_s).
///  - NaN when a trajectory fails (enters the Earth, is not finite).
///  - Throws satastro::error for a bad step_s, an Earth-fixed start or an
///    end of another leap-second table.
long double fixed_step_error_m(const ForceModel& model, const State& start, const Time& end, long double step_s);

}  // namespace satastro
