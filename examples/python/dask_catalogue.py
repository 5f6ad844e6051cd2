"""A catalogue of orbits propagated on a Dask cluster, chunk by chunk, each
chunk on the threads of its worker; the results are the bits of the local
call.

    python3 dask_catalogue.py                       # a local cluster of 3 processes
    python3 dask_catalogue.py tcp://scheduler:8786  # a running cluster

Every worker needs the satastro package (the same build) importable.
"""

import sys

import numpy as np
from distributed import Client, LocalCluster

import satastro as sa


def bits(a):
    """The 10 significant bytes of each 80-bit value (the other 6 of 16 are padding)."""
    return b"".join(x.tobytes()[:10] for x in a.reshape(-1))


def catalogue(epoch, n):
    states = [sa.from_elements(epoch, 6800 + 5.0 * k, 0.001 * (k % 10), 30 + k % 70, 7.0 * k % 360,
                               11.0 * k % 360, 13.0 * k % 360) for k in range(n)]
    return np.array([s.position for s in states]), np.array([s.velocity for s in states])


def run(client, n=60, chunks=6):
    epoch = sa.Time.parse("2024-03-01T00:00:00")
    to = epoch.plus_seconds(86400)
    model = sa.ForceModel.all().with_drag(area_m2=2.0, mass_kg=500.0)
    pos, vel = catalogue(epoch, n)
    pieces = np.array_split(np.arange(n), chunks)
    # Model, moments and longdouble arrays are pickled to the workers bit for bit.
    futures = client.map(sa.propagate_many, [model] * chunks, [epoch] * chunks,
                         [pos[p] for p in pieces], [vel[p] for p in pieces], [to] * chunks, step_s=120)
    results = client.gather(futures)
    p = np.concatenate([r[0] for r in results])
    v = np.concatenate([r[1] for r in results])
    local_p, local_v = sa.propagate_many(model, epoch, pos, vel, to, step_s=120)
    same = bits(p) == bits(local_p) and bits(v) == bits(local_v)
    print(f"{n} orbits in {chunks} chunks: identical to the local call: {same}")
    return same


if __name__ == "__main__":
    if len(sys.argv) > 1:
        with Client(sys.argv[1]) as client:
            ok = run(client)
    else:
        with LocalCluster(n_workers=3, processes=True, threads_per_worker=1, dashboard_address=":0") as cluster, \
                Client(cluster) as client:
            ok = run(client)
    sys.exit(0 if ok else 1)
