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
from ._satastro import _propagate_many  # noqa: E402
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


__all__ = [
    "Catalogue", "CatalogueError", "omm_json", "parse_omm", "read_catalogue", "read_omm",
    "ConditionVector", "Ecliptic", "Elements", "ForceModel", "LeapSecondTable", "Propagator", "RaDec",
    "ReentryError", "Sgp4", "State", "States", "StepView", "Time", "TwoLineElements", "apply", "frame_matrix", "from_condition_vector",
    "from_elements", "from_ra_dec", "gast", "gmst", "moon", "moon_ecliptic", "parse_tle", "propagate_many",
    "ra_dec", "sgp4_catalogue", "sgp4_error_message", "sun", "sun_ecliptic", "tle_from_state", "to_condition_vector", "to_elements",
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
    elevation_detector,
    height_detector,
    illuminated_fraction,
    node_detector,
    penumbra_detector,
    sun_elevation_detector,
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
)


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


def passes(source, station, start, until, min_elevation_rad=0, twilight_rad=None, eop=None,
           ut1_minus_utc_s=0, visible_only=False, max_check_s=60):
    """The passes of a satellite over a station: a list of Pass.

    source is an Sgp4 or a callable of a Time returning a State of any
    inertial frame (start a Time), or a Propagator (start a State; station may be a list of
    Stations, then one list of passes a station, from one propagation). A
    pass has its rise, culmination and set (time, azimuth_rad,
    elevation_rad, range_km), its sunlit parts (outside the Earth's umbra)
    and its visible parts (sunlit with the Sun below twilight_rad at the
    station, -6 degrees when None); only the passes whose rise and set lie
    in [start, until].
    The GIL is released during the search.
    """
    args = (min_elevation_rad, twilight_rad, eop, ut1_minus_utc_s, visible_only, max_check_s)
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


def passes_many(sets, stations, start, until, min_elevation_rad=0, twilight_rad=None, eop=None,
                ut1_minus_utc_s=0, visible_only=False, max_check_s=60, threads=None):
    """The passes of many sets (Sgp4 or TwoLineElements) over many Stations on threads: a list of
    (satellite, station, passes, error) for each pair, satellite by
    satellite; error is "" or why that pair's search failed (a decay).
    threads=None takes every core.
    """
    if threads is None:
        threads = 0
    else:
        threads = _positive_threads("passes_many", threads)
    sets = [x if isinstance(x, Sgp4) else Sgp4(x) for x in sets]
    return _passes_many(sets, list(stations), start, until, min_elevation_rad, twilight_rad, eop,
                        ut1_minus_utc_s, visible_only, max_check_s, threads)


__all__ += [
    "Event", "EventDetector", "Pass", "PassPoint", "apsis_detector", "culmination_detector", "elevation_detector",
    "find_events", "height_detector", "illuminated_fraction", "node_detector", "passes", "passes_many",
    "penumbra_detector", "sun_elevation_detector", "umbra_detector", "user_detector",
]
