"""satastro: satellite orbits and fundamental astrometry in 80-bit arithmetic.

Every real goes in and comes out as ``numpy.longdouble`` (Python floats and
ints are accepted as input: they are exact in 80 bits). Arrays of any other
floating dtype, float64 included, are refused with a TypeError.
"""

import operator as _operator

import numpy as _np

_finfo = _np.finfo(_np.longdouble)
if _finfo.nmant != 63 or _np.dtype(_np.longdouble).itemsize != 16:
    raise ImportError(
        "satastro needs numpy.longdouble to be the 80-bit x87 extended type "
        f"(63 mantissa bits, 16 bytes); this numpy has {_finfo.nmant} mantissa bits "
        f"and {_np.dtype(_np.longdouble).itemsize} bytes"
    )
del _finfo

from ._satastro import (  # noqa: E402
    ConditionVector,
    Ecliptic,
    Elements,
    Ellipsoid,
    EopTable,
    EopValues,
    ForceModel,
    Geodetic,
    LeapSecondTable,
    LookAngles,
    Propagator,
    RaDec,
    ReentryError,
    Catalogue,
    CatalogueError,
    Sgp4,
    State,
    Station,
    StepView,
    Time,
    TwoLineElements,
    __version__,
    apply,
    frame_matrix,
    frame_state,
    from_condition_vector,
    from_elements,
    from_geodetic,
    from_ra_dec,
    gast,
    gmst,
    look_angles,
    moon,
    moon_ecliptic,
    moon_look_angles,
    omm_json,
    parse_omm,
    parse_tle,
    polar_motion_matrix,
    ra_dec,
    read_catalogue,
    read_omm,
    sgp4_catalogue,
    sgp4_error_message,
    refraction_rad,
    sub_satellite_point,
    sun,
    sun_ecliptic,
    sun_look_angles,
    tle_from_state,
    to_condition_vector,
    to_elements,
    to_geodetic,
    topocentric_ra_dec,
)
from ._satastro import OrbitRun, _ephemeris_many, _propagate_many  # noqa: E402
from ._satastro import _states_to  # noqa: E402


class States:
    """States at many moments in one frame.

    t is a Time array of n moments, r and v (n, 3) longdouble positions (km)
    and velocities (km/s) in ``frame`` ('fixed', 'mean', 'true', 'teme',
    'terrestrial', 'itrf'). ``States.to(frame, eop=None,
    ut1_minus_utc_s=0)`` converts them (eop, an EopTable, or UT1 - UTC for
    a conversion into or out of an Earth-fixed frame); ``states[k]`` is the
    State of moment k; look_angles and sub_satellite_point take a States
    object as it is. ``error`` holds SGP4's codes where the states came
    from Sgp4.states (0 for success; the rows of other codes are NaN).
    """

    __slots__ = ("t", "r", "v", "frame", "error")

    def __init__(self, t, r, v, frame, error=None):
        if frame is None:
            raise TypeError("States: frame: name the frame of the arrays ('fixed', 'teme', 'itrf', ...)")
        r = _np.asarray(r)
        v = _np.asarray(v)
        for name, a in (("r", r), ("v", v)):
            if a.dtype != _np.longdouble:
                raise TypeError(f"States: {name}: expected a longdouble array, got {a.dtype}")
            if a.ndim != 2 or a.shape[1] != 3 or a.shape[0] != len(t):
                raise TypeError(f"States: {name}: expected an ({len(t)}, 3) array, got {a.shape}")
        self.t = t
        self.r = r
        self.v = v
        # The frame's own name (checked by State).
        self.frame = State(Time.parse("2000-01-01T12:00:00Z"), [0, 0, 0], [0, 0, 0], frame).frame
        self.error = error

    def __len__(self):
        return len(self.t)

    def __getitem__(self, k):
        return State(self.t[k], self.r[k], self.v[k], self.frame)

    def __iter__(self):
        return (self[k] for k in range(len(self)))

    def to(self, frame, eop=None, ut1_minus_utc_s=0):
        """These states in another frame (a new States)."""
        r, v = _states_to(self.t, self.r, self.v, self.frame, frame, eop, ut1_minus_utc_s)
        return States(self.t, r, v, frame, self.error)

    def __repr__(self):
        return f"States({len(self)} moments, frame='{self.frame}')"


def _sgp4_states(self, t):
    """The TEME states of the set at the moments of a Time array, as a
    States object (frame 'teme'; error: the model's code of each moment)."""
    r, v, err = self.propagate(t)
    return States(t, r, v, "teme", err)


def _ephemeris_states(self, start, at):
    """The states at the moments of a Time array as a States object (frame
    'fixed'), in one trajectory from start (a State of any inertial frame)."""
    r, v = self.ephemeris(start, at, as_arrays=True)
    return States(at, r, v, "fixed")


Sgp4.states = _sgp4_states
Propagator.ephemeris_states = _ephemeris_states

ReentryError.__doc__ = (
    "Raised (a ValueError) when a state of a numerical trajectory falls below the reference ellipsoid "
    "(0 km of height): the message names the moment (UTC, ISO 8601) and the height (km).")


def _positive_threads(who, given):
    """A number of threads of any integer type (numpy's too) >= 1, capped far
    above what the library takes; ValueError naming the value otherwise."""
    try:
        threads = None if isinstance(given, (bool, _np.bool_)) else _operator.index(given)
    except TypeError:
        threads = None
    if threads is None or threads < 1:
        raise ValueError(f"{who}: threads = {given!r} is not a positive integer or None")
    return min(threads, 65536)  # the library caps the threads far below


def propagate_many(model, epoch, positions, velocities, to, step_s=300, threads=None, frame="fixed"):
    """Many orbits of one epoch propagated to one moment, on several threads.

    positions (km) and velocities (km/s) are (n, 3) longdouble arrays in
    ``frame`` (the fixed system by default; another inertial frame, e.g.
    'teme', is converted, an Earth-fixed one refused); the result, in the fixed system, is (positions, velocities) at ``to``, (n, 3)
    each, every orbit the same bits as ``Propagator(model, step_s).propagate``
    of it alone. threads=None takes every core. The GIL is released while
    the orbits run, and Ctrl-C (any signal whose handler raises) stops
    them between steps within a fraction of a second: the exception is
    raised once every thread has stopped. threads may be any integer type
    (numpy's too).
    """
    if threads is None:
        threads = 0
    else:
        threads = _positive_threads("propagate_many", threads)
    return _propagate_many(model, epoch, positions, velocities, to, step_s, threads, frame)


def ephemeris_many(models, epoch, positions, velocities, at, step_s=300, threads=None, error_bound=1):
    """Many orbits of one epoch, each with its own force model (or one for all), at the same moments.

    models is one ForceModel or a list of one per orbit; positions (km) and
    velocities (km/s) are (n, 3) longdouble arrays in the fixed system at
    epoch; at is a Time of m moments in one direction from the epoch.
    Returns (positions, velocities, runs): (n, m, 3) longdouble arrays of
    the states at the moments (fixed system, km and km/s), and one OrbitRun
    per orbit (failure, steps, largest_error_estimate): failure is None, or
    the exception (ReentryError, ValueError) that
    Propagator(models[k], step_s).ephemeris of that orbit alone would have
    raised, with the same message; the states of an orbit from its failure
    on are NaN, the others the same bits as that Propagator's. The fixed
    step is step_s seconds and error_bound bounds each step's error
    estimate, as Propagator's. The GIL is released while the orbits run,
    and Ctrl-C stops them between windows of steps (KeyboardInterrupt).
    threads=None takes every core.
    """
    threads = 0 if threads is None else _positive_threads("ephemeris_many", threads)
    return _ephemeris_many(models, epoch, positions, velocities, at, step_s, threads, error_bound)



__all__ = [
    "Catalogue", "CatalogueError", "omm_json", "parse_omm", "read_catalogue", "read_omm",
    "ConditionVector", "Ecliptic", "Elements", "ForceModel", "LeapSecondTable", "Propagator", "RaDec",
    "ReentryError", "Sgp4", "State", "States", "StepView", "Time", "TwoLineElements", "apply", "frame_matrix", "frame_state", "from_condition_vector",
    "from_elements", "from_ra_dec", "gast", "gmst", "moon", "moon_ecliptic", "parse_tle", "propagate_many",
    "ra_dec", "sgp4_catalogue", "ephemeris_many", "OrbitRun", "sgp4_error_message", "sun", "sun_ecliptic", "tle_from_state", "to_condition_vector", "to_elements",
    # stations and Earth orientation
    "Ellipsoid", "EopTable", "EopValues", "Geodetic", "LookAngles", "Station", "from_geodetic", "look_angles",
    "moon_look_angles", "polar_motion_matrix", "refraction_rad", "sub_satellite_point", "sun_look_angles",
    "to_geodetic", "topocentric_ra_dec",
]

# ---- events: the Earth's shadow, event detectors, find_events, passes
from ._satastro import (  # noqa: E402
    Event,
    EventDetector,
    Pass,
    PassPoint,
    apsis_detector,
    culmination_detector,
    height_detector,
    illuminated_fraction,
    node_detector,
    penumbra_detector,
    umbra_detector,
    user_detector,
)
from ._satastro import (  # noqa: E402
    _find_events_function,
    _find_events_propagator,
    _find_events_sgp4,
    _passes_function,
    _passes_many,
    _passes_propagator,
    _passes_sgp4,
    _elevation_detector,
    _sun_elevation_detector,
    shadow_sun_position,
)
from ._satastro import _GRARAD as _DEG  # noqa: E402,F811

import warnings as _warnings  # noqa: E402

class _Default:
    """The default of an angle keyword (told apart from None and from a value)."""

    def __repr__(self):
        return "default"


_NO_ANGLE = _Default()


def _degrees(who, deg_name, deg, rad_name, rad, default, stacklevel=3, bounds=None):
    """The angle of a keyword in degrees or of its deprecated radian form, in
    radians for the library: rad is passed on as given (the same bits as
    before), with a DeprecationWarning; both given is a TypeError."""
    if rad is not _NO_ANGLE:
        if deg is not _NO_ANGLE:
            raise TypeError(f"{who}: give {deg_name} or {rad_name} (deprecated), not both")
        _warnings.warn(f"{who}: {rad_name} is deprecated; give {deg_name} (degrees)", DeprecationWarning,
                       stacklevel=stacklevel)
        return rad
    if deg is _NO_ANGLE:
        deg = default
    if deg is None:
        return None
    if isinstance(deg, (bool, _np.bool_)):
        raise TypeError(f"{who}: {deg_name}: expected a real number, got bool")
    if bounds is not None and isinstance(deg, (int, float, _np.floating, _np.integer)) and not (
            bounds[0] <= deg <= bounds[1]):
        raise ValueError(f"{who}: {deg_name} = {deg!r} is not in [{bounds[0]}, {bounds[1]}] degrees")
    return _np.longdouble(deg) * _DEG if isinstance(deg, (int, float, _np.floating, _np.integer)) else deg * _DEG


def elevation_detector(station, eop=None, ut1_minus_utc_s=0, min_elevation_deg=_NO_ANGLE, max_check_s=60, *,
                       min_elevation_rad=_NO_ANGLE):
    """Rise and set over a station: the elevation (geometric, degrees at the interface) above the station's
    mask and min_elevation_deg (degrees; default: the mask alone). UT1 - UTC and the pole from eop (an
    EopTable), else ut1_minus_utc_s (s); max_check_s (s) the longest interval between samples.
    min_elevation_rad (radians) is deprecated."""
    m = _degrees("elevation_detector", "min_elevation_deg", min_elevation_deg, "min_elevation_rad",
                 min_elevation_rad, -90)
    return _elevation_detector(station, eop, ut1_minus_utc_s, m, max_check_s)


def sun_elevation_detector(station, elevation_deg=_NO_ANGLE, eop=None, ut1_minus_utc_s=0, max_check_s=60, *,
                           elevation_rad=_NO_ANGLE):
    """The Sun's elevation at a station through elevation_deg (degrees; geometric, the library's Sun):
    "sun ascent" and "sun descent". eop, ut1_minus_utc_s and max_check_s as elevation_detector's.
    elevation_rad (radians) is deprecated."""
    if elevation_deg is _NO_ANGLE and elevation_rad is _NO_ANGLE:
        raise TypeError("sun_elevation_detector: give elevation_deg")
    e = _degrees("sun_elevation_detector", "elevation_deg", elevation_deg, "elevation_rad", elevation_rad, None)
    return _sun_elevation_detector(station, e, eop, ut1_minus_utc_s, max_check_s)


def find_events(source, start, until, detectors, view_s=600):
    """The events of a trajectory between two moments: (events, stopped).

    source is a Propagator (start a State: the events of the propagation
    from it, on the dense output of each integrator step), an Sgp4 (start a
    Time; its states turned into the fixed system) or a callable of a Time
    returning a State in the fixed system (start a Time; the span is cut
    into views of view_s seconds). detectors is a list of EventDetectors; the events come
    in the trajectory's order, and stopped tells whether a handler stopped
    the search. The GIL is released during the search; a Python callable
    (a trajectory, a user detector's function, a handler) takes it for its
    call.
    """
    detectors = list(detectors)
    if isinstance(source, Propagator):
        if not isinstance(start, State):
            raise TypeError(f"find_events: start: expected a State with a Propagator, got {type(start).__name__}")
        return _find_events_propagator(source, start, until, detectors)
    if isinstance(source, Sgp4):
        return _find_events_sgp4(source, start, until, detectors, view_s)
    if callable(source):
        return _find_events_function(source, start, until, detectors, view_s)
    raise TypeError(
        f"find_events: source: expected a Propagator, an Sgp4 or a callable of a Time, got {type(source).__name__}")


def _pass_args(who, min_elevation_deg, twilight_deg, eop, ut1_minus_utc_s, visible_only, max_check_s, shadow_sun,
               min_elevation_rad, twilight_rad):
    m = _degrees(who, "min_elevation_deg", min_elevation_deg, "min_elevation_rad", min_elevation_rad, 0, 4, (-90, 90))
    t = _degrees(who, "twilight_deg", twilight_deg, "twilight_rad", twilight_rad, None, 4)
    return (m, t, eop, ut1_minus_utc_s, visible_only, max_check_s, shadow_sun)


def passes(source, station, start, until, min_elevation_deg=_NO_ANGLE, twilight_deg=_NO_ANGLE, eop=None,
           ut1_minus_utc_s=0, visible_only=False, max_check_s=60, *, shadow_sun="apparent",
           min_elevation_rad=_NO_ANGLE, twilight_rad=_NO_ANGLE):
    """The passes of a satellite over a station: a list of Pass.

    source is an Sgp4 or a callable of a Time returning a State of any
    inertial frame (start a Time), or a Propagator (start a State; station may be a list of
    Stations, then one list of passes a station, from one propagation). A
    pass has its rise, culmination and set (time, azimuth_deg and
    elevation_deg in degrees, range_km), its sunlit parts (outside the
    Earth's umbra, cast by the apparent Sun, or the geometric one with
    shadow_sun='geometric') and its visible parts (sunlit with the Sun below
    twilight_deg at the station, -6 degrees when None); only the passes
    whose rise and set lie in [start, until] and that climb above
    min_elevation_deg (degrees, over the station's mask). eop (an EopTable)
    or ut1_minus_utc_s (s) orients the Earth; max_check_s (s) is the longest
    interval between samples near a pass. min_elevation_rad and
    twilight_rad (radians) are deprecated. The GIL is released during the
    search, and Ctrl-C stops it (KeyboardInterrupt).
    """
    args = _pass_args("passes", min_elevation_deg, twilight_deg, eop, ut1_minus_utc_s, visible_only, max_check_s,
                      shadow_sun, min_elevation_rad, twilight_rad)
    if isinstance(source, Propagator):
        if not isinstance(start, State):
            raise TypeError(f"passes: start: expected a State with a Propagator, got {type(start).__name__}")
        many = isinstance(station, (list, tuple))
        out = _passes_propagator(source, start, list(station) if many else [station], until, *args)
        return out if many else out[0]
    if isinstance(source, Sgp4):
        return _passes_sgp4(source, station, start, until, *args)
    if callable(source):
        return _passes_function(source, station, start, until, *args)
    raise TypeError(f"passes: source: expected an Sgp4, a Propagator or a callable of a Time, got {type(source).__name__}")


def passes_many(sets, stations, start, until, min_elevation_deg=_NO_ANGLE, twilight_deg=_NO_ANGLE, eop=None,
                ut1_minus_utc_s=0, visible_only=False, max_check_s=60, threads=None, *, shadow_sun="apparent",
                min_elevation_rad=_NO_ANGLE, twilight_rad=_NO_ANGLE):
    """The passes of many sets (Sgp4 or TwoLineElements, as sgp4_catalogue takes them) over many
    Stations on threads: a list of (satellite, station, passes, error) for
    each pair, satellite by satellite; error is "" or why that pair's search
    failed (a decay). The options as passes' (degrees); threads=None takes
    every core. Ctrl-C stops the search (KeyboardInterrupt).
    """
    if threads is None:
        threads = 0
    else:
        threads = _positive_threads("passes_many", threads)
    args = _pass_args("passes_many", min_elevation_deg, twilight_deg, eop, ut1_minus_utc_s, visible_only,
                      max_check_s, shadow_sun, min_elevation_rad, twilight_rad)
    return _passes_many(sets, list(stations), start, until, *args, threads)


__all__ += [
    "Event", "EventDetector", "Pass", "PassPoint", "apsis_detector", "culmination_detector", "elevation_detector",
    "find_events", "height_detector", "illuminated_fraction", "node_detector", "passes", "passes_many",
    "penumbra_detector", "shadow_sun_position", "sun_elevation_detector", "umbra_detector", "user_detector",
]

# ---- conjunctions: the probability of collision and the conjunction data messages
from ._satastro import (  # noqa: E402
    Cdm,
    CdmObject,
    PcResult,
    cdm_kvn,
    cdm_xml,
    make_cdm,
    parse_cdm,
    pc,
    read_cdm,
)

__all__ += ["Cdm", "CdmObject", "PcResult", "cdm_kvn", "cdm_xml", "make_cdm", "parse_cdm", "pc", "read_cdm"]

# ---- conjunctions: the screening of a catalogue
import collections as _collections  # noqa: E402

from ._satastro import _conjunctions, _screening_windows  # noqa: E402

#: The fields of a screening's approaches: the two catalogue numbers (the
#: smaller first), the primary's and the other's, their indices among the
#: objects (the smaller first), the TCA (a Time, and UTC seconds from the
#: start), the miss (km), the relative speed (km/s), the miss in the
#: primary's RTN axes (km), the probability (NaN without sigmas), the states
#: at the TCA in the fixed system of J2000.0 (EME2000, km and km/s: r1, v1
#: the primary's) and the RTN covariances at the TCA (m and m/s; zero
#: without sigmas).
CONJUNCTION_DTYPE = _np.dtype([
    ("number1", "i8"), ("number2", "i8"), ("primary", "i8"), ("secondary", "i8"), ("index1", "i8"),
    ("index2", "i8"), ("tca", "O"), ("tca_s", "g"), ("miss_km", "g"), ("vrel_kms", "g"), ("miss_rtn_km", "g", (3,)),
    ("pc", "g"), ("r1", "g", (3,)), ("v1", "g", (3,)), ("r2", "g", (3,)), ("v2", "g", (3,)),
    ("cov1", "g", (6, 6)), ("cov2", "g", (6, 6)),
])

ScreeningResult = _collections.namedtuple("ScreeningResult", ["approaches", "stats", "failures", "start"])
ScreeningResult.__doc__ = """A screening's result: approaches (a structured array of
satastro.CONJUNCTION_DTYPE, ordered by TCA, then by the indices), stats (the
counts of the sieve's stages: objects, failed, pairs, apogee_perigee,
windows, step_s, grid, time_filter, refined, approaches), failures (index,
number, name, why) of the objects that failed, and start (the span's start)."""


def _approaches(ints, reals, states, cov, tca):
    a = _np.zeros(len(tca), dtype=CONJUNCTION_DTYPE)
    for k, name in enumerate(("number1", "number2", "primary", "secondary", "index1", "index2")):
        a[name] = ints[:, k]
    a["tca"] = _np.array(tca + [None], dtype=object)[:-1]
    for k, name in enumerate(("tca_s", "miss_km", "vrel_kms")):
        a[name] = reals[:, k]
    a["miss_rtn_km"] = reals[:, 3:6]
    a["pc"] = reals[:, 6]
    for k, name in enumerate(("r1", "v1", "r2", "v2")):
        a[name] = states[:, k, :]
    a["cov1"] = cov[:, 0]
    a["cov2"] = cov[:, 1]
    return a


def conjunctions(sets, span_s, threshold_km, start=None, *, primaries=None, orbits=None, step_s=45,
                 precision="extended", threads=None, sigmas_m=None, object_sigmas_m=None, sigmas_at_epoch=False,
                 hbr_m=20, windows=None, pairs=None):
    """The close approaches of a catalogue over a span: a ScreeningResult.

    sets: Sgp4 or TwoLineElements; orbits: numerical objects as (number,
    name, ForceModel, State) tuples, after the sets. span_s: the span, s,
    from start (a Time; default the latest epoch of the sets); threshold_km:
    report the minima of the range below it. primaries: catalogue numbers
    (only their pairs with the others); step_s: the time search's step;
    precision: 'extended' or 'double' (the samples of the search; the
    approaches are refined in 80 bits either way); sigmas_m: RTN position
    deviations (m) at the TCA (with sigmas_at_epoch, at each set's epoch,
    carried through SGP4), object_sigmas_m a dict of them by catalogue
    number, for the probability with the hard-body radius hbr_m;
    windows, pairs: (begin, end) blocks of the time steps and of the pairs'
    smaller indices (the pieces of satastro.dask.conjunctions). The GIL is
    released; Ctrl-C stops the screening (KeyboardInterrupt).
    """
    threads = 0 if threads is None else _positive_threads("conjunctions", threads)
    ints, reals, states, cov, tca, stats, failures, first, _ = _conjunctions(
        sets, orbits, span_s, threshold_km, start, primaries, step_s, precision, threads, sigmas_m,
        object_sigmas_m, bool(sigmas_at_epoch), hbr_m, windows, pairs)
    return ScreeningResult(_approaches(ints, reals, states, cov, tca), stats, failures, first)


def screening_windows(span_s, step_s=45):
    """The number of time steps of a screening's span (the windows of conjunctions)."""
    return _screening_windows(span_s, step_s)


__all__ += ["ScreeningResult", "conjunctions", "screening_windows"]

# ---- covariances and the orbit data messages (OEM, OPM)
from ._satastro import (  # noqa: E402
    Covariance,
    OdmCovariance,
    Oem,
    OemSegment,
    OemState,
    OemTrajectory,
    Opm,
    oem_kvn,
    oem_of_states,
    oem_xml,
    opm_kvn,
    opm_of_state,
    opm_xml,
    parse_oem,
    parse_opm,
    read_oem,
    read_opm,
)

__all__ += ["Covariance", "OdmCovariance", "Oem", "OemSegment", "OemState", "OemTrajectory", "Opm", "oem_kvn",
            "oem_of_states", "oem_xml", "opm_kvn", "opm_of_state", "opm_xml", "parse_oem", "parse_opm", "read_oem",
            "read_opm"]

# ---- orbit determination: measurements, the simulator, the batch estimator, two-line fits
from ._satastro import (  # noqa: E402
    BatchResult,
    Measurement,
    fit_tle,
    measurements_from_tdm,
    predict,
    simulate,
    tdm_text,
)
from . import od  # noqa: E402

__all__ += ["BatchResult", "Measurement", "fit_tle", "measurements_from_tdm", "predict", "simulate", "tdm_text"]
from . import data  # noqa: E402,F401
