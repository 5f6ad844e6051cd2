"""Bad inputs: the exception and its message.

Values the library refuses raise ValueError with the message of the C++
layer; arguments of the wrong type, dtype or shape raise TypeError naming
what is wrong, so that no float64 (or float32) array is read silently.
"""

import math

import numpy as np
import pytest

import satastro as sa
from tle_cases import ISS

L = np.longdouble
T = sa.Time.parse("2019-06-17T02:45:00")
S = sa.from_elements(T, 7000.0, 0.001, 98.0, 10.0, 20.0, 30.0)
P3 = np.zeros((2, 3), dtype=L) + 7000
BAD_SUM = ISS.replace("0  9991", "0  9990")  # line 1's checksum off by one
F64 = np.array([7000.0, 0.0, 0.0])

CASES = [
    # moments
    ("month 13", lambda: sa.Time.from_utc(2020, 13, 1), ValueError, r"Time::from_utc: month = 13 is not in 1 to 12"),
    ("day 30 February", lambda: sa.Time.from_utc(2021, 2, 30), ValueError, r"day = 30 is not in 1 to 28"),
    ("second 60 without a leap", lambda: sa.Time.from_utc(2020, 6, 30, 23, 59, 60.5), ValueError,
     r"this minute holds no leap second"),
    ("NaN second", lambda: sa.Time.from_utc(2020, 1, 1, 0, 0, math.nan), ValueError, r"second = .*nan"),
    ("NaN MJD", lambda: sa.Time.from_mjd(math.nan, "utc"), ValueError, r"Time::from_mjd: mjd = .* not a finite"),
    ("NaN in an MJD array", lambda: sa.Time.from_mjd(np.array([58000, np.nan], dtype=L)), ValueError,
     r"not a finite number"),
    ("before 1900", lambda: sa.Time.from_mjd(10000.0, "tt"), ValueError, r"Time::from_mjd: .* is outside 1900-03-01 to 2100-02-28"),
    ("bad scale", lambda: sa.Time.from_mjd(58000.0, "gps"), ValueError, r'scale = "gps" is not one of utc, tt, tdb'),
    ("bad text", lambda: sa.Time.parse("17 June 2019"), ValueError, r'Time::parse: "17 June 2019" is not'),
    ("float32 MJD", lambda: sa.Time.from_mjd(np.float32(58000), "utc"), TypeError, r"got numpy\.float32"),
    ("float64 MJD array", lambda: sa.Time.from_mjd(np.array([58000.0]), "utc"), TypeError,
     r"mjd: expected an array of dtype numpy\.longdouble, got float64"),
    ("2-d MJD array", lambda: sa.Time.from_mjd(np.zeros((2, 2), dtype=L) + 58000), TypeError, r"shape \(n,\)"),
    ("string MJD", lambda: sa.Time.from_mjd("58000"), TypeError, r"expected a real number, got str"),
    ("len of one moment", lambda: len(T), TypeError, r"len\(\) of a single moment"),
    ("index out of range", lambda: sa.Time.from_mjd(np.array([58000], dtype=L))[1], IndexError, r"out of range"),
    # astrometry
    ("bad frame", lambda: sa.frame_matrix("fixed", "galactic", T), ValueError, r'frame = "galactic" is not one of'),
    ("NaN UT1-UTC", lambda: sa.frame_matrix("fixed", "terrestrial", T, math.nan), ValueError, r"frame_matrix: ut1_minus_utc_s = nan is not a finite number"),
    ("zero vector", lambda: sa.ra_dec([0.0, 0.0, 0.0]), ValueError, r"ra_dec: the vector \(0, 0, 0\) is zero"),
    ("NaN vector", lambda: sa.ra_dec([1.0, math.nan, 0.0]), ValueError, r"ra_dec: y = nan is not a finite number"),
    ("float32 vector", lambda: sa.ra_dec(np.ones(3, dtype=np.float32)), TypeError, r"got float32"),
    ("vector of 4", lambda: sa.ra_dec(np.ones(4, dtype=L)), TypeError, r"expected shape \(n, 3\) or \(3,\), got \(4,\)"),
    ("matrix of float64", lambda: sa.apply(np.eye(3), np.ones(3, dtype=L)), TypeError, r"got float64"),
    # states and elements
    ("NaN semi-major axis", lambda: sa.from_elements(T, math.nan, 0.0, 0.0, 0.0, 0.0, 0.0), ValueError, r"from_elements: a_km = nan is not a finite number"),
    ("hyperbolic elements", lambda: sa.from_elements(T, 7000.0, 1.5, 0.0, 0.0, 0.0, 0.0), ValueError, r"from_elements: e = 1.5 is not in \[0, 1\)"),
    ("float64 position", lambda: sa.State(T, F64, F64), TypeError, r"State: position: .*got float64"),
    ("position of shape (2,)", lambda: sa.State(T, np.ones(2, dtype=L), np.ones(3, dtype=L)), TypeError,
     r"expected shape \(3,\)"),
    ("array epoch", lambda: sa.State(sa.Time.from_mjd([58000.0, 58001.0]), S.position, S.velocity), TypeError,
     r"expected one moment"),
    ("zero velocity elements", lambda: sa.to_elements(sa.State(T, S.position, np.zeros(3, dtype=L))), ValueError,
         r"to_elements: the angular momentum is zero \(zero velocity"),
    # forces and propagation
    ("negative mass", lambda: sa.ForceModel.all().with_drag(1.0, -1.0), ValueError, r"with_drag: mass_kg = -1 is not a finite number > 0"),
    ("drag on a central field", lambda: sa.ForceModel.central().with_drag(1.0, 1.0), ValueError, r"the model has no drag"),
    ("zero step", lambda: sa.Propagator(sa.ForceModel.central(), 0.0), ValueError, r"step_s = 0 is not a finite number > 0"),
    ("NaN step", lambda: sa.Propagator(sa.ForceModel.central(), math.nan), ValueError, r"step_s = nan is not"),
    ("NaN start", lambda: sa.Propagator(sa.ForceModel.central()).propagate(
        sa.State(T, [math.nan, 0.0, 0.0], S.velocity), T.plus_seconds(60.0)), ValueError, r"start\.position\[0\] = nan is not a finite number"),
    ("many: float64 positions", lambda: sa.propagate_many(sa.ForceModel.central(), T, P3.astype(float), P3, T),
     TypeError, r"positions: expected an array of dtype numpy\.longdouble, got float64"),
    ("many: float32 velocities", lambda: sa.propagate_many(sa.ForceModel.central(), T, P3, P3.astype(np.float32), T),
     TypeError, r"velocities: .*got float32"),
    ("many: (3,) positions", lambda: sa.propagate_many(sa.ForceModel.central(), T, P3[0], P3[0], T), TypeError,
     r"expected shape \(n, 3\), got \(3,\)"),
    ("many: counts differ", lambda: sa.propagate_many(sa.ForceModel.central(), T, P3, P3[:1], T), TypeError,
     r"2 positions but 1 velocities"),
    ("many: zero threads", lambda: sa.propagate_many(sa.ForceModel.central(), T, P3, P3, T, threads=0), ValueError,
     r"threads = 0"),
    # two-line sets
    ("bad checksum", lambda: sa.parse_tle(BAD_SUM), ValueError, r"parse_tle: line 2: checksum 0 in column 69 does not match the computed 1"),
    ("short line", lambda: sa.parse_tle(ISS.replace("0  9991", "0  99")), ValueError, r"parse_tle: line 2: 67 characters"),
    ("line 2 alone", lambda: sa.parse_tle(ISS.splitlines()[2]), ValueError, r"a line 2 without a line 1"),
    ("unbound state", lambda: sa.tle_from_state(sa.State(T, S.position, S.velocity * 3)), ValueError, r"tle_from_state: .*not bound"),
]


@pytest.mark.parametrize("call,exc,message", [c[1:] for c in CASES], ids=[c[0] for c in CASES])
def test_bad_input(call, exc, message):
    with pytest.raises(exc, match=message):
        call()


def test_reentry_is_a_value_error_naming_the_moment():
    low = sa.from_elements(T, 6300.0, 0.0, 51.6, 0.0, 0.0, 0.0)  # below the surface
    with pytest.raises(sa.ReentryError, match=r"20\d\d-\d\d-\d\dT") as info:
        sa.Propagator(sa.ForceModel.central()).propagate(low, T.plus_seconds(3600.0))
    assert isinstance(info.value, ValueError)
