/// \file
/// Typed orbit prediction: a State at a Time, an immutable ForceModel shared
/// by any number of threads, a Propagator that owns the state of one
/// trajectory, and propagate_many for many orbits on many cores.
///
/// Positions are km and velocities km/s in the fixed system (mean equator and
/// equinox of J2000.0), Vec3 indexed from 0 (x, y, z). The integrator is the
/// library's Everhart method of order 15 in fixed steps, on the library's
/// right-hand side; its clock is uniform across leap seconds.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include <satastro/error.h>
#include <satastro/time.h>

namespace satastro {

struct TFORCEMODEL;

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
///  - FROMCARTTOKEPLER, the same bits (angles reduced to [-180, 180]).
///  - Throws satastro::error when an element does not exist for the state
///    (zero position or velocity, e >= 1), naming the element.
Elements to_elements(const State& state);

/// The forces on a satellite. Immutable once built: share one among any
/// number of threads and Propagators.
///
/// Notes:
///  - central(): the central field ('P'); geopotential(): with the harmonics
///    to degree and order 12 ('H'); all(): with the Moon, the Sun, and
///    radiation pressure and drag once their coefficients are set ('A').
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
  ///
  /// Notes:
  ///  - TOGETBALLVALUE. Only an all() model feels it; throws as
  ///    with_radiation_pressure.
  ForceModel with_drag(long double area_m2, long double mass_kg) const;

  /// The selection character of the library: 'P', 'H' or 'A'.
  char selection() const;
  /// The radiation-pressure acceleration at one astronomical unit, km/s^2 (0: off).
  long double radiation_coefficient() const;
  /// The drag coefficient of the library's formula, (m^2/kg) 10^6 (0: off).
  long double ballistic_coefficient() const;

  /// The library's force model this one holds (its coefficients included).
  const TFORCEMODEL& library_model() const { return *model_; }

 private:
  explicit ForceModel(std::shared_ptr<const TFORCEMODEL> model) : model_(std::move(model)) {}
  std::shared_ptr<const TFORCEMODEL> model_;
};

/// The progress of a propagation: steps taken and the number it will take.
using ProgressFunction = std::function<void(long steps_done, long steps_total)>;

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
///    output). Before 2015 July 1 (where TT - UTC is the library's) the
///    result is the bits of the library's call sequence EVERCOEFNULLO,
///    POSVELEVERGRATOR..., CLCVECTFROMPOLINOM with the same force model.
///  - The integrator's clock runs in uniform seconds: across a leap second
///    the physical time advances one second more than the UTC labels, and
///    the forces are evaluated at the true UTC and TT of each node.
///  - Throws satastro::reentry_error naming the moment when the height above
///    the reference ellipsoid of a state of the trajectory (a step's start or
///    a node of its last pass) falls below 0 km.
class Propagator {
 public:
  /// A propagator with a force model and a fixed step.
  ///
  /// Notes:
  ///  - Throws satastro::error for a step_s that is not finite and positive.
  explicit Propagator(ForceModel model, long double step_s = 300.0L);
  /// Ends the trajectory's state.
  ~Propagator();
  /// Takes over another propagator's model, step and trajectory.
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
  /// The step, s.
  long double step_s() const;
  /// Calls progress after each step of later calls (and once before the
  /// first); an empty function turns it off.
  void set_progress(ProgressFunction progress);

  struct Impl;  ///< the trajectory's state (the integrator, the cache, the drag diagnostics)

 private:
  std::unique_ptr<Impl> impl_;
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
///  - The orbits of a thread are stepped in lock-step, so the work of each
///    moment (Earth orientation with both nutations, the Moon, the Sun) is
///    formed once for all of them; each result is the same bits as
///    Propagator(model, step_s).propagate(starts[k], to), whatever threads.
///  - Throws satastro::error for starts of different epochs or a bad
///    argument (named with its value), and satastro::reentry_error naming
///    the orbit's index when one enters the Earth.
std::vector<State> propagate_many(const ForceModel& model, std::span<const State> starts, const Time& to,
                                  long double step_s = 300.0L, unsigned threads = 0);

}  // namespace satastro
