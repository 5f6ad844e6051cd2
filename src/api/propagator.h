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

#include <satastro/error.h>
#include <satastro/time.h>

namespace satastro {

struct TFORCEMODEL;
class StepView;

/// A Cartesian 3-vector, 0-based: [0] x, [1] y, [2] z (km, km/s or km/s^2).
using Vec3 = std::array<long double, 3>;

/// A satellite's state at a moment.
struct State {
  Time epoch;         ///< the moment
  Vec3 position{};    ///< km, fixed system of J2000.0
  Vec3 velocity{};    ///< km/s, fixed system of J2000.0
};

/// The state of Keplerian elements at an epoch, in the fixed system.
///
/// Given:
///  - epoch: the moment of the elements.
///  - a_km: the semi-major axis, km (> 0); e: the eccentricity, 0 <= e < 1;
///    i_deg, node_deg, argp_deg, mean_anomaly_deg: inclination, node,
///    argument of perigee and mean anomaly, degrees (finite).
///
/// Notes:
///  - FROMKEPLERTOCART, the same bits; the elements refer to the fixed
///    system (its equator and its x axis).
///  - Throws satastro::error naming the argument and its value for NaN or
///    infinite values, a_km <= 0 or e outside [0, 1).
State from_elements(const Time& epoch, long double a_km, long double e, long double i_deg,
                    long double node_deg, long double argp_deg, long double mean_anomaly_deg);

/// The osculating Keplerian elements of a state (FROMCARTTOKEPLER).
struct Elements {
  long double a_km = 0.0L;              ///< semi-major axis, km
  long double e = 0.0L;                 ///< eccentricity
  long double i_deg = 0.0L;             ///< inclination, degrees
  long double node_deg = 0.0L;          ///< longitude of the ascending node, degrees
  long double argp_deg = 0.0L;          ///< argument of perigee, degrees
  long double mean_anomaly_deg = 0.0L;  ///< mean anomaly, degrees
};

/// The osculating elements of a state, in the frame of its vectors.
///
/// Notes:
///  - FROMCARTTOKEPLER, the same bits (angles reduced to [-180, 180]), for
///    orbits with sin i >= 1E-3 that are not exactly circular.
///  - Closer to the reference plane (sin i < 1E-3, i = 0 and i = 180
///    included) and for e = 0 the elements come from the orbit plane's own
///    axes, with no division by sin i, so that from_elements of them gives
///    the state back to about 1E-15 relative for any inclination. The
///    conventions there: an orbit exactly in the x-y plane has node 0, its
///    argument of perigee measured from the x axis in the direction of
///    motion; a circular orbit has argument of perigee 0 and its mean
///    anomaly counted from the node. Angles lie in (-180, 180].
///  - Throws satastro::error when no ellipse exists for the state, naming
///    the cause: a zero position, a zero angular momentum (zero velocity or
///    motion along the radius, bound or not), or an unbound orbit (e >= 1,
///    with its e).
Elements to_elements(const State& state);

/// The density model of the drag.
enum class Atmosphere {
  Exponential,     ///< the library's static exponential model, 2E-13 exp(-(h - 200)/60) g/cm^3
  HarrisPriester,  ///< Harris-Priester, mean solar activity, with the diurnal bulge of the library's Sun
};

/// The density at the SGP4 reference height in the relation of B* to the
/// ballistic coefficient, kg/m^2 per earth radius: 2.461E-5 kg/m^2/km
/// (2.461E-8 kg/m^3) times the two-line sets' earth radius, 6378.135 km.
inline constexpr long double BSTAR_RHO0 = 2.461E-5L * 6378.135L;

/// The forces on a satellite. Immutable once built: share one among any
/// number of threads and Propagators.
///
/// Notes:
///  - central(): the central field ('P'); geopotential(): with the harmonics
///    to degree and order 12 ('H'); all(): with the Moon, the Sun, and
///    radiation pressure and drag once their coefficients are set ('A').
///  - An all() model's options (the drag coefficient, the density model,
///    the atmosphere's rotation, the shadow, B*) are off by default, and
///    each at its default is the library's force bit for bit.
///  - The geopotential coefficients are the model's own (HARMCSVALUE's
///    table), not the library's stores.
///  - TT - UTC of the force model's moments comes from the leap-second table
///    of the start epoch of each propagation.
class ForceModel {
 public:
  /// The central field alone.
  static ForceModel central();
  /// The central field and the geopotential harmonics to degree 12.
  static ForceModel geopotential();
  /// Every force: harmonics, Moon, Sun; radiation pressure and drag off
  /// until set by with_radiation_pressure and with_drag.
  static ForceModel all();

  /// This model with solar radiation pressure of a satellite.
  ///
  /// Given:
  ///  - reflectivity: the reflection coefficient (>= 0); area_m2: the
  ///    cross-section (>= 0); mass_kg: the mass (> 0).
  ///
  /// Notes:
  ///  - TOGETREFLVALUE. Only an all() model feels it; throws
  ///    satastro::error for a central or geopotential model, or an argument
  ///    out of range (named with its value).
  ForceModel with_radiation_pressure(long double reflectivity, long double area_m2, long double mass_kg) const;

  /// This model with atmospheric drag of a satellite.
  ///
  /// Given:
  ///  - area_m2: the cross-section (>= 0); mass_kg: the mass (> 0).
  ///  - cd: the drag coefficient, 0 to 10 (default 2, the library's
  ///    formula).
  ///
  /// Notes:
  ///  - The acceleration is -(cd/2) (A/m) rho |v| v: TOGETBALLVALUE times
  ///    cd/2, so cd = 2 is the library's drag bit for bit.
  ///  - Only an all() model feels it; throws as with_radiation_pressure,
  ///    and for cd area_m2 / mass_kg above 1000 m^2/kg (a solar sail has
  ///    about 100), named with its value.
  ForceModel with_drag(long double area_m2, long double mass_kg, long double cd = 2.0L) const;

  /// This model with the drag of a two-line set's B*.
  ///
  /// Given:
  ///  - bstar: the set's B*, 1/earth radii (>= 0).
  ///
  /// Notes:
  ///  - The standard relation B* = (cd A/m) rho0 / 2 with rho0 =
  ///    BSTAR_RHO0 = 0.156966 kg/m^2/ER gives cd A/m = 2 B* / rho0, in
  ///    m^2/kg: with_drag(2 bstar / BSTAR_RHO0, 1, 1) in effect.
  ///  - Limits: B* is a parameter of SGP4's fit to observations, not a
  ///    measured ballistic coefficient. It absorbs the mismatch of SGP4's
  ///    power-law atmosphere with the real one at the fit's epoch and solar
  ///    activity, and other unmodelled forces; with this model's
  ///    atmospheres the drag it gives is right to a factor of about 2 at
  ///    best. A negative B* (a fit that lifts the orbit) has no ballistic
  ///    coefficient and is refused, as is one whose cd A/m would exceed
  ///    1000 m^2/kg.
  ForceModel with_bstar(long double bstar) const;

  /// This model with a drag density model and the atmosphere at rest or
  /// rotating with the Earth.
  ///
  /// Given:
  ///  - density: Atmosphere::Exponential (the default model) or
  ///    Atmosphere::HarrisPriester.
  ///  - rotating: the air moves with the Earth: the drag acts on the
  ///    velocity relative to it, v - w x r, w = 7.292115E-5 rad/s about
  ///    the true pole (default false, the library's drag).
  ///  - exponent: Harris-Priester's exponent n of cos^n(psi/2) of the
  ///    bulge, 2 to 6; 0 (the default) takes it from the inclination of
  ///    each propagation's start: 2 below 45 degrees (or above 135), 6
  ///    from 45 to 135, after Montenbruck and Gill's n = 2 for low
  ///    inclinations and n = 6 for polar orbits.
  ///
  /// Notes:
  ///  - Harris-Priester: the densities at the antapex and the apex of the
  ///    diurnal bulge from its table for mean solar activity (100 to 1000
  ///    km; beyond, the end intervals' exponentials continue), the apex at
  ///    the library's Sun turned 30 degrees east in right ascension
  ///    (HPDENSITY).
  ///  - Exponential, at rest: the library's drag, its bits.
  ///  - Throws satastro::error for a model that is not all(), or an
  ///    exponent out of range.
  ForceModel with_atmosphere(Atmosphere density, bool rotating = false, int exponent = 0) const;

  /// This model with radiation pressure in the Earth's conical shadow (or
  /// without it).
  ///
  /// Notes:
  ///  - The pressure times the illuminated fraction of the Sun's disc,
  ///    SHADOWFRACTION with the Sun of the pressure: 0 in the umbra, 1 in
  ///    sunlight, between in the penumbra; the events' shadow function.
  ///  - Only an all() model; the shadow acts once radiation pressure is set.
  ForceModel with_shadow(bool shadow = true) const;

  /// The density model of the drag.
  Atmosphere atmosphere() const;
  /// Whether the atmosphere rotates with the Earth.
  bool rotating_atmosphere() const;
  /// Harris-Priester's exponent (0: from the start's inclination).
  int bulge_exponent() const;
  /// Whether the radiation pressure has the Earth's shadow.
  bool shadow() const;

  /// The selection character of the library: 'P', 'H' or 'A'.
  char selection() const;
  /// The radiation-pressure acceleration at one astronomical unit, km/s^2 (0: off).
  long double radiation_coefficient() const;
  /// The coefficient of the library's drag formula, (cd/2)(A/m) 10^6 with
  /// A/m in m^2/kg (0: off).
  long double ballistic_coefficient() const;

  /// The library's force model this one holds (its coefficients included).
  const TFORCEMODEL& library_model() const { return *model_; }

  /// A copy: both share the one immutable model. A move copies too, so a
  /// ForceModel moved from keeps its model and stays usable.
  ForceModel(const ForceModel&) = default;
  /// Assigns a copy (as the copy).
  ForceModel& operator=(const ForceModel&) = default;

 private:
  explicit ForceModel(std::shared_ptr<const TFORCEMODEL> model) : model_(std::move(model)) {}
  std::shared_ptr<const TFORCEMODEL> model_;
};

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

  struct Impl;  ///< the trajectory's state (the integrator, the cache, the drag diagnostics)

 private:
  detail::OwnedImpl<Impl> impl_;
};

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
std::vector<OrbitRun> ephemeris_many(std::span<const ForceModel> models, std::span<const State> starts,
                                     std::span<const Time> at, long double step_s, unsigned threads,
                                     const std::function<void(std::size_t, std::size_t, const State&)>& each,
                                     long double error_bound = 1.0L);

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
