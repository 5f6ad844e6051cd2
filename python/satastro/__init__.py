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


def propagate_many(model, epoch, positions, velocities, to, step_s=300, threads=None):
    """Many orbits of one epoch propagated to one moment, on several threads.

    positions (km) and velocities (km/s) are (n, 3) longdouble arrays in the
    fixed system; the result is (positions, velocities) at ``to``, (n, 3)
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
        given = threads
        try:
            threads = None if isinstance(given, (bool, _np.bool_)) else _operator.index(given)
        except TypeError:
            threads = None
        if threads is None or threads < 1:
            raise ValueError(f"propagate_many: threads = {given!r} is not a positive integer or None")
        threads = min(threads, 65536)  # the library caps the threads far below
    return _propagate_many(model, epoch, positions, velocities, to, step_s, threads)


__all__ = [
    "Catalogue", "CatalogueError", "omm_json", "parse_omm", "read_catalogue", "read_omm",
    "ConditionVector", "Ecliptic", "Elements", "ForceModel", "LeapSecondTable", "Propagator", "RaDec",
    "ReentryError", "Sgp4", "State", "Time", "TwoLineElements", "apply", "frame_matrix", "from_condition_vector",
    "from_elements", "from_ra_dec", "gast", "gmst", "moon", "moon_ecliptic", "parse_tle", "propagate_many",
    "ra_dec", "sgp4_catalogue", "sgp4_error_message", "sun", "sun_ecliptic", "tle_from_state", "to_condition_vector", "to_elements",
    # stations and Earth orientation
    "Ellipsoid", "EopTable", "EopValues", "Geodetic", "LookAngles", "Station", "from_geodetic", "look_angles",
    "moon_look_angles", "polar_motion_matrix", "refraction_rad", "sub_satellite_point", "sun_look_angles",
    "to_geodetic", "topocentric_ra_dec",
]
