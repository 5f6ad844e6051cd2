"""Conjunction screening from Python: the structured result and its counts,
the probability against pc(), errors named, and the Dask form's result the
local one's bits on a cluster of worker processes, a killed worker's piece
run again."""

import logging
import os

import numpy as np
import pytest

import satastro as sa

HERE = os.path.dirname(os.path.abspath(__file__))
CATALOGUE = os.path.join(HERE, "..", "..", "tests", "cli", "data", "screening.tle")
START = sa.Time.parse("2024-04-09T00:00:00")


@pytest.fixture(scope="module")
def sets():
    with open(CATALOGUE) as f:
        return sa.read_catalogue(f.read()).sets


def bits(a):
    return b"".join(np.asarray(x, dtype=np.longdouble).tobytes()[:10] for x in np.ravel(a))


def same(a, b):
    assert len(a) == len(b)
    for field in ("number1", "number2", "primary", "index1", "index2"):
        assert (a[field] == b[field]).all(), field
    for field in ("tca_s", "miss_km", "vrel_kms", "miss_rtn_km", "r1", "v2"):
        assert bits(a[field]) == bits(b[field]), field


def test_result_and_counts(sets):
    r = sa.conjunctions(sets, 21600, 60, START)
    a = r.approaches
    assert a.dtype == sa.CONJUNCTION_DTYPE and len(a) > 10
    assert (a["number1"] < a["number2"]).all()
    assert (np.diff(a["tca_s"]) >= 0).all()
    assert (a["miss_km"] < 60).all()
    assert np.allclose(np.linalg.norm(a["miss_rtn_km"].astype(float), axis=1), a["miss_km"].astype(float))
    assert np.isnan(a["pc"].astype(float)).all()
    assert abs(a["tca"][0].seconds_since(START) - a["tca_s"][0]) < 1e-9
    s = r.stats
    assert s["pairs"] == len(sets) * (len(sets) - 1) // 2 and s["approaches"] == len(a)
    assert s["pairs"] >= s["apogee_perigee"] and s["grid"] >= s["time_filter"] >= s["refined"]
    assert r.failures == [] and r.start.seconds_since(START) == 0
    # The double lane's samples and one thread: the same approaches, bit for bit.
    same(a, sa.conjunctions(sets, 21600, 60, START, precision="double", threads=1).approaches)
    # Primaries: their approaches alone.
    p = sa.conjunctions(sets, 21600, 60, START, primaries=[int(a["primary"][0])]).approaches
    assert len(p) >= 1 and (p["primary"] == a["primary"][0]).all()


def test_probability_as_pc_gives_it(sets):
    a = sa.conjunctions(sets, 21600, 60, START, sigmas_m=[100, 300, 50], object_sigmas_m={10028: [10, 30, 5]},
                        hbr_m=15).approaches
    k = int(np.argmin(a["miss_km"]))
    assert 0 <= a["pc"][k] <= 1
    r = sa.pc(primary=(a["r1"][k], a["v1"][k], a["cov1"][k]), secondary=(a["r2"][k], a["v2"][k], a["cov2"][k]),
              hbr_m=15)
    assert bits(r.pc) == bits(a["pc"][k])


@pytest.mark.parametrize("kwargs, error, text", [
    ({"threshold_km": -1}, ValueError, "threshold_km"),
    ({"span_s": 0}, ValueError, "span_s"),
    ({"step_s": 0.1}, ValueError, "step_s"),
    ({"primaries": [1]}, ValueError, "object 1 is not among"),
    ({"sigmas_m": [1, 2]}, TypeError, "sigmas_m"),
    ({"windows": (5, 1)}, ValueError, "windows"),
])
def test_errors_named(sets, kwargs, error, text):
    args = {"span_s": 3600, "threshold_km": 5}
    args.update(kwargs)
    span, km = args.pop("span_s"), args.pop("threshold_km")
    with pytest.raises(error, match=text):
        sa.conjunctions(sets, span, km, START, **args)
    with pytest.raises(TypeError, match="sets"):
        sa.conjunctions([1, 2], 3600, 5, START)


def test_dask_equals_local_with_a_killed_worker(sets, tmp_path):
    distributed = pytest.importorskip("distributed")
    import satastro.dask as sd
    local = sa.conjunctions(sets, 43200, 60, START)
    marker = str(tmp_path / "killed")

    def dying(*args, **kwargs):
        # The first piece to run kills its worker's process: the scheduler
        # runs it again on another.
        import os as _os
        import satastro as _sa
        if not _os.path.exists(marker):
            open(marker, "w").close()
            _os._exit(1)
        return _sa.conjunctions(*args, **kwargs)

    with distributed.LocalCluster(n_workers=3, processes=True, threads_per_worker=1, dashboard_address=":0",
                                  silence_logs=logging.CRITICAL) as cluster, distributed.Client(cluster) as client:
        r = sd.conjunctions(client, sets, 43200, 60, START, time_blocks=5, pair_blocks=2, _piece=dying, threads=1)
        assert os.path.exists(marker)
        same(local.approaches, r.approaches)
        # Without a start, the local call's (the latest epoch).
        d = sd.conjunctions(client, sets, 7200, 30, time_blocks=3)
        same(sa.conjunctions(sets, 7200, 30).approaches, d.approaches)
    assert r.stats["approaches"] == local.stats["approaches"]
    assert r.stats["pairs"] == local.stats["pairs"]
    assert r.stats["windows"] == local.stats["windows"]
