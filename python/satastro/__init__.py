"""satastro: satellite orbits and fundamental astrometry in 80-bit arithmetic.

Every real goes in and comes out as ``numpy.longdouble`` (Python floats and
ints are accepted as input: they are exact in 80 bits). Arrays of any other
floating dtype, float64 included, are refused with a TypeError.
"""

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
    ForceModel,
    LeapSecondTable,
    Propagator,
    RaDec,
    ReentryError,
    Catalogue,
    CatalogueError,
    Sgp4,
    State,
    Time,
    TwoLineElements,
    __version__,
    apply,
    frame_matrix,
    from_condition_vector,
    from_elements,
    from_ra_dec,
    gast,
    gmst,
    moon,
    moon_ecliptic,
    omm_json,
    parse_omm,
    parse_tle,
    ra_dec,
    read_catalogue,
    read_omm,
    sgp4_catalogue,
    sgp4_error_message,
    sun,
    sun_ecliptic,
    tle_from_state,
    to_condition_vector,
    to_elements,
)
from ._satastro import _propagate_many  # noqa: E402


def propagate_many(model, epoch, positions, velocities, to, step_s=300, threads=None):
    """Many orbits of one epoch propagated to one moment, on several threads.

    positions (km) and velocities (km/s) are (n, 3) longdouble arrays in the
    fixed system; the result is (positions, velocities) at ``to``, (n, 3)
    each, every orbit the same bits as ``Propagator(model, step_s).propagate``
    of it alone. threads=None takes every core. The GIL is released while
    the orbits run.
    """
    if threads is None:
        threads = 0
    elif not isinstance(threads, int) or isinstance(threads, bool) or threads < 1:
        raise ValueError(f"propagate_many: threads = {threads!r} is not a positive integer or None")
    return _propagate_many(model, epoch, positions, velocities, to, step_s, threads)


__all__ = [
    "Catalogue", "CatalogueError", "omm_json", "parse_omm", "read_catalogue", "read_omm",
    "ConditionVector", "Ecliptic", "Elements", "ForceModel", "LeapSecondTable", "Propagator", "RaDec",
    "ReentryError", "Sgp4", "State", "Time", "TwoLineElements", "apply", "frame_matrix", "from_condition_vector",
    "from_elements", "from_ra_dec", "gast", "gmst", "moon", "moon_ecliptic", "parse_tle", "propagate_many",
    "ra_dec", "sgp4_catalogue", "sgp4_error_message", "sun", "sun_ecliptic", "tle_from_state", "to_condition_vector", "to_elements",
]
