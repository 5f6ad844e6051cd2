"""Many orbits at once: on threads (the GIL released) and on a Dask cluster,
each orbit the bits of its own single run."""

import logging
import threading
import time

import numpy as np
import pytest

import satastro as sa
from conftest import bits

L = np.longdouble
EPOCH = sa.Time.parse("2019-06-17T02:45:00")


def catalogue(n):
    """n orbits of varied size, shape and plane at EPOCH, as (n, 3) arrays."""
    states = [sa.from_elements(EPOCH, L(6800) + L(37.5) * k, L(k % 7) / 100, L(5 + 13 * k % 170),
                               L(17 * k % 360), L(29 * k % 360), L(k) / 3) for k in range(n)]
    return np.array([s.position for s in states]), np.array([s.velocity for s in states])


MODEL = sa.ForceModel.all().with_drag(2.0, 500.0)
TO = EPOCH.plus_seconds(L(6 * 3600) + L("0.125"))
STEP = 120.0


@pytest.fixture(scope="module")
def orbits():
    pos, vel = catalogue(12)
    single = []
    p = sa.Propagator(MODEL, STEP)
    for k in range(len(pos)):
        s = p.propagate(sa.State(EPOCH, pos[k], vel[k]), TO)
        single.append(np.concatenate([s.position, s.velocity]))
    return pos, vel, np.array(single)


@pytest.mark.parametrize("threads", [None, 1, 3, 16])
def test_threads_equal_single_runs(orbits, threads):
    pos, vel, single = orbits
    p, v = sa.propagate_many(MODEL, EPOCH, pos, vel, TO, STEP, threads=threads)
    assert p.dtype == L and p.shape == pos.shape and v.shape == vel.shape
    assert bits(np.concatenate([p, v], axis=1)) == bits(single)


def test_many_equals_cpp(ref, orbits):
    pos, vel, _ = orbits
    p, v = sa.propagate_many(MODEL, EPOCH, pos[:4], vel[:4], TO, STEP, threads=2)
    pv = np.concatenate([pos[:4], vel[:4]], axis=1)
    expected = ref("many", "A", "d", L(2.0), L(500.0), "-", L(STEP), 2, EPOCH.mjd("utc"), 4, pv, TO.mjd("utc"))
    assert bits(np.concatenate([p, v], axis=1)) == expected


def test_releases_the_gil(orbits):
    """A Python thread runs while propagate_many computes."""
    pos, vel, _ = orbits
    ticks = []
    done = threading.Event()

    def count():
        while not done.is_set():
            ticks.append(time.perf_counter())
            time.sleep(0.001)

    counter = threading.Thread(target=count)
    counter.start()
    try:
        start = time.perf_counter()
        sa.propagate_many(MODEL, EPOCH, pos, vel, EPOCH.plus_seconds(86400.0), STEP, threads=2)
        end = time.perf_counter()
    finally:
        done.set()
        counter.join()
    during = [t for t in ticks if start < t < end]
    assert end - start > 0.05, "too short a run to tell"
    assert len(during) > 10


def test_propagators_on_python_threads(orbits):
    """Propagators of their own on Python threads give the single runs' bits."""
    pos, vel, single = orbits
    out = [None] * len(pos)

    def run(k):
        p = sa.Propagator(MODEL, STEP)
        s = p.propagate(sa.State(EPOCH, pos[k], vel[k]), TO)
        out[k] = np.concatenate([s.position, s.velocity])

    workers = [threading.Thread(target=run, args=(k,)) for k in range(len(pos))]
    for w in workers:
        w.start()
    for w in workers:
        w.join()
    assert bits(np.array(out)) == bits(single)


def test_one_propagator_refuses_a_second_thread(orbits):
    pos, vel, _ = orbits
    p = sa.Propagator(MODEL, 30.0)
    errors = []

    def run():
        try:
            p.propagate(sa.State(EPOCH, pos[0], vel[0]), EPOCH.plus_seconds(3 * 86400.0))
        except ValueError as e:
            errors.append(str(e))

    workers = [threading.Thread(target=run) for _ in range(2)]
    for w in workers:
        w.start()
    for w in workers:
        w.join()
    # Either the runs did not overlap, or the second was refused by name.
    assert all("in use by another thread" in e for e in errors)


def test_dask_cluster_equals_local(orbits):
    """client.map over chunks of a catalogue on three worker processes."""
    distributed = pytest.importorskip("distributed")
    pos, vel, single = orbits
    chunks = np.array_split(np.arange(len(pos)), 3)
    with distributed.LocalCluster(n_workers=3, processes=True, threads_per_worker=1, dashboard_address=":0",
                                  silence_logs=logging.ERROR) as cluster, distributed.Client(cluster) as client:
        futures = client.map(sa.propagate_many, [MODEL] * len(chunks), [EPOCH] * len(chunks),
                             [pos[c] for c in chunks], [vel[c] for c in chunks], [TO] * len(chunks),
                             step_s=STEP, threads=1)
        distributed.wait(futures, timeout=300)  # bounded: a hung worker fails the test
        results = client.gather(futures, errors="raise")
        # The workers are other processes: they unpickled the model, the
        # moments and the arrays.
        pids = client.run(lambda: __import__("os").getpid())
        assert len(set(pids.values())) == 3
    p = np.concatenate([r[0] for r in results])
    v = np.concatenate([r[1] for r in results])
    assert p.dtype == L
    assert bits(np.concatenate([p, v], axis=1)) == bits(single)
