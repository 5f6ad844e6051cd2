"""The package as a Python user meets it: the 80-bit guard at import,
pickles that keep every bit, longdouble results, and the example scripts."""

import os
import pickle
import subprocess
import sys
from pathlib import Path

import numpy as np
import pytest

import satastro as sa
from conftest import bits
from tle_cases import ALL as TLES

L = np.longdouble
EXAMPLES = Path(__file__).resolve().parents[2] / "examples" / "python"


def test_import_refuses_a_longdouble_that_is_not_80_bit():
    code = (
        "import numpy\n"
        "real = numpy.finfo\n"
        "class Fake:\n"
        "    nmant = 52\n"
        "numpy.finfo = lambda t: Fake() if t is numpy.longdouble else real(t)\n"
        "import satastro\n"
    )
    r = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, env=os.environ)
    assert r.returncode != 0
    assert "ImportError: satastro needs numpy.longdouble to be the 80-bit x87 extended type" in r.stderr


T = sa.Time.from_mjd(L("58651.1153840740740740741"), "utc")
S = sa.from_elements(T, 7000.0, 0.001, 98.0, 10.0, 20.0, 30.0)
(ISS,) = sa.parse_tle(TLES["iss"])

PICKLED = {
    "utc moment": T,
    "tt moment": sa.Time.from_mjd(L("58651.1234567890123456789"), "tt"),
    "tdb moment": sa.Time.from_mjd(L("51544.5000000000000001"), "tdb"),
    "in a leap second": sa.Time.from_utc(2016, 12, 31, 23, 59, L("60.123456789")),
    "after a step": T.plus_seconds(L("0.1")),
    "array of moments": sa.Time.from_mjd(np.array([41317, L("57754.00001"), 60000], dtype=L), "tt"),
    "state": S,
    "table": sa.LeapSecondTable.builtin(),
}


@pytest.mark.parametrize("obj", PICKLED.values(), ids=PICKLED.keys())
def test_pickle_keeps_every_bit(obj):
    back = pickle.loads(pickle.dumps(obj))
    assert type(back) is type(obj)
    if isinstance(obj, sa.Time):
        assert back == obj
        for scale in ("utc", "tt", "tdb"):
            assert bits(back.mjd(scale)) == bits(obj.mjd(scale))
        assert np.all(back.in_leap_second == obj.in_leap_second)
    elif isinstance(obj, sa.State):
        assert back == obj
        assert bits(back.position) + bits(back.velocity) == bits(obj.position) + bits(obj.velocity)
    else:
        assert back.source == obj.source and bits(back.expiry_mjd) == bits(obj.expiry_mjd)


MODELS = {
    "central": sa.ForceModel.central(),
    "geopotential": sa.ForceModel.geopotential(),
    "all, radiation, drag": sa.ForceModel.all().with_radiation_pressure(L("1.3"), L("10.1"), 1000.0)
                                                .with_drag(L("2.2"), L("850.3")),
}


@pytest.mark.parametrize("model", MODELS.values(), ids=MODELS.keys())
def test_pickled_force_model_has_the_same_coefficients(model):
    back = pickle.loads(pickle.dumps(model))
    assert back.selection == model.selection
    assert bits([back.radiation_coefficient, back.ballistic_coefficient]) == \
        bits([model.radiation_coefficient, model.ballistic_coefficient])


def test_pickled_two_line_set():
    back = pickle.loads(pickle.dumps(ISS))
    assert back.lines() == ISS.lines() and back.name == ISS.name
    assert bits([back.epoch_day, back.bstar, back.mean_motion]) == bits([ISS.epoch_day, ISS.bstar, ISS.mean_motion])


@pytest.mark.parametrize("result", [
    lambda: T.mjd("tt"), lambda: T.tt_minus_utc(), lambda: sa.gmst(T), lambda: sa.sun(T), lambda: S.position,
    lambda: sa.to_elements(S).a_km, lambda: ISS.mean_motion, lambda: sa.frame_matrix("fixed", "true", T),
    lambda: sa.ra_dec(S.position).ra_rad, lambda: sa.Propagator(sa.ForceModel.central()).step_s,
], ids=["mjd", "tt-utc", "gmst", "sun", "position", "elements", "tle field", "matrix", "ra", "step"])
def test_reals_come_out_as_longdouble(result):
    assert np.asarray(result()).dtype == L


def test_python_floats_and_longdoubles_give_the_same_bits():
    a = sa.from_elements(T, 7000.5, 0.001, 98.0, 10.0, 20.0, 30.0)
    b = sa.from_elements(T, L(7000.5), L(0.001), L(98), L(10), L(20), L(30))
    assert a == b
    assert bits(sa.Time.from_mjd(58000.25).mjd()) == bits(sa.Time.from_mjd(L(58000.25)).mjd())


def test_time_array_behaves_as_a_sequence():
    t = sa.Time.from_mjd(np.arange(58000, 58010, dtype=L), "utc")
    assert len(t) == 10 and len(t[2:8:2]) == 3
    assert t[-1] == t[9] and t[2:8:2][1] == t[4]
    assert [x.iso_utc(0) for x in t][:2] == ["2017-09-04T00:00:00Z", "2017-09-05T00:00:00Z"]
    assert sa.Time.stack([t[0], t[5:7]]) == sa.Time.from_mjd(np.array([58000, 58005, 58006], dtype=L))
    assert t.leap_table_source == t[0].leap_table_source
    assert bits(t.leap_table_expiry_mjd) == bits(t.leap_table.expiry_mjd)
    assert t.past_expiry.shape == (10,) and not t.past_expiry.any()
    assert sa.Time.from_mjd(L(t.leap_table_expiry_mjd) + 2).past_expiry


@pytest.mark.parametrize("script,outputs", [
    ("drag_and_ground_track.py", ["drag_height.png", "ground_track.png"]),
    ("moon_series_difference.py", ["moon_difference.png"]),
    ("screen_catalogue.py", ["closest_pairs.png"]),
    ("dask_catalogue.py", []),  # exits 1 unless the cluster's bits are the local call's
])
def test_example_scripts_run(tmp_path, script, outputs):
    env = dict(os.environ, MPLBACKEND="Agg")
    args = [str(tmp_path)] if outputs else []
    r = subprocess.run([sys.executable, str(EXAMPLES / script), *args], capture_output=True, text=True,
                       env=env, timeout=600)
    assert r.returncode == 0, r.stderr
    for name in outputs:
        png = tmp_path / name
        assert png.exists() and png.stat().st_size > 1000
        assert png.read_bytes()[:8] == b"\x89PNG\r\n\x1a\n"
        assert_drawn(png)


def assert_drawn(png):
    """A picture with something drawn on it: not one colour, and a fair part
    of it away from the background (a figure that only has its frame, or a
    blank canvas, fails)."""
    import matplotlib.image

    rgb = matplotlib.image.imread(str(png))[..., :3]
    assert rgb.shape[0] > 100 and rgb.shape[1] > 100
    background = np.median(rgb.reshape(-1, 3), axis=0)
    away = np.abs(rgb - background).max(axis=-1) > 0.1
    assert away.mean() > 0.02, f"{png.name}: {away.mean():.3%} of the pixels drawn"
    assert len(np.unique((rgb * 255).astype(np.uint8).reshape(-1, 3), axis=0)) > 20


def test_first_steps_prints_what_the_guide_shows():
    """The guide's Python page shows this script and its output
    (examples/python/first_steps.txt): each expected line begins a line of
    the output."""
    r = subprocess.run([sys.executable, str(EXAMPLES / "first_steps.py")], capture_output=True, text=True,
                       env=os.environ, timeout=600)
    assert r.returncode == 0, r.stderr
    lines = r.stdout.splitlines()
    for want in (EXAMPLES / "first_steps.txt").read_text().splitlines():
        assert any(line.startswith(want) for line in lines), f"no line {want!r} in:\n{r.stdout}"


def test_progress_is_called_and_its_exception_stops_the_run():
    p = sa.Propagator(sa.ForceModel.central(), 300.0)
    calls = []
    p.set_progress(lambda done, total: calls.append((done, total)))
    p.propagate(S, T.plus_seconds(3000.0))
    # The total is the number of steps the run takes: the last call reaches it.
    n = p.steps_taken
    assert n >= 10 and calls[0] == (0, n) and calls[-1] == (n, n)
    # Once per step after the first call; the half steps of the error
    # estimate report 0 steps done before them.
    assert [c for c in calls if c[0] > 0] == [(k, n) for k in range(1, n + 1)]

    def stop(done, total):
        if done == 3:
            raise KeyboardInterrupt

    p.set_progress(stop)
    with pytest.raises(KeyboardInterrupt):
        p.propagate(S, T.plus_seconds(3000.0))
    p.set_progress(None)
    assert p.propagate(S, T.plus_seconds(3000.0)) == sa.Propagator(sa.ForceModel.central(), 300.0).propagate(
        S, T.plus_seconds(3000.0))


def test_benchmark_script_runs():
    bench = Path(__file__).resolve().parents[1] / "bench" / "bench_python.py"
    r = subprocess.run([sys.executable, str(bench), "--n", "200", "--orbits", "2"], capture_output=True, text=True,
                       timeout=600)
    assert r.returncode == 0, r.stderr
    assert "frame_matrix" in r.stdout and "threads" in r.stdout
