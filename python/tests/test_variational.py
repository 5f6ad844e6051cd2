"""The state transition matrix from Python: Propagator(..., stm=True) keeps
the states' bits, and .stm holds one (6, 6) longdouble matrix per moment of
the last call, the identity at the start, whose columns match central
differences of the propagator."""

import numpy as np

import satastro as sa

L = np.longdouble
T = sa.Time.parse("2026-03-20T00:00:00Z")
LEO = sa.from_elements(T, 7000.0, 0.001, 51.6, 0.0, 0.0, 0.0)


def test_stm_per_moment_and_the_same_states():
    model = sa.ForceModel.geopotential()
    at = sa.Time.parse(["2026-03-20T00:00:00Z", "2026-03-20T03:00:00Z"])
    plain = sa.Propagator(model, step_s=60)
    with_stm = sa.Propagator(model, step_s=60, stm=True)
    assert plain.stm is None
    a = plain.ephemeris(LEO, at)
    b = with_stm.ephemeris(LEO, at)
    for x, y in zip(a, b):
        assert np.array_equal(x.position, y.position) and np.array_equal(x.velocity, y.velocity)
    phi = with_stm.stm
    assert phi.shape == (2, 6, 6) and phi.dtype == L
    assert np.array_equal(phi[0], np.eye(6, dtype=L))
    # The column of the start's vx against a central difference.
    d = L(1e-6)
    plus = sa.State(T, LEO.position, LEO.velocity + np.array([d, 0, 0], dtype=L))
    minus = sa.State(T, LEO.position, LEO.velocity - np.array([d, 0, 0], dtype=L))
    t1 = at[1]
    sp, sm = plain.propagate(plus, t1), plain.propagate(minus, t1)
    fd = np.concatenate([(sp.position - sm.position), (sp.velocity - sm.velocity)]) / (2 * d)
    assert np.max(np.abs(fd - phi[1][:, 3])) < 1e-6 * np.max(np.abs(phi[1][:, 3]))
