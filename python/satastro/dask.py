"""A screening split across a Dask cluster: blocks of time steps by blocks
of pairs, each piece a satastro.conjunctions call on a worker's threads,
merged into exactly the local result (the same approaches, the same bits,
the same order).

Every worker needs the satastro package (the same build) importable.
"""

import numpy as _np

import satastro as _sa


def conjunctions(client, sets, span_s, threshold_km, start=None, *, time_blocks=None, pair_blocks=1, retries=3,
                 _piece=None, **options):
    """satastro.conjunctions(sets, span_s, threshold_km, start, **options) on
    the cluster of client: a ScreeningResult.

    The span's time steps are cut into time_blocks blocks (default three per
    worker) and the pairs, by their smaller index, into pair_blocks blocks;
    each piece is a task (retried up to retries times when its worker dies).
    _piece stands in for satastro.conjunctions on the workers (the tests'
    hook). The approaches are the local call's, bit for bit and in its order; the
    counts are the sums of the pieces' (pairs and apogee_perigee over the
    pieces of pairs of the first block of time; apogee_perigee from that
    block's samples only, so it may exceed the local count).
    """
    sets = list(sets)
    step_s = options.get("step_s", 45)
    if start is None:
        # The local call's default (the latest epoch), fixed here for every piece.
        start = _sa.conjunctions(sets, 1, 1, step_s=step_s, windows=(0, 0), pairs=(0, 0),
                                 orbits=options.get("orbits")).start
    n_windows = _sa.screening_windows(span_s, step_s)
    if time_blocks is None:
        time_blocks = 3 * max(1, len(client.scheduler_info()["workers"]))
    time_blocks = max(1, min(int(time_blocks), n_windows))
    pair_blocks = max(1, min(int(pair_blocks), max(1, len(sets))))
    n = len(sets) + len(options.get("orbits") or [])
    cuts_t = [n_windows * k // time_blocks for k in range(time_blocks + 1)]
    cuts_p = [n * k // pair_blocks for k in range(pair_blocks + 1)]
    pieces = [((cuts_t[a], cuts_t[a + 1]), (cuts_p[b], cuts_p[b + 1]))
              for a in range(time_blocks) for b in range(pair_blocks)]
    sets_future = client.scatter(sets, broadcast=True)
    futures = [client.submit(_piece or _sa.conjunctions, sets_future, span_s, threshold_km, start, windows=w, pairs=p,
                             retries=retries, pure=False, **options) for w, p in pieces]
    parts = client.gather(futures)
    approaches = _np.concatenate([r.approaches for r in parts]) if parts else \
        _np.zeros(0, dtype=_sa.CONJUNCTION_DTYPE)
    order = _np.lexsort((approaches["index2"], approaches["index1"], approaches["tca_s"]))
    approaches = approaches[order]
    stats = {}
    for (w, _), r in zip(pieces, parts):
        for key, value in r.stats.items():
            if key == "step_s":
                stats[key] = value
            elif key in ("pairs", "apogee_perigee", "objects", "failed"):
                if w[0] == 0:
                    stats[key] = stats.get(key, 0) + value if key in ("pairs", "apogee_perigee") else value
            elif key == "windows":
                if _ == pieces[0][1]:
                    stats[key] = stats.get(key, 0) + value
            else:
                stats[key] = stats.get(key, 0) + value
    failures = {}
    for r in parts:  # pieces in time order: the first report of an object is its earliest
        for f in r.failures:
            failures.setdefault(f[0], f)
    stats["failed"] = len(failures)
    stats["approaches"] = len(approaches)
    return _sa.ScreeningResult(approaches, stats, [failures[k] for k in sorted(failures)], start)
