"""Edges of the bindings: empty and mistyped arrays, integer types of numpy,
str moments, the index of a bad element, Ctrl-C in a long batch, and
numbers written the same whatever the C locale."""

import os
import shutil
import subprocess
import sys
import tempfile
import textwrap
import time

import numpy as np
import pytest

import satastro as sa

L = np.longdouble
T = sa.Time.parse("2026-12-25T00:00:00")
S = sa.from_elements(T, 7000.0, 0.001, 51.6, 10.0, 20.0, 30.0)
E = np.zeros((0, 3), dtype=L)

BAD = [
    ("bool in a position", lambda: sa.State(T, [True, 0, 0], S.velocity), TypeError,
     r"State: position: expected real numbers, got a bool at index 0"),
    ("numpy bool in a position", lambda: sa.State(T, [7000.0, np.bool_(False), 0.0], S.velocity), TypeError,
     r"got a bool at index 1"),
    ("bool in a row of positions", lambda: sa.ra_dec([[7000.0, 0.0, 0.0], [1.0, True, 0.0]]), TypeError,
     r"ra_dec: v: expected real numbers, got a bool"),
    ("bytes to parse", lambda: sa.Time.parse(b"2026-12-25"), TypeError,
     r"Time\.parse: text: expected a str \(or a list of str\), got bytes \(decode it first"),
    ("bytes in a list to parse", lambda: sa.Time.parse(["2026-12-25", b"2026-12-26"]), TypeError,
     r"Time\.parse: text\[1\]: expected a str, got bytes"),
    ("an int to parse", lambda: sa.Time.parse(20261225), TypeError, r"Time\.parse: text: expected a str"),
    ("a bad text in a list", lambda: sa.Time.parse(["2026-12-25", "Christmas"]), ValueError,
     r'"Christmas" is not a UTC moment.*\(text\[1\]\)'),
    ("a bad str moment", lambda: sa.sun("Christmas"), ValueError, r'Time::parse: "Christmas" is not a UTC moment'),
    ("NaN in an MJD array", lambda: sa.Time.from_mjd(np.array([58000, np.nan], dtype=L)), ValueError,
     r"mjd = nan is not a finite number \(mjd\[1\]\)"),
    ("NaN in the seconds", lambda: T.plus_seconds(np.array([1.0, 2.0, np.nan], dtype=L)), ValueError,
     r"seconds = nan is not a finite number \(seconds\[2\]\)"),
    ("NaN in a row of vectors", lambda: sa.ra_dec(np.array([[1, 0, 0], [0, 1, 0], [0, np.nan, 1]], dtype=L)),
     ValueError, r"ra_dec: y = nan is not a finite number.*\(v\[2\]\)"),
    ("NaN in the distances", lambda: sa.from_ra_dec(np.zeros(2, dtype=L), np.zeros(2, dtype=L),
                                                   np.array([1, np.nan], dtype=L)), ValueError, r"\[1\]\)"),
    ("no MJD", lambda: sa.Time.from_mjd(np.zeros(0, dtype=L)), ValueError, r"Time\.from_mjd: mjd: an empty array holds no moment"),
    ("no seconds", lambda: T.plus_seconds(np.zeros(0, dtype=L)), ValueError, r"an empty array holds no moment"),
    ("no texts", lambda: sa.Time.parse([]), ValueError, r"Time\.parse: text: an empty list holds no moment"),
    ("19 decimals", lambda: T.iso_utc(19), ValueError, r"Time::iso_utc: decimals = 19 is not in 0 to 18"),
    ("19 decimals of TT", lambda: T.iso("tt", 19), ValueError, r"Time::iso: decimals = 19 is not in 0 to 18"),
    ("bool threads", lambda: sa.propagate_many(sa.ForceModel.central(), T, P1, V1, T, threads=True), ValueError,
     r"threads = True is not a positive integer"),
    ("real threads", lambda: sa.propagate_many(sa.ForceModel.central(), T, P1, V1, T, threads=2.0), ValueError,
     r"threads = 2\.0 is not a positive integer"),
    ("zero numpy threads", lambda: sa.propagate_many(sa.ForceModel.central(), T, P1, V1, T, threads=np.int64(0)),
     ValueError, r"threads = (np\.int64\()?0\)? is not a positive integer"),
]
P1 = np.array([S.position], dtype=L)
V1 = np.array([S.velocity], dtype=L)


@pytest.mark.parametrize("call,exc,message", [c[1:] for c in BAD], ids=[c[0] for c in BAD])
def test_bad_input(call, exc, message):
    with pytest.raises(exc, match=message):
        call()


def test_empty_arrays_give_empty_results():
    p, v = sa.propagate_many(sa.ForceModel.central(), T, E, E, T)
    assert p.shape == (0, 3) and v.shape == (0, 3) and p.dtype == L
    r = sa.ra_dec(E)
    assert r.ra_rad.shape == (0,)
    assert sa.from_ra_dec(np.zeros(0, dtype=L), np.zeros(0, dtype=L), np.zeros(0, dtype=L)).shape == (0, 3)


@pytest.mark.parametrize("threads", [np.int64(2), np.int32(1), np.uint8(3), 2, 10**12])
def test_any_integer_type_of_threads(threads):
    one = sa.Propagator(sa.ForceModel.central(), 60).propagate(S, T.plus_seconds(600.0))
    p, v = sa.propagate_many(sa.ForceModel.central(), T, P1, V1, T.plus_seconds(600.0), 60, threads=threads)
    assert np.array_equal(p[0], one.position) and np.array_equal(v[0], one.velocity)


def test_a_str_moment_is_taken_where_a_time_is_expected():
    text = "2026-12-25T06:00:00"
    t = sa.Time.parse(text)
    assert sa.Time(text) == t
    assert np.array_equal(sa.sun(text), sa.sun(t))
    assert sa.gmst(text) == sa.gmst(t)
    assert np.array_equal(sa.frame_matrix("fixed", "true", text), sa.frame_matrix("fixed", "true", t))
    assert sa.State(text, S.position, S.velocity).epoch == t


# A batch of hours (a year of one-second steps) stopped by SIGINT: the
# KeyboardInterrupt comes within a second, and the module works on after it.
CHILD = textwrap.dedent("""
    import sys, time
    import numpy as np
    import satastro as sa
    L = np.longdouble
    t = sa.Time.parse("2026-12-25")
    s = sa.from_elements(t, 7000.0, 0.001, 51.6, 10.0, 20.0, 30.0)
    p = np.array([s.position] * 16, dtype=L)
    v = np.array([s.velocity] * 16, dtype=L)
    try:
        print("running", flush=True)
        sa.propagate_many(sa.ForceModel.geopotential(), t, p, v, t.plus_seconds(8.64e6), 1, threads=4)
        print("finished")
    except KeyboardInterrupt:
        print("interrupted", time.monotonic(), flush=True)
    q, w = sa.propagate_many(sa.ForceModel.central(), t, p[:2], v[:2], t.plus_seconds(600.0), 60, threads=2)
    print("after", q.shape, flush=True)
""")


def test_ctrl_c_stops_propagate_many_within_a_second():
    proc = subprocess.Popen([sys.executable, "-c", CHILD], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                            text=True, env=os.environ.copy())
    try:
        assert proc.stdout.readline().strip() == "running"
        time.sleep(0.5)  # well inside the batch
        sent = time.monotonic()
        proc.send_signal(2)
        out, err = proc.communicate(timeout=30)
    finally:
        if proc.poll() is None:
            proc.kill()
            proc.communicate()
    lines = out.split("\n")
    assert lines[0].startswith("interrupted"), (out, err)
    delay = float(lines[0].split()[1]) - sent
    print(f"KeyboardInterrupt {delay:.3f} s after SIGINT")
    assert delay < 1.0, delay
    assert lines[1] == "after (2, 3)", (out, err)
    assert proc.returncode == 0, err


# Numbers in messages and reprs with a decimal comma locale in force (made
# with localedef when the system has the sources of de_DE).
LOCALE_CHILD = textwrap.dedent("""
    import locale
    import numpy as np
    import satastro as sa
    locale.setlocale(locale.LC_NUMERIC, "de_DE.UTF-8")
    assert locale.str(0.5) == "0,5"
    t = sa.Time.parse("2026-12-25T00:00:00.25")
    print(t.iso_utc(3))
    print(repr(sa.State(t, [7000.5, 0, 0], [0, 7.5, 0])))
    print(repr(sa.ForceModel.all().with_drag(2.5, 400)))
    for call in (lambda: sa.Propagator(sa.ForceModel.central(), -0.5),
                 lambda: sa.Time.from_utc(2026, 1, 1, 0, 0, 60.5)):
        try:
            call()
        except ValueError as e:
            print(e)
""")


def test_numbers_ignore_the_c_locale():
    if shutil.which("localedef") is None:
        pytest.skip("no localedef")
    with tempfile.TemporaryDirectory() as d:
        made = subprocess.run(["localedef", "-i", "de_DE", "-f", "UTF-8", os.path.join(d, "de_DE.UTF-8")],
                              capture_output=True)
        if made.returncode not in (0, 1) or not os.path.isdir(os.path.join(d, "de_DE.UTF-8")):
            pytest.skip("the de_DE locale cannot be made here")
        env = dict(os.environ, LOCPATH=d)
        run = subprocess.run([sys.executable, "-c", LOCALE_CHILD], capture_output=True, text=True, env=env, timeout=60)
    assert run.returncode == 0, run.stderr
    assert run.stdout.split("\n")[:5] == [
        "2026-12-25T00:00:00.250Z",
        "State(2026-12-25T00:00:00.250000Z, position=[7000.500000, 0.000000, 0.000000], "
        "velocity=[0.000000, 7.500000, 0.000000])",
        "ForceModel.all().with_drag(2.5, 400)",
        "Propagator: step_s = -0.5 is not a finite number > 0",
        "Time::from_utc: second = 60.5 is not in 0 to 60: this minute holds no leap second",
    ], run.stdout
