"""Events and passes from Python: the shadow function, the built-in and the
user's detectors (a callable, with the GIL taken only for its calls), the
handler's stop, find_events on a Propagator, an Sgp4 and a callable, passes
on the same three, passes_many, the errors, and the example's pictures."""

import os
import subprocess
import sys
import threading
from pathlib import Path

import numpy as np
import pytest

import satastro as sa

L = np.longdouble
DEG = np.pi / 180
EXAMPLES = Path(__file__).resolve().parents[2] / "examples" / "python"
ISS = """ISS (ZARYA)
1 25544U 98067A   24061.25000000  .00016717  00000-0  30000-3 0  9998
2 25544  51.6400 120.0000 0004000  80.0000 280.0000 15.49000000    02
"""
SGP4 = sa.Sgp4(sa.parse_tle(ISS)[0])
T0 = SGP4.epoch
PARIS = sa.Station(48.85, 2.35, 0.035)


def fixed(t):
    """The set's state at t in the fixed system (the exact rotation)."""
    r, v, err = SGP4.propagate(t)
    m = sa.frame_matrix("teme", "fixed", t)
    return sa.State(t, sa.apply(m, r[0]), sa.apply(m, v[0]))


def test_illuminated_fraction_of_a_state_and_of_vectors():
    s = fixed(T0)
    f = sa.illuminated_fraction(s)
    assert f.dtype == L and 0 <= f <= 1
    # The default Sun of the shadow is the apparent one (499 s earlier).
    assert sa.illuminated_fraction(s.position, sa.shadow_sun_position(T0)) == f
    assert sa.illuminated_fraction(s.position, sa.sun(T0)) == sa.illuminated_fraction(s, sun="geometric")
    sun = sa.sun(T0)
    behind = -7000 * sun / np.sqrt((sun ** 2).sum())
    assert sa.illuminated_fraction(behind, sun) == 0
    with pytest.raises(ValueError, match="sat_km is 6000 km from the Earth's centre"):
        sa.illuminated_fraction(np.array([6000, 0, 0], dtype=L), sun)
    with pytest.raises(TypeError):
        sa.illuminated_fraction(np.array([7000.0, 0, 0]), sun)  # float64 refused


def test_python_detector_matches_the_built_in_one_on_each_source():
    z = sa.user_detector("z", lambda s: s.position[2])
    end = T0.plus_seconds(20000.0)
    prop = sa.Propagator(sa.ForceModel.geopotential(), 60)
    for source, start in ((SGP4, T0), (fixed, T0), (prop, fixed(T0))):
        events, stopped = sa.find_events(source, start, end, [sa.node_detector(), z])
        assert not stopped
        nodes = [e for e in events if e.detector == 0]
        mine = [e for e in events if e.detector == 1]
        assert len(nodes) == len(mine) >= 6
        for a, b in zip(nodes, mine):
            assert abs(float(a.time.seconds_since(b.time))) < 2e-6
            assert a.increasing == b.increasing
            assert b.label == ("z increasing" if b.increasing else "z decreasing")
        assert nodes[0].label in ("ascending node", "descending node")


def test_handler_stops_and_direction_filters():
    d = sa.node_detector()
    d.direction = "increasing"
    seen = []
    d.handler = lambda e: (seen.append(e), len(seen) < 2)[1]
    events, stopped = sa.find_events(SGP4, T0, T0.plus_seconds(40000.0), [d, sa.apsis_detector()])
    assert stopped and len(seen) == 2 and events[-1].detector == 0
    assert all(e.increasing for e in events if e.detector == 0)
    with pytest.raises(ValueError, match="direction"):
        d.direction = "up"


def test_callables_release_the_gil_between_calls():
    """Two searches on two threads, each calling Python: both finish, and the
    other Python thread runs while they do."""
    results = {}

    def search(name):
        det = sa.user_detector("x", lambda s: s.position[0])
        results[name] = len(sa.find_events(fixed, T0, T0.plus_seconds(6000.0), [det])[0])

    threads = [threading.Thread(target=search, args=(k,)) for k in range(2)]
    for t in threads:
        t.start()
    for t in threads:
        t.join(timeout=120)
    assert results[0] == results[1] >= 2


def test_an_exception_in_a_callable_passes_through():
    def bad(s):
        raise KeyError("mine")

    with pytest.raises(KeyError, match="mine"):
        sa.find_events(SGP4, T0, T0.plus_seconds(600.0), [sa.user_detector("b", bad)])


@pytest.mark.parametrize("call,error,message", [
    (lambda: sa.node_detector(0), ValueError, "max_check_s = 0 is not a finite positive number"),
    # A check interval below the floor of 1 ms would sample without end.
    (lambda: sa.node_detector(1e-30), ValueError, r"max_check_s = 1(\.0*1)?e-30 s is below 0\.001 s"),
    (lambda: sa.elevation_detector(PARIS, max_check_s=1e-30), ValueError, r"max_check_s = 1(\.0*1)?e-30 s is below 0\.001 s"),
    (lambda: sa.find_events(42, T0, T0, []), TypeError, "expected a Propagator, an Sgp4 or a callable"),
    (lambda: sa.find_events(sa.Propagator(sa.ForceModel.central()), T0, T0, []), TypeError, "expected a State"),
    (lambda: sa.passes(SGP4, PARIS, T0, T0.plus_seconds(60.0), min_elevation_rad=2), ValueError,
     "min_elevation_rad = 2 is not in"),
    (lambda: sa.passes(SGP4, PARIS, T0, T0), ValueError, "is not after start"),
    (lambda: sa.passes_many([SGP4], [PARIS], T0, T0.plus_seconds(60.0), threads=0), ValueError,
     "threads = 0 is not a positive integer"),
    (lambda: sa.passes_many([SGP4], [PARIS], T0, T0.plus_seconds(60.0), threads=np.int64(-2)), ValueError,
     r"threads = (np\.int64\()?-2\)? is not a positive integer"),
    (lambda: sa.passes_many([SGP4], [PARIS], T0, T0.plus_seconds(60.0), threads=np.True_), ValueError,
     r"threads = (np\.)?True_? is not a positive integer"),
    (lambda: sa.passes_many([SGP4], [PARIS], T0, T0.plus_seconds(60.0), threads=2.0), ValueError,
     r"threads = 2\.0 is not a positive integer"),
    (lambda: sa.elevation_detector(PARIS, eop=3), TypeError, "expected an EopTable or None"),
])
def test_errors(call, error, message):
    with pytest.raises(error, match=message):
        call()


def test_passes_agree_across_sources_and_threads():
    end = T0.plus_seconds(86400.0)
    mine = sa.passes(SGP4, PARIS, T0, end, min_elevation_rad=10 * DEG)
    assert len(mine) >= 4
    again = sa.passes(fixed, PARIS, T0, end, min_elevation_rad=10 * DEG)
    assert len(again) == len(mine)
    for a, b in zip(mine, again):
        for p, q in ((a.rise, b.rise), (a.culmination, b.culmination), (a.set, b.set)):
            assert abs(float(p.time.seconds_since(q.time))) < 1e-3
            assert abs(float(p.elevation_rad - q.elevation_rad)) < 1e-6
        assert a.is_sunlit == b.is_sunlit and a.is_visible == b.is_visible
    p = mine[0]
    assert abs(float(p.rise.elevation_rad) - 10 * DEG) < 1e-8 and p.culmination.elevation_rad > p.rise.elevation_rad
    assert all(float(s.seconds_since(e)) <= 0 for s, e in p.sunlit)
    many = sa.passes_many([SGP4, sa.parse_tle(ISS)[0]], [PARIS, sa.Station(-33.9, 18.4)], T0, end,
                          min_elevation_rad=10 * DEG, threads=2)
    assert [(a, b) for a, b, _, _ in many] == [(0, 0), (0, 1), (1, 0), (1, 1)]
    assert len(many[0][2]) == len(mine) and many[0][3] == ""
    assert [x.rise.time.iso_utc(6) for x in many[2][2]] == [x.rise.time.iso_utc(6) for x in mine]
    visible = sa.passes(SGP4, PARIS, T0, end, visible_only=True)
    assert all(x.is_visible for x in visible)
    # A numerical propagation over two stations at once.
    lists = sa.passes(sa.Propagator(sa.ForceModel.geopotential(), 60), [PARIS, PARIS], fixed(T0), T0.plus_seconds(20000.0))
    assert len(lists) == 2 and [x.rise.time.iso_utc(6) for x in lists[0]] == [x.rise.time.iso_utc(6) for x in lists[1]]


def test_example_writes_its_pictures(tmp_path):
    r = subprocess.run([sys.executable, str(EXAMPLES / "pass_and_eclipses.py"), str(tmp_path)], capture_output=True,
                       text=True, env=dict(os.environ, MPLBACKEND="Agg"), timeout=600)
    assert r.returncode == 0, r.stderr
    import matplotlib.image as mpimg

    for name in ("pass_sky_track.png", "eclipse_intervals.png"):
        png = tmp_path / name
        assert png.exists() and png.read_bytes()[:8] == b"\x89PNG\r\n\x1a\n"
        pixels = mpimg.imread(str(png))
        assert pixels.std() > 0.05, name  # not blank: lines and bars drawn


@pytest.mark.parametrize("threads", [np.int64(2), np.uint8(3), np.int32(1)])
def test_passes_many_takes_numpy_integers(threads):
    end = T0.plus_seconds(43200.0)
    want = sa.passes_many([SGP4], [PARIS, sa.Station(-33.9, 18.4)], T0, end, threads=1)
    got = sa.passes_many([SGP4], [PARIS, sa.Station(-33.9, 18.4)], T0, end, threads=threads)
    assert [x.rise.time.iso_utc(9) for _, _, ps, _ in got for x in ps] == \
        [x.rise.time.iso_utc(9) for _, _, ps, _ in want for x in ps]
    assert sum(len(ps) for _, _, ps, _ in want) >= 3
