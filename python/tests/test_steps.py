"""Fixed and adaptive steps and the forces' parameters from Python: the
refusals with their messages, the defaults equal to today's bits, and the
adaptive steps against fixed 10 s steps."""

import pickle

import numpy as np
import pytest

import satastro as sa

L = np.longdouble
T = sa.Time.parse("2026-03-20T00:00:00Z")
LEO = sa.from_elements(T, 7000.0, 0.001, 51.6, 0.0, 0.0, 0.0)
UNDER = sa.State(T, np.array([6000, 0, 0], dtype=L), np.array([0, 7.5, 0], dtype=L))
T600 = T.plus_seconds(600)
ALL = sa.ForceModel.all()

REFUSED = [
    ("step 1e9", lambda: sa.Propagator(sa.ForceModel.central(), step_s=1e9).propagate(LEO, T600), ValueError,
     r"step 1 of 1 \(from 2026-03-20T00:00:00.000Z, step_s = 1000000000 s\) has an error estimate of .*, above the "
     r"bound 1: the step is too long for the orbit; take a shorter step or adaptive steps \(tolerance=\.\.\.\)"),
    ("step 1e-6", lambda: sa.Propagator(sa.ForceModel.central(), step_s=1e-6).propagate(LEO, T600), ValueError,
     r"would take 600000000 steps to reach 2026-03-20T00:10:00.000Z, more than the limit of 10000000 steps"),
    ("step 1e9, many", lambda: sa.propagate_many(sa.ForceModel.central(), T, LEO.position.reshape(1, 3),
                                                LEO.velocity.reshape(1, 3), T600, step_s=1e9), ValueError,
     r"propagate_many: orbit 0: step 1 of 1 .* has an error estimate"),
    ("a lower bound", lambda: sa.Propagator(sa.ForceModel.central(), step_s=900, error_bound=1e-6).propagate(
        LEO, T.plus_seconds(6000)), ValueError, r"above the bound 9.99999.*e-07"),
    ("a lower step limit", lambda: sa.Propagator(sa.ForceModel.central(), step_s=60, step_limit=5).propagate(LEO, T600),
     ValueError, r"step_s = 60 s would take 10 steps"),
    ("step_limit not an int", lambda: sa.Propagator(sa.ForceModel.central(), step_limit=5.5), TypeError,
     r"step_limit: expected an int"),
    ("step and tolerance", lambda: sa.Propagator(sa.ForceModel.central(), step_s=60, tolerance=1e-6), ValueError,
     r"give one of step_s \(fixed steps\) and tolerance \(adaptive steps\)"),
    ("tolerance 0", lambda: sa.Propagator(sa.ForceModel.central(), tolerance=0.0), ValueError,
     r"tolerance.relative = 0 is not a finite number in \[1e-18, 1\)"),
    ("start underground, span 0", lambda: sa.Propagator(sa.ForceModel.central()).propagate(UNDER, T), sa.ReentryError,
     r"the orbit enters the Earth at 2026-03-20T00:00:00.000Z \(height -378.1363 km\)"),
    ("drag 1e30 on 1e-30 kg", lambda: ALL.with_drag(1e30, 1e-30), ValueError,
     r"cd area_m2 / mass_kg = 1.99999.*e\+60 m\^2/kg is above 1000 m\^2/kg"),
    ("cd 11", lambda: ALL.with_drag(1, 100, 11), ValueError, r"cd = 11 is not a drag coefficient in \[0, 10\]"),
    ("negative B*", lambda: ALL.with_bstar(-1e-4), ValueError, r"bstar = -0.0001 1/ER is not a finite number >= 0"),
    ("unknown atmosphere", lambda: ALL.with_atmosphere("msis"), ValueError,
     r"density = 'msis' is not 'exponential' or 'harris-priester'"),
    ("exponent 7", lambda: ALL.with_atmosphere("harris-priester", exponent=7), ValueError, r"exponent = 7 is not 0"),
    ("shadow on a central model", lambda: sa.ForceModel.central().with_shadow(), ValueError,
     r"the model has no radiation pressure"),
]


@pytest.mark.parametrize("name,call,kind,message", REFUSED, ids=[c[0] for c in REFUSED])
def test_refused(name, call, kind, message):
    with pytest.raises(kind, match=message):
        call()


def same(a, b):
    # The long double values (their padding bytes are not part of them).
    return np.array_equal(a.position, b.position) and np.array_equal(a.velocity, b.velocity)


def test_defaults_keep_the_bits_and_options_pickle():
    base = ALL.with_drag(4, 500).with_radiation_pressure(1.3, 4, 500)
    to = T.plus_seconds(3000)
    want = sa.Propagator(base, step_s=120).propagate(LEO, to)
    for model in (ALL.with_drag(4, 500, 2).with_radiation_pressure(1.3, 4, 500),
                 base.with_atmosphere("exponential", False), base.with_shadow(False)):
        assert same(sa.Propagator(model, step_s=120).propagate(LEO, to), want)
    full = base.with_drag(4, 500, 2.2).with_atmosphere("harris-priester", True, 6).with_shadow()
    back = pickle.loads(pickle.dumps(full))
    assert repr(back) == repr(full)
    assert back.atmosphere == "harris-priester" and back.rotating_atmosphere and back.shadow
    a = sa.Propagator(full, step_s=120).propagate(LEO, to)
    assert same(sa.Propagator(back, step_s=120).propagate(LEO, to), a)
    assert not same(a, want)


def test_adaptive_steps_against_fixed_ten_seconds():
    molniya = sa.from_elements(T, 26554.0, 0.72, 63.4, 40.0, 250.0, 10.0)
    model = ALL.with_drag(4, 500).with_radiation_pressure(1.3, 4, 500)
    to = T.plus_seconds(6 * 3600)
    fixed = sa.Propagator(model, step_s=10)
    adaptive = sa.Propagator(model, tolerance=1e-5)
    assert adaptive.adaptive and not fixed.adaptive and adaptive.tolerance == L(1e-5)
    want, got = fixed.propagate(molniya, to), adaptive.propagate(molniya, to)
    assert np.linalg.norm((got.position - want.position).astype(float)) < 1e-3  # km
    assert adaptive.evaluations * 10 < fixed.evaluations
    assert 0 < fixed.largest_error_estimate < 1e-6


def test_fixed_steps_report_their_error_in_metres_and_refuse_past_the_bound():
    """A fixed-step run states its estimated position error at the end in
    metres (its steps against half steps); LEO at 1800 s over 7 days, some
    110 km off, raises ValueError by default, runs with the bound raised,
    and a run within the bound keeps the bits of one with the check off."""
    t0 = sa.Time.parse("2026-03-20T00:00:00Z")
    leo = sa.from_elements(t0, 6878.1363, 0.001, 51.6, 40, 250, 10)
    week = t0.plus_seconds(7 * 86400)
    with pytest.raises(ValueError, match=r"estimated position error at 2026-03-27T00:00:00.000Z is \d+ m, "
                                         r"above max_error_m = 1000 m"):
        sa.Propagator(sa.ForceModel.geopotential(), 1800).propagate(leo, week)
    p = sa.Propagator(sa.ForceModel.geopotential(), 1800, max_error_m=1e6)
    p.propagate(leo, week)
    assert 5e4 < p.error_estimate_m < 5e5
    day = t0.plus_seconds(86400)
    q = sa.Propagator(sa.ForceModel.geopotential(), 120)
    r = sa.Propagator(sa.ForceModel.geopotential(), 120, max_error_m=np.inf)
    assert q.propagate(leo, day) == r.propagate(leo, day)
    assert 0 <= q.error_estimate_m < 1 and np.isnan(r.error_estimate_m)
    assert pickle.loads(pickle.dumps(p)).max_error_m == 1e6
    a = sa.Propagator(sa.ForceModel.central(), tolerance=1e-9)
    a.propagate(leo, day)
    assert a.error_estimate_m == 0
    with pytest.raises(ValueError, match="max_error_m bounds the estimated error of fixed steps"):
        sa.Propagator(sa.ForceModel.central(), tolerance=1e-9, max_error_m=10)
    with pytest.raises(ValueError, match="metres = -1 is not a number > 0"):
        sa.Propagator(sa.ForceModel.central(), 60, max_error_m=-1)
