/// \file
/// Passes of satellites over stations: each rise, culmination and set with
/// the azimuth, elevation and range there, the parts of the pass in
/// sunlight, and whether the satellite can be seen by eye (sunlit while the
/// Sun is below the twilight elevation at the station); for one satellite
/// (SGP4, any trajectory function, or a numerical propagation) or for many
/// satellites over many stations on all cores.
#pragma once

#include <atomic>
#include <cstddef>
#include <string>
#include <vector>

#include <satastro/eop.h>
#include <satastro/events.h>
#include <satastro/propagator.h>
#include <satastro/sgp4.h>
#include <satastro/station.h>
#include <satastro/time.h>
#include <satastro/uncontyp.h>

namespace satastro {

/// One moment of a pass and where the satellite stands then.
struct PassPoint {
  Time time;                         ///< the moment (UTC)
  long double azimuth_rad = 0.0L;    ///< azimuth, rad in [0, 2pi), from north through east
  long double elevation_rad = 0.0L;  ///< geometric elevation, rad
  long double range_km = 0.0L;       ///< distance from the station, km
};

/// A span of time within a pass, [start, end].
struct TimeSpan {
  Time start;  ///< the first moment
  Time end;    ///< the last moment
  /// end - start, s.
  long double duration_s() const { return end.seconds_since(start); }
};

/// One pass of a satellite over a station.
struct Pass {
  PassPoint rise;                  ///< the elevation rises through the mask (or the minimum elevation)
  PassPoint culmination;           ///< the highest elevation between rise and set
  PassPoint set;                   ///< the elevation falls through the mask again
  std::vector<TimeSpan> sunlit;    ///< the parts of the pass in sunlight (outside the Earth's umbra), in order
  std::vector<TimeSpan> visible;   ///< the parts sunlit while the Sun is below the twilight elevation at the station
  std::size_t satellite = 0;       ///< the satellite's index (passes_many; 0 otherwise)
  std::size_t station = 0;         ///< the station's index (several stations; 0 otherwise)

  /// Whether some part of the pass is in sunlight.
  bool is_sunlit() const { return !sunlit.empty(); }
  /// Whether the satellite can be seen by eye during the pass.
  bool is_visible() const { return !visible.empty(); }
  /// set - rise, s.
  long double duration_s() const { return set.time.seconds_since(rise.time); }
};

/// The choices of a pass search.
struct PassOptions {
  /// The lowest elevation of a pass, rad, above the station's own mask
  /// (rise and set where the elevation crosses the higher of the two).
  long double min_elevation_rad = 0.0L;
  /// The Sun's elevation at the station below which a sunlit satellite is
  /// visible, rad (-6 degrees: civil twilight).
  long double twilight_rad = -6.0L * GRARAD;
  /// UT1 - UTC, or an EOP table (the ITRF), of the look angles.
  EarthOrientation orientation;
  /// The longest interval between samples near a pass, s (as
  /// EventDetector::max_check_s).
  long double max_check_s = 60.0L;
  /// The width of the bracket of each moment found, s.
  long double threshold_s = 1.0e-6L;
  /// Only the passes visible by eye.
  bool visible_only = false;
  /// The Sun of the Earth's shadow that bounds the sunlit parts: the
  /// apparent Sun (light time applied, the default) or the geometric one.
  ShadowSun shadow_sun = ShadowSun::Apparent;
  /// A flag another thread may set to stop the search of a trajectory
  /// function, of a two-line set or of passes_many (null: none): the search
  /// looks at it before each state of the trajectory and, once set,
  /// throws satastro::cancelled_error (passes_many once its threads have
  /// stopped). The results do not depend on it while it stays clear.
  const std::atomic<bool>* cancel = nullptr;
};

/// The passes of a satellite given as a trajectory function over a station.
///
/// Given:
///  - trajectory: the state (fixed system) at any moment of [start, until].
///  - station: the station (its horizon mask included); start, until: the
///    span (until after start).
///  - options: the minimum elevation, the twilight, the orientation, the
///    search's intervals, visible only.
///
/// Returned:
///  - the passes whose rise and set both lie in the span, in order (a pass
///    under way at the start or at the end is left out).
///
/// Notes:
///  - The rises and sets are the sign changes of elevation_detector with
///    its rate (no grazing pass between two samples is lost), sampled every
///    max_check_s near the station and in longer strides where the
///    satellite cannot reach the station's sky sooner: the stride is the
///    geocentric angle still to go, less the widest angle at which the
///    orbit (at its apogee radius, 0.2 degrees below the lowest elevation
///    for the geodetic vertical) is above the station's horizon, over the
///    fastest the angle can close (the satellite's angular rate at perigee
///    and the Earth's rotation, with a tenth to spare).
///  - Within each pass, culmination_detector, umbra_detector and
///    sun_elevation_detector at the twilight find the culmination and the
///    bounds of the sunlit and the visible parts. The points are the exact
///    look_angles of the states found.
///  - Throws satastro::error for a bad option (named with its value),
///    until not after start, and as the trajectory function.
std::vector<Pass> passes(const TrajectoryFunction& trajectory, const Station& station, const Time& start,
                         const Time& until, const PassOptions& options = {});

/// The passes of a two-line set (SGP4/SDP4) over a station.
///
/// Notes:
///  - passes(sgp4_trajectory(sgp4), ...).
std::vector<Pass> passes(const Sgp4& sgp4, const Station& station, const Time& start, const Time& until,
                         const PassOptions& options = {});

/// The passes of a numerical propagation over stations.
///
/// Given:
///  - propagator: its model and step; start: the start state; until: the
///    end of the span (after start's epoch).
///  - stations: the stations.
///
/// Returned:
///  - the passes over each station (one list a station, Pass::station its
///    index), as the other passes.
///
/// Notes:
///  - One propagation, its steps searched by the detectors of every
///    station (the elevation with its rate, the culmination, the umbra
///    and the Sun's twilight elevation) at max_check_s; the trajectory the
///    same bits as propagator.propagate(start, until).
std::vector<std::vector<Pass>> passes(Propagator& propagator, const State& start, const std::vector<Station>& stations,
                                      const Time& until, const PassOptions& options = {});

/// The passes of one satellite over one station in a many-satellite search.
struct PassList {
  std::size_t satellite = 0;  ///< the satellite's index
  std::size_t station = 0;    ///< the station's index
  std::vector<Pass> passes;   ///< the passes, in order
  std::string error;          ///< why the search failed ("" when it did not): a model error, a decay
  /// The satellite was above the station's mask (and the minimum
  /// elevation) for the whole span: no rise, no set, so no pass.
  bool always_up = false;
};

/// The passes of a two-line set over several stations, each station's
/// search kept up to a failure.
///
/// Given:
///  - sgp4: the set; stations: the stations; start, until: the span.
///  - options: as passes.
///
/// Returned:
///  - one PassList per station, in the stations' order (PassList::station
///    its index): the passes as passes(sgp4, stations[j], ...) gives them,
///    bit for bit. A search that fails on the way (the set decays, SGP4
///    refuses a moment, a moment is outside the Earth orientation table)
///    has its message in PassList::error and keeps the passes that were
///    over before the failure; PassList::always_up tells a satellite above
///    the mask for the whole span.
///
/// Notes:
///  - Throws satastro::error for bad options or span.
std::vector<PassList> pass_lists(const Sgp4& sgp4, const std::vector<Station>& stations, const Time& start,
                                 const Time& until, const PassOptions& options = {});

/// The passes of a numerical propagation over several stations, kept up to
/// a failure.
///
/// Returned:
///  - one PassList per station, as passes(propagator, start, stations,
///    until, options) gives them; a propagation that fails (a re-entry, a
///    step refused) has its message in every list's error, each keeping the
///    passes over before the failure.
///
/// Notes:
///  - Throws satastro::error for bad options or span.
std::vector<PassList> pass_lists(Propagator& propagator, const State& start, const std::vector<Station>& stations,
                                 const Time& until, const PassOptions& options = {});

/// The passes of many two-line sets over many stations, on threads.
///
/// Given:
///  - sets: the satellites; stations: the stations; start, until: the span.
///  - options: as passes; threads: at most this many threads (0: every
///    core, std::thread::hardware_concurrency), never more than the pairs.
///
/// Returned:
///  - one PassList per pair, satellite by satellite: pair (i, j) at
///    i * stations.size() + j.
///
/// Notes:
///  - Each pair is the same as passes(sets[i], stations[j], ...), whatever
///    the threads; a pair whose search fails (a set that decays within the
///    span) has its message in PassList::error and keeps the passes over
///    before the failure, the others go on.
///  - A thread that cannot be started (std::system_error) leaves its share
///    to the threads that run and the calling thread.
///  - Throws satastro::error for bad options or span (before any thread).
std::vector<PassList> passes_many(const std::vector<Sgp4>& sets, const std::vector<Station>& stations,
                                  const Time& start, const Time& until, const PassOptions& options = {},
                                  unsigned threads = 0);

}  // namespace satastro
