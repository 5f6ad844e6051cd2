/// \file
/// Events along a trajectory: the moments where a function of the state
/// changes sign (a rise over a station, an entry into the Earth's shadow, a
/// node, a perigee), found on the step views of any propagator, and the
/// fixed-interval handler.
///
/// An event function g(state) is sampled at most every max_check seconds
/// within each step (and at the step's ends); each sign change between two
/// samples is bracketed and refined by Brent's method to the detector's
/// threshold in time. Events are reported in the order of the trajectory,
/// each with its moment, its state and whether g increased or decreased
/// there; a detector's handler may stop the propagation at an event.
///
/// A sign change is one of nonzero values: a sample where g is exactly 0
/// takes no side, so g touching 0 and turning back is no event, and a
/// trajectory that starts on g = 0 reports no event at its start. Two sign
/// changes closer than max_check may both go unseen: max_check must be
/// below the shortest time between two zeros of g that matter. It is at
/// least MAX_CHECK_FLOOR_S (1 ms): every factory of a detector and
/// EventFinder refuse a shorter one, naming the detector and the value.
///
/// Samples are also taken at the ends of every step searched (the views
/// of a trajectory function, 600 s by default; the integrator's steps), so
/// a max_check_s longer than a step samples at the step's ends alone.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <satastro/eop.h>
#include <satastro/propagator.h>
#include <satastro/sgp4.h>
#include <satastro/station.h>
#include <satastro/sunlight.h>
#include <satastro/time.h>
#include <satastro/uncontyp.h>
#include <satastro/trajectory.h>

namespace satastro {

/// The sign changes a detector reports.
enum class EventDirection {
  Increasing,  ///< g from negative to positive only
  Decreasing,  ///< g from positive to negative only
  Both,        ///< either
};

/// What the propagation does after an event's handler.
enum class EventAction {
  Continue,  ///< go on
  Stop,      ///< stop at the event: no later event is reported
};

/// One event: the moment a detector's function changed sign.
struct Event {
  State state;               ///< the state at the event (its epoch the moment)
  bool increasing = false;   ///< g increased through 0 (in time)
  std::size_t detector = 0;  ///< the detector's index in the list given
  std::string label;         ///< what happened, e.g. "rise", "umbra entry", "ascending node"

  /// The moment of the event.
  const Time& time() const { return state.epoch; }
};

/// The shortest max_check_s a detector takes, s: one sample a millisecond,
/// 86.4 million a day. A detector with a shorter interval is refused, so
/// that every search ends in a time its span sets.
inline constexpr long double MAX_CHECK_FLOOR_S = 1.0e-3L;

/// An event function: positive on one side of the event, negative on the
/// other, continuous in time.
using EventFunction = std::function<long double(const State& state)>;

/// Called for each event a detector reports.
using EventHandler = std::function<EventAction(const Event& event)>;

/// A detector: an event function, how it is searched and what is reported.
///
/// Notes:
///  - The function is called on one thread at a time; EventFinder copies
///    its detectors, so a built-in detector's private cache is its own.
///  - A detector with a NaN value of g on the way fails the search with
///    satastro::error naming the detector and the moment.
struct EventDetector {
  std::string name;                                ///< e.g. "umbra", "elevation", for messages
  EventFunction g;                                 ///< the event function
  long double max_check_s = 60.0L;                 ///< the longest interval between samples, s (>= MAX_CHECK_FLOOR_S)
  long double threshold_s = 1.0e-6L;               ///< the width of the bracket of a root, s (> 0)
  EventDirection direction = EventDirection::Both; ///< the sign changes reported
  std::string increasing_label = "increasing";     ///< the label of an increasing change
  std::string decreasing_label = "decreasing";     ///< the label of a decreasing change
  EventHandler handler;                            ///< called for each reported event; empty: continue
  /// dg/dt, per second (optional): where g keeps its sign at two samples
  /// but its rate turns between them from towards 0 to away from it, the
  /// turn is located and, if g changes sign there, both roots are found, so
  /// that a pair of events closer than max_check_s is not lost.
  EventFunction rate;
  /// The interval after a sample with the state and g there, s (optional):
  /// with it the detector samples adaptively, each interval this function's
  /// value clamped to [threshold_s, max_check_s] (and every step's end
  /// sampled). It must not exceed the time g needs to reach 0.
  std::function<long double(const State& state, long double g)> check_interval;
};

/// A detector of a user's function.
///
/// Given:
///  - name: the detector's name; g: the function (not empty).
///  - max_check_s, threshold_s: as EventDetector's.
///
/// Notes:
///  - The labels are name + " increasing" and name + " decreasing".
///  - Throws satastro::error for an empty g or a max_check_s or
///    threshold_s that is not finite and positive.
EventDetector user_detector(const std::string& name, EventFunction g, long double max_check_s = 60.0L,
                            long double threshold_s = 1.0e-6L);

/// The nodes: g = z of the position (the equator of the states' frame, the
/// fixed system for the numerical propagator), km. Increasing is the
/// "ascending node", decreasing the "descending node".
EventDetector node_detector(long double max_check_s = 60.0L);

/// The apsides: g = r . v, km^2/s; increasing (the distance passing a
/// minimum) is the "perigee", decreasing the "apogee".
EventDetector apsis_detector(long double max_check_s = 60.0L);

/// The Earth's umbra: g = C - (B - A) of SHADOWANGLES, rad, negative within
/// it; decreasing is the "umbra entry", increasing the "umbra exit".
///
/// Notes:
///  - The Sun is shadow_sun_position(t, sun) at the state's moment t: by
///    default the apparent Sun (its place 499 s earlier, where the light
///    reaching the Earth left it), ShadowSun::Geometric the Sun at t
///    (Newcomb's series, the fixed system), interpolated by four-point
///    Lagrange polynomials between its values at the nodes of a 6 h grid of
///    the TT clock (the shadow function within 5e-11 rad of the series').
///  - Beyond the umbra's apex (about 1.4 million km) there is no umbra.
EventDetector umbra_detector(long double max_check_s = 60.0L, ShadowSun sun = ShadowSun::Apparent);

/// The Earth's penumbra (the umbra included): g = C - (A + B), rad,
/// negative within it; decreasing is the "penumbra entry", increasing the
/// "penumbra exit". The Sun as umbra_detector's.
EventDetector penumbra_detector(long double max_check_s = 60.0L, ShadowSun sun = ShadowSun::Apparent);

/// A geodetic height: g = h - height_km, h the height above the library's
/// ellipsoid (GEOR0, GEOAL) in the terrestrial system; increasing is the
/// "height ascent", decreasing the "height descent".
///
/// Notes:
///  - The position turned into the true system of date (whose pole is the
///    terrestrial system's; the rotation about it does not enter h), then
///    the exact height on the ellipsoid of equatorial radius GEOR0 and
///    flattening GEOAL.
///  - Throws satastro::error for a height_km or max_check_s that is not
///    finite (and positive, for max_check_s).
EventDetector height_detector(long double height_km, long double max_check_s = 60.0L);

/// The elevation of a satellite over a station above its mask: g = el -
/// max(mask(az), min_elevation_rad), rad; increasing is the "rise",
/// decreasing the "set".
///
/// Given:
///  - station: the station, with its horizon mask (constant or by
///    azimuth); orientation: UT1 - UTC, or an EOP table (the ITRF).
///  - min_elevation_rad: an elevation below which the satellite does not
///    count as up, whatever the mask (-pi/2: the mask alone).
///
/// Notes:
///  - The geometric elevation of look_angles (no refraction, no light
///    time). The Earth's orientation is formed as frame_matrix's: the
///    precession and nutation matrix and the equation of the equinoxes
///    interpolated as the Sun of umbra_detector (within 5e-11 rad), the mean
///    sidereal time of each moment.
///  - Its rate (the elevation rate, less the mask's slope times the azimuth
///    rate) finds a rise and a set closer than max_check_s (a grazing pass).
///  - Throws satastro::error for a NaN min_elevation_rad or a max_check_s
///    that is not finite and positive.
EventDetector elevation_detector(const Station& station, const EarthOrientation& orientation = {},
                                 long double min_elevation_rad = -PI / 2.0L, long double max_check_s = 60.0L);

/// The culmination of a satellite over a station: g = the elevation rate,
/// rad/s; reported when it decreases through 0 (the "culmination", the
/// elevation at a maximum); its increasing change, if asked for by
/// direction, is the "elevation minimum".
///
/// Notes:
///  - Every maximum, also below the horizon; the elevation of the event's
///    state tells.
EventDetector culmination_detector(const Station& station, const EarthOrientation& orientation = {},
                                   long double max_check_s = 60.0L);

/// The Sun's elevation at a station through a value: g = elevation of the
/// Sun - elevation_rad; increasing is the "sun ascent", decreasing the "sun
/// descent" (at -6 degrees, the ends of civil twilight; at about -0.83
/// degrees, sunrise and sunset with the disc's radius and refraction).
///
/// Notes:
///  - The Sun of sun_position (the grid of umbra_detector), geometric,
///    from the station; it depends on the state's moment alone.
EventDetector sun_elevation_detector(const Station& station, long double elevation_rad,
                                     const EarthOrientation& orientation = {}, long double max_check_s = 60.0L);

/// A trajectory given as a function of time (an analytical theory).
///
/// Notes:
///  - Its states may be of any inertial frame (State::frame): the searches
///    carry them into the fixed system, where the detectors work; a state
///    of an Earth-fixed frame is refused, naming its frame.
using TrajectoryFunction = std::function<State(const Time& t)>;

/// The result of a search.
struct EventLog {
  std::vector<Event> events;  ///< the events reported, in the trajectory's order
  bool stopped = false;       ///< a handler stopped the propagation (at events.back())
};

/// The search of events over a sequence of step views: one step at a time,
/// in the order of the trajectory.
///
/// Notes:
///  - Holds copies of its detectors and their state between steps; one
///    trajectory, one thread. Consecutive steps are joined when the next
///    starts where the last ended (within 1 us), else the search starts
///    afresh at the new step's start.
///  - A limit (set_limit) ends the search at a moment within a step: a view
///    that runs past it is searched up to it, and later steps are ignored.
///  - A step whose trajectory or event function throws (a decay, a
///    re-entry) ends the search: the events that every detector had
///    searched past are reported (handlers called) and kept in the log,
///    then the exception passes on; those of the failing step are kept
///    only when the last detector failed.
class EventFinder {
 public:
  /// A search with these detectors.
  ///
  /// Notes:
  ///  - Throws satastro::error naming the detector for an empty function,
  ///    a max_check_s or threshold_s that is not finite and positive, or a
  ///    max_check_s below MAX_CHECK_FLOOR_S.
  explicit EventFinder(std::vector<EventDetector> detectors);

  /// Searches one step; false when a handler stopped (or the limit is
  /// passed), so that the propagator stops.
  bool on_step(const StepView& step);

  /// A StepHandler calling on_step of this finder (which must outlive it).
  StepHandler handler();

  /// Ends the search at a moment (events after it are not reported).
  void set_limit(const Time& until);

  /// The events so far and whether a handler stopped.
  const EventLog& log() const { return log_; }
  /// Takes the log out of the finder.
  EventLog take_log() { return std::move(log_); }

  /// The detectors.
  const std::vector<EventDetector>& detectors() const { return detectors_; }

  /// Searches a trajectory function between two moments afresh: the log,
  /// the limit and the state between steps are reset (the detectors keep
  /// their private caches, so one finder serves many spans cheaply), then
  /// the span is cut into views as find_events of a function does.
  ///
  /// Notes:
  ///  - Throws as find_events(trajectory, ...).
  const EventLog& run(const TrajectoryFunction& trajectory, const Time& start, const Time& until,
                      long double view_s = 600.0L);

 private:
  struct Track;
  std::vector<EventDetector> detectors_;
  std::vector<std::shared_ptr<Track>> tracks_;
  EventLog log_;
  std::optional<Time> limit_;
  std::optional<Time> last_end_;
  bool done_ = false;
};

/// The events of a trajectory function between two moments.
///
/// Given:
///  - trajectory: the state at any moment of [start, until].
///  - start, until: the span (until may be before start: a search backwards).
///  - detectors: the detectors.
///  - view_s: the length of the views the span is cut into, s (> 0); the
///    detectors sample within each at their own max_check.
///
/// Notes:
///  - Throws satastro::error for a view_s not finite and positive, and as
///    EventFinder.
EventLog find_events(const TrajectoryFunction& trajectory, const Time& start, const Time& until,
                     std::vector<EventDetector> detectors, long double view_s = 600.0L);

/// The trajectory of a two-line set in the fixed system: the TEME states of
/// sgp4.at(t) turned into the fixed system.
///
/// Notes:
///  - The rotation is frame_matrix(TEME, Fixed, t)'s, formed from the
///    precession and nutation matrix and the equation of the equinoxes
///    interpolated as the Sun of umbra_detector (within 5e-11 rad of it).
///  - The function holds a copy of the set; copies of it are independent
///    (each keeps its own grid), one thread each.
TrajectoryFunction sgp4_trajectory(const Sgp4& sgp4);

/// The events of a two-line set between two moments (on its fixed-system
/// states, sgp4_trajectory), as find_events of a trajectory function.
EventLog find_events(const Sgp4& sgp4, const Time& start, const Time& until, std::vector<EventDetector> detectors,
                     long double view_s = 600.0L);

/// The events of a numerical propagation from a start state to a moment.
///
/// Given:
///  - propagator: the propagator (its model and step); start: the start
///    state; until: the last moment (before start: backwards).
///  - detectors: the detectors.
///
/// Notes:
///  - Searches the dense output of each integrator step as the
///    propagator's step handler (set for the call, none left after it); the
///    trajectory is the same bits as propagator.propagate(start, until).
///  - A handler's Stop ends the propagation at the step's end; the state of
///    the stop is events.back().state.
///  - Throws as EventFinder and as Propagator::propagate.
EventLog find_events(Propagator& propagator, const State& start, const Time& until,
                     std::vector<EventDetector> detectors);

/// A step handler calling a function at fixed intervals of time.
///
/// Given:
///  - first: the first moment of a call; interval_s: the interval, s (> 0;
///    the direction of the trajectory is the steps').
///  - f: called with the state at first + k interval_s for every k >= 0 whose
///    moment lies within a step (each moment once, also where two steps
///    meet); returning false stops the propagation at the step's end.
///
/// Notes:
///  - Throws satastro::error for an interval_s that is not finite and
///    positive, or an empty f.
StepHandler fixed_interval_handler(const Time& first, long double interval_s, std::function<bool(const State&)> f);

/// One step handler calling several in turn at every step; false (stop)
/// when any of them returns false (the others are still called for that
/// step).
StepHandler combine_step_handlers(std::vector<StepHandler> handlers);

}  // namespace satastro
