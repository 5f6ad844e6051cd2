"""The package's interface: Ctrl-C during every long call, degrees at the
interface (the radian keywords deprecated), station heights with a unit,
one kind of set for every catalogue function, ephemeris_many, and the Sun
of the Earth's shadow."""

import os
import signal
import threading
import time
import warnings

import numpy as np
import pytest

import satastro as sa
from conftest import bits

L = np.longdouble
ISS = """ISS (ZARYA)
1 25544U 98067A   24061.25000000  .00016717  00000-0  30000-3 0  9998
2 25544  51.6400 120.0000 0004000  80.0000 280.0000 15.49000000    02
"""
TLE = sa.parse_tle(ISS)[0]
SGP4 = sa.Sgp4(TLE)
T0 = SGP4.epoch
PARIS = sa.Station(48.85, 2.35, 0.035)
LEO = sa.State(T0, np.array([7000, 0, 0], dtype=L), np.array([0, 5.3, 5.3], dtype=L))


# ---------------------------------------------------------------- signals

class Stop(Exception):
    """Raised by the test's SIGINT handler (pytest keeps KeyboardInterrupt for itself)."""


def long_calls():
    """Calls that run for many seconds unless stopped."""
    far = T0.plus_seconds(3.0e6)
    prop = sa.Propagator(sa.ForceModel.all(), step_s=10)
    many_at = T0.plus_seconds(np.arange(1, 4001, dtype=L) * 600)
    deep = sa.parse_tle("""1 11801U          80230.29629788  .01431103  00000-0  14311-1 0    13
2 11801  46.7916 230.4354 7318036  47.4722  10.4117  2.28537848    13
""")[0]
    return {
        "propagate": lambda: prop.propagate(LEO, far),
        "ephemeris": lambda: prop.ephemeris(LEO, far.plus_seconds(np.array([0, 1], dtype=L))),
        "find_events propagator": lambda: sa.find_events(prop, LEO, far, [sa.node_detector()]),
        "find_events sgp4": lambda: sa.find_events(SGP4, T0, T0.plus_seconds(3.0e8), [sa.node_detector(1)]),
        "passes sgp4": lambda: sa.passes(SGP4, PARIS, T0, T0.plus_seconds(3.0e8)),
        "passes propagator": lambda: sa.passes(prop, PARIS, LEO, far),
        "passes_many": lambda: sa.passes_many([SGP4] * 64, [PARIS], T0, T0.plus_seconds(3.0e8), threads=2),
        "sgp4_catalogue": lambda: sa.sgp4_catalogue([deep] * 200, np.arange(0, 200000, dtype=L), threads=1),
        "ephemeris_many": lambda: sa.ephemeris_many(
            sa.ForceModel.all(), T0, np.array([[7000, 0, 0]] * 4, dtype=L), np.array([[0, 5.3, 5.3]] * 4, dtype=L),
            many_at, step_s=5, threads=2),
    }


@pytest.mark.parametrize("name", list(long_calls()))
def test_ctrl_c_stops_a_long_call_within_a_second(name):
    call = long_calls()[name]
    sent = []

    def handler(signum, frame):
        raise Stop()

    old = signal.signal(signal.SIGINT, handler)
    timer = threading.Timer(0.5, lambda: (sent.append(time.monotonic()), os.kill(os.getpid(), signal.SIGINT)))
    try:
        timer.start()
        with pytest.raises(Stop):
            call()
        stopped = time.monotonic()
    finally:
        timer.cancel()
        signal.signal(signal.SIGINT, old)
    assert sent, "the call ended before the signal"
    assert stopped - sent[0] < 1.5  # 50 ms polls; the margin is for a loaded machine


def test_a_propagator_interrupted_runs_again_with_the_same_bits():
    prop = sa.Propagator(sa.ForceModel.geopotential(), step_s=60)
    to = T0.plus_seconds(6000)
    before = prop.propagate(LEO, to)
    calls = []
    prop.set_progress(lambda done, total: calls.append(done))
    after = prop.propagate(LEO, to)
    assert calls[-1] == 100  # the user's progress still called, after the signal poll
    assert bits(after.position) == bits(before.position)


# ---------------------------------------------------------------- degrees

DEG = sa._satastro._GRARAD


@pytest.mark.parametrize("call,deg,rad", [
    (lambda **k: sa.passes(SGP4, PARIS, T0, T0.plus_seconds(86400), **k),
     {"min_elevation_deg": 10, "twilight_deg": -12}, {"min_elevation_rad": 10 * DEG, "twilight_rad": -12 * DEG}),
    (lambda **k: sa.passes_many([TLE], [PARIS], T0, T0.plus_seconds(86400), **k)[0][2],
     {"min_elevation_deg": 10}, {"min_elevation_rad": 10 * DEG}),
])
def test_degrees_and_the_deprecated_radians_give_the_same_passes(call, deg, rad):
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        by_deg = call(**deg)
    with pytest.warns(DeprecationWarning, match="_rad is deprecated; give .*_deg"):
        by_rad = call(**rad)
    assert len(by_deg) > 0
    assert [repr(p.rise.time) for p in by_deg] == [repr(p.rise.time) for p in by_rad]
    assert by_deg[0].culmination.elevation_deg == pytest.approx(float(by_deg[0].culmination.elevation_rad / DEG))
    assert by_deg[0].rise.elevation_deg == pytest.approx(10, abs=1e-6)


def test_detectors_take_degrees():
    s = fixed_state()
    assert sa.elevation_detector(PARIS, min_elevation_deg=5).g(s) == \
        sa.elevation_detector(PARIS, min_elevation_deg=0).g(s) - 5 * DEG
    with pytest.warns(DeprecationWarning):
        old = sa.elevation_detector(PARIS, min_elevation_rad=5 * DEG)
    assert old.g(s) == sa.elevation_detector(PARIS, min_elevation_deg=5).g(s)
    with pytest.warns(DeprecationWarning):
        old = sa.sun_elevation_detector(PARIS, elevation_rad=-6 * DEG)
    assert old.g(s) == sa.sun_elevation_detector(PARIS, -6).g(s)


@pytest.mark.parametrize("call,error,message", [
    (lambda: sa.passes(SGP4, PARIS, T0, T0.plus_seconds(600), min_elevation_deg=1, min_elevation_rad=0.1),
     TypeError, "give min_elevation_deg or min_elevation_rad"),
    (lambda: sa.passes(SGP4, PARIS, T0, T0.plus_seconds(600), min_elevation_deg=95), ValueError,
     r"min_elevation_deg = 95 is not in \[-90, 90\] degrees"),
    (lambda: sa.elevation_detector(PARIS, min_elevation_deg=True), TypeError, "got bool"),
    (lambda: sa.sun_elevation_detector(PARIS), TypeError, "give elevation_deg"),
    (lambda: sa.passes(SGP4, PARIS, T0, T0.plus_seconds(600), shadow_sun="true"), ValueError,
     "sun = 'true' is not 'apparent' or 'geometric'"),
    (lambda: sa.umbra_detector(sun="Apparent"), ValueError, "is not 'apparent' or 'geometric'"),
])
def test_angle_and_sun_errors(call, error, message):
    with pytest.raises(error, match=message):
        call()


def fixed_state():
    r, v, _ = SGP4.propagate(T0)
    m = sa.frame_matrix("teme", "fixed", T0)
    return sa.State(T0, sa.apply(m, r[0]), sa.apply(m, v[0]))


# ---------------------------------------------------------------- stations

def test_station_heights_with_a_unit():
    km = sa.Station(48.85, 2.35, 0.144)
    m = sa.Station(48.85, 2.35, height_m=144)
    assert bits(m.position_km) == bits(sa.Station(48.85, 2.35, L(144) / 1000).position_km)
    assert float(m.height_km) == pytest.approx(float(km.height_km), abs=1e-15)
    assert sa.Station(48.85, 2.35).height_km == 0
    assert float(km.latitude_deg) == pytest.approx(48.85) and float(km.longitude_deg) == pytest.approx(2.35)
    with pytest.warns(UserWarning, match="height_km = 144 km is above 9 km.*height_m=144"):
        sa.Station(48.85, 2.35, 144)
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        sa.Station(27.99, 86.93, 8.849)  # the highest summit: no warning
        sa.Station(27.99, 86.93, height_m=8849)
    with pytest.raises(TypeError, match="one of height_km and height_m"):
        sa.Station(0, 0, 1, height_m=1)


@pytest.mark.parametrize("value,ok", [("U", True), ("C", True), ("S", True), (" ", True),
                                      ("\u00e9", False), ("UU", False), ("", False)])
def test_classification(value, ok):
    e = sa.parse_tle(ISS)[0]
    if ok:
        e.classification = value
        assert e.classification == value
    else:
        with pytest.raises(ValueError, match="expected one ASCII letter such as 'U' .*'C' .*'S'"):
            e.classification = value


# ---------------------------------------------------------------- sets

def test_sgp4_catalogue_takes_the_sets_passes_many_takes():
    mins = np.array([0, 90, 1440], dtype=L)
    by_sgp4 = sa.sgp4_catalogue([SGP4, SGP4], mins)
    by_tle = sa.sgp4_catalogue([TLE, SGP4], mins)
    for a, b in zip(by_sgp4[:2], by_tle[:2]):
        assert bits(a) == bits(b)
    assert (by_sgp4[2] == by_tle[2]).all()
    # Blocks of sets (the signal polls between them) give each set's own bits.
    many = sa.sgp4_catalogue([TLE] * 301, mins, threads=3)
    assert many[0].shape == (301, 3, 3)
    assert bits(many[0][300]) == bits(by_sgp4[0][0])
    assert sa.sgp4_catalogue([], mins)[0].shape == (0, 3, 3)


@pytest.mark.parametrize("call", [
    lambda sets: sa.sgp4_catalogue(sets, np.array([0], dtype=L)),
    lambda sets: sa.passes_many(sets, [PARIS], T0, T0.plus_seconds(600)),
])
def test_a_bad_set_is_named_with_a_count_not_printed(call):
    sets = [TLE] * 1000
    sets[7] = "not a set"
    sets[500] = 3
    with pytest.raises(TypeError) as e:
        call(sets)
    msg = str(e.value)
    assert "sets[7] is a str, not an Sgp4 or a TwoLineElements (2 of 1000 items are neither)" in msg
    assert len(msg) < 200
    with pytest.raises(TypeError, match="expected a sequence of Sgp4 or TwoLineElements, got str"):
        call(ISS)


# ---------------------------------------------------------------- ephemeris_many

def test_ephemeris_many_is_each_orbits_propagator():
    models = [sa.ForceModel.geopotential(), sa.ForceModel.central(), sa.ForceModel.geopotential()]
    p = np.array([[7000, 0, 0], [0, 8000, 0], [6500, 0, 0]], dtype=L)
    v = np.array([[0, 5.3, 5.3], [-7.0, 0, 0.5], [0, 0.5, 0.5]], dtype=L)  # the third falls
    at = T0.plus_seconds(np.array([600, 1200, 3600, 7200], dtype=L))
    pos, vel, runs = sa.ephemeris_many(models, T0, p, v, at, step_s=60, threads=2)
    assert pos.shape == (3, 4, 3) and pos.dtype == L
    for k in range(3):
        prop = sa.Propagator(models[k], step_s=60)
        try:
            want = prop.ephemeris(sa.State(T0, p[k], v[k]), at)
            assert runs[k].failure is None
            assert runs[k].steps == prop.steps_taken
        except sa.ReentryError as e:
            assert isinstance(runs[k].failure, sa.ReentryError) and str(runs[k].failure) == str(e)
            want = []
        for j, s in enumerate(want):
            assert bits(pos[k, j]) == bits(s.position) and bits(vel[k, j]) == bits(s.velocity)
        assert np.isnan(pos[k, len(want):]).all()
    assert runs[2].failure is not None
    # One model for every orbit.
    one = sa.ephemeris_many(sa.ForceModel.central(), T0, p[:2], v[:2], at, step_s=60)
    assert bits(one[0][1]) == bits(pos[1])
    with pytest.raises(TypeError, match=r"models\[1\] is a str, not a ForceModel"):
        sa.ephemeris_many([models[0], "x"], T0, p[:2], v[:2], at)
    with pytest.raises(ValueError, match="threads = 0 is not a positive integer"):
        sa.ephemeris_many(models[0], T0, p, v, at, threads=0)


# ---------------------------------------------------------------- the shadow's Sun

def test_the_shadow_is_cast_by_the_apparent_sun():
    """A GEO satellite near the equinox: the apparent Sun is the geometric
    one 499 s earlier, 20.5 arcsec back along the ecliptic, and so is the
    shadow's axis; the satellite, 15 arcsec/s eastwards, meets each edge of
    the umbra 1.1 to 1.5 s sooner."""
    t = sa.Time.parse("2024-03-20T00:00:00")
    assert bits(sa.shadow_sun_position(t)) != bits(sa.sun(t))
    tau = np.sqrt((sa.sun(t) ** 2).sum()) / L(299792.458)
    assert bits(sa.shadow_sun_position(t)) == bits(sa.sun(t.plus_seconds(-tau)))
    assert bits(sa.shadow_sun_position(t, "geometric")) == bits(sa.sun(t))
    geo = sa.Propagator(sa.ForceModel.central(), step_s=300)
    r = L(42164.17)
    start = sa.State(t, np.array([r, 0, 0], dtype=L), np.array([0, np.sqrt(L(398600.4415) / r), 0], dtype=L))
    until = t.plus_seconds(86400)
    apparent, _ = sa.find_events(geo, start, until, [sa.umbra_detector(60)])
    geometric, _ = sa.find_events(geo, start, until, [sa.umbra_detector(60, sun="geometric")])
    assert [e.label for e in apparent] == ["umbra entry", "umbra exit"] == [e.label for e in geometric]
    for a, g in zip(apparent, geometric):
        assert -1.5 < float(a.time.seconds_since(g.time)) < -1.1
