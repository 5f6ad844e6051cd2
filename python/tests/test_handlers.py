"""A Propagator's threads and handlers from Python: the helper threads keep
every state's bits (and pickle with the settings), the refused numbers of
threads, the step handler's stop, its view valid only during the call, the
handler's exceptions passing through as themselves, and the interval
handler."""

import pickle

import numpy as np
import pytest

import satastro as sa
from conftest import bits

L = np.longdouble
T = sa.Time.parse("2026-03-20T00:00:00Z")
LEO = sa.from_elements(T, 6878.0, 0.001, 51.6, 30.0, 40.0, 10.0)
ALL = sa.ForceModel.all().with_drag(4, 500).with_radiation_pressure(1.3, 4, 500)
DAY = T.plus_seconds(86400.0)
HOURS = sa.Time.stack([T.plus_seconds(3600.0 * k) for k in range(1, 25)])


def state_bits(s):
    return bits(s.position) + bits(s.velocity)


def test_threads_keep_the_bits_and_pickle():
    one = sa.Propagator(ALL, 300)
    three = sa.Propagator(ALL, 300, threads=3)
    assert one.threads == 1 and three.threads == 3
    assert state_bits(three.propagate(LEO, DAY)) == state_bits(one.propagate(LEO, DAY))
    assert three.steps_taken == one.steps_taken > 280
    want = one.ephemeris(LEO, HOURS, as_arrays=True)
    got = three.ephemeris(LEO, HOURS, as_arrays=True)
    assert bits(got[0]) + bits(got[1]) == bits(want[0]) + bits(want[1])
    # The setter, with a numpy integer; the pickle keeps the settings.
    three.threads = np.int64(2)
    assert three.threads == 2
    back = pickle.loads(pickle.dumps(sa.Propagator(ALL, 300, error_bound=0.5, step_limit=1000, threads=np.uint8(2))))
    assert (back.threads, back.step_s, back.error_bound, back.step_limit) == (2, L(300), L(0.5), 1000)
    assert repr(back.model) == repr(ALL)
    assert state_bits(back.propagate(LEO, DAY)) == state_bits(one.propagate(LEO, DAY))
    adaptive = pickle.loads(pickle.dumps(sa.Propagator(ALL, tolerance=1e-7, threads=2)))
    assert adaptive.adaptive and adaptive.tolerance == L(1e-7) and adaptive.threads == 2


BAD_THREADS = [
    (0, ValueError, r"threads = 0 is not a positive integer"),
    (-3, ValueError, r"threads = -3 is not a positive integer"),
    (np.int64(0), ValueError, r"threads = (np\.int64\()?0\)? is not a positive integer"),
    (True, TypeError, r"threads = True is a bool, not a number of threads"),
    (np.True_, TypeError, r"threads = (np\.)?True_? is a bool"),
    (2.0, TypeError, r"threads = 2\.0 is not an integer"),
    (np.float64(2), TypeError, r"threads = (np\.float64\()?2\.0\)? is not an integer"),
    ("2", TypeError, r"threads = '2' is not an integer"),
    (None, TypeError, r"threads = None is not an integer"),
]


@pytest.mark.parametrize("value,kind,message", BAD_THREADS, ids=[repr(c[0]) for c in BAD_THREADS])
def test_threads_refused(value, kind, message):
    with pytest.raises(kind, match=r"Propagator: " + message):
        sa.Propagator(ALL, 300, threads=value)
    p = sa.Propagator(ALL, 300, threads=2)
    with pytest.raises(kind, match=message):
        p.threads = value
    assert p.threads == 2


def test_step_handler_stops_after_n_steps():
    p = sa.Propagator(ALL, 300)
    free = p.propagate(LEO, T.plus_seconds(3600.0))
    seen = []

    def handler(view):
        seen.append((view.start(), view.end(), view.duration_s(), view.state_at(view.duration_s())))
        return len(seen) < 3

    p.set_step_handler(handler)
    got = p.propagate(LEO, T.plus_seconds(3600.0))
    assert len(seen) == 3 and p.stopped
    assert np.allclose([float(e.seconds_since(T)) for _, e, _, _ in seen], [300, 600, 900], rtol=0, atol=1e-6)
    assert all(abs(float(d) - 300) < 1e-6 and e.seconds_since(s) == d for s, e, d, _ in seen)
    # The state there: the view's dense output, the propagate of that moment.
    assert got.epoch == seen[-1][1]
    assert state_bits(got) == state_bits(seen[-1][3]) == state_bits(sa.Propagator(ALL, 300).propagate(LEO, seen[-1][1]))
    # A handler that goes on reads the trajectory without changing it.
    p.set_step_handler(lambda view: None)
    assert state_bits(p.propagate(LEO, T.plus_seconds(3600.0))) == state_bits(free) and not p.stopped
    p.set_step_handler(None)
    assert state_bits(p.propagate(LEO, T.plus_seconds(3600.0))) == state_bits(free)


@pytest.mark.parametrize("result,goes_on", [
    (False, False), (0, False), ([], False), (np.False_, False),
    (None, True), (True, True), (1, True), ("yes", True), (np.True_, True),
])
def test_handler_results_by_their_truth(result, goes_on):
    p = sa.Propagator(sa.ForceModel.central(), 300)
    calls = []
    p.set_step_handler(lambda view: calls.append(view) or result)
    p.propagate(LEO, T.plus_seconds(1700.0))
    assert len(calls) == (6 if goes_on else 1) and p.stopped == (not goes_on)


class Boom(Exception):
    pass


class BadTruth:
    def __bool__(self):
        raise Boom("no truth")


def test_handler_exceptions_pass_through_as_themselves():
    raised = Boom("from the handler")

    def handler(view):
        if float(view.end().seconds_since(T)) >= 900.0:
            raise raised
        return True

    for threads in (1, 2):
        p = sa.Propagator(ALL, 300, threads=threads)
        p.set_step_handler(handler)
        with pytest.raises(Boom) as info:
            p.propagate(LEO, DAY)
        assert info.value is raised
        p.set_step_handler(lambda view: BadTruth())
        with pytest.raises(Boom, match="no truth"):
            p.propagate(LEO, DAY)
        p.set_interval_handler(600, lambda state: 1 / 0)
        p.set_step_handler(None)
        with pytest.raises(ZeroDivisionError):
            p.ephemeris(LEO, HOURS)
        # The propagator is whole after each: the same bits as a new one.
        p.set_interval_handler(600, None)
        assert state_bits(p.propagate(LEO, DAY)) == state_bits(sa.Propagator(ALL, 300).propagate(LEO, DAY))


def test_a_view_kept_after_its_call_is_refused():
    kept = []
    p = sa.Propagator(sa.ForceModel.central(), 300)
    p.set_step_handler(lambda view: kept.append(view))
    p.propagate(LEO, T.plus_seconds(600.0))
    assert len(kept) == 2 and not kept[0].valid and repr(kept[0]) == "StepView(expired)"
    for use in (lambda v: v.start(), lambda v: v.end(), lambda v: v.duration_s(), lambda v: v.state_at(0)):
        with pytest.raises(ValueError, match=r"StepView: used after its step handler returned"):
            use(kept[0])
    # During the call: valid, and a bad offset refused.
    inside = []

    def handler(view):
        inside.append((view.valid, repr(view)))
        with pytest.raises(ValueError, match="offset_s = nan"):
            view.state_at(float("nan"))
        return True

    p.set_step_handler(handler)
    p.propagate(LEO, T.plus_seconds(300.0))
    assert inside == [(True, "StepView('2026-03-20T00:00:00.000Z', '2026-03-20T00:05:00.000Z')")]


def offsets(states):
    return [float(s.epoch.seconds_since(T)) for s in states]


def test_interval_handler():
    p = sa.Propagator(ALL, 300)
    seen = []
    p.set_interval_handler(600, lambda s: seen.append(s) or len(seen) < 4)
    got = p.propagate(LEO, T.plus_seconds(7200.0))
    assert np.allclose(offsets(seen), [0, 600, 1200, 1800], rtol=0, atol=1e-6) and p.stopped
    assert state_bits(got) == state_bits(seen[-1]) == state_bits(sa.Propagator(ALL, 300).propagate(LEO, seen[-1].epoch))
    seen.clear()
    p.set_interval_handler(np.longdouble(1500), lambda s: seen.append(s))
    p.propagate(LEO, T.plus_seconds(3600.0))
    assert np.allclose(offsets(seen), [0, 1500, 3000], rtol=0, atol=1e-6) and not p.stopped
    for every, kind, message in ((0, ValueError, r"every_s = 0 is not a finite number > 0"),
                                 (float("inf"), ValueError, r"every_s = inf is not a finite number > 0"),
                                 ("60", TypeError, r"set_interval_handler: every_s: expected a real number")):
        with pytest.raises(kind, match=message):
            p.set_interval_handler(every, lambda s: True)


def test_a_handler_cannot_reenter_its_propagator():
    p = sa.Propagator(sa.ForceModel.central(), 300)
    for reentry in (lambda view: p.propagate(LEO, T.plus_seconds(600.0)), lambda view: p.set_step_handler(None),
                    lambda view: setattr(p, "threads", 2)):
        p.set_step_handler(reentry)
        with pytest.raises(ValueError, match=r"in use by another thread \(or by a handler of its own call\)"):
            p.propagate(LEO, T.plus_seconds(1800.0))
    p.set_step_handler(None)
    assert p.threads == 1 and p.propagate(LEO, T.plus_seconds(600.0)).epoch == T.plus_seconds(600.0)
