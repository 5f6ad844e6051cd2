"""A catalogue through SGP4: satastro against python3-sgp4, on one grid.

    python3 bench_sgp4.py [--sets 1000] [--moments 1440] [--threads N]

The same sets (half near Earth, half deep space, epochs around 2024 April
10) at the same moments (one a minute from 2024 April 10 0 h): python3-sgp4's
SatrecArray.sgp4 (the pure-Python one where the package is not accelerated),
and satastro.sgp4_catalogue on one thread and on N (the best of three runs
each; the peer once). Prints the seconds, the
evaluations per second and the ratios, and the largest position difference.
"""

import argparse
import os
import time

import numpy as np

import satastro as sa
from sgp4.api import SatrecArray, Satrec, WGS72, accelerated


def checksum(line):
    return str(sum(int(c) if c.isdigit() else c == "-" for c in line[:68]) % 10)


def catalogue(n, seed=1):
    rng = np.random.default_rng(seed)
    out = []
    for k in range(n):
        if k % 2 == 0:
            mm, ecc = rng.uniform(11.0, 16.4), rng.uniform(0.0, 0.1)
        elif k % 6 == 1:
            mm, ecc = rng.uniform(1.98, 2.04), rng.uniform(0.5, 0.72)
        elif k % 6 == 3:
            mm, ecc = rng.uniform(0.98, 1.02), rng.uniform(0.0, 0.01)
        else:
            mm, ecc = rng.uniform(0.9, 6.3), rng.uniform(0.0, 0.7)
        bstar = f" {int(rng.integers(10000, 99999)):05d}-{int(rng.integers(4, 6))}"
        l1 = f"1 {k + 1:05d}U 24001A   24{100.0 + rng.uniform(0, 1):012.8f}  .00000100  00000-0 {bstar} 0  999"
        l2 = (f"2 {k + 1:05d} {rng.uniform(0, 180):8.4f} {rng.uniform(0, 360):8.4f} {int(ecc * 1e7):07d} "
              f"{rng.uniform(0, 360):8.4f} {rng.uniform(0, 360):8.4f} {mm:11.8f}{1:5d}")
        out.append((l1 + checksum(l1), l2 + checksum(l2)))
    return out


def best(f, repeat=3):
    """The shortest of a few runs of f, and its result."""
    out = None
    times = []
    for _ in range(repeat):
        a = time.perf_counter()
        out = f()
        times.append(time.perf_counter() - a)
    return min(times), out


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--sets", type=int, default=1000)
    ap.add_argument("--moments", type=int, default=1440)
    ap.add_argument("--threads", type=int, default=os.cpu_count())
    args = ap.parse_args()

    lines = catalogue(args.sets)
    ours = [sa.Sgp4(sa.parse_tle(a + "\n" + b)[0]) for a, b in lines]
    peers = SatrecArray([Satrec.twoline2rv(a, b, WGS72) for a, b in lines])
    minutes = np.arange(args.moments, dtype=np.longdouble)
    start = sa.Time.parse("2024-04-10T00:00:00Z")
    t = sa.Time.from_mjd(start.mjd("utc") + minutes / 1440, "utc")
    jd = np.full(args.moments, 2460410.5)
    fr = np.arange(args.moments) / 1440.0
    n = args.sets * args.moments

    a = time.perf_counter()
    e, r, v = peers.sgp4(jd, fr)
    t_peer = time.perf_counter() - a
    t_one, (R1, V1, E1) = best(lambda: sa.sgp4_catalogue(ours, t, threads=1))
    t_n, _ = best(lambda: sa.sgp4_catalogue(ours, t, threads=args.threads))

    ok = (E1 == 0) & (e == 0)
    print(f"{args.sets} sets x {args.moments} moments = {n} evaluations")
    print(f"python3-sgp4 SatrecArray ({'accelerated' if accelerated else 'pure Python'}): "
          f"{t_peer:.2f} s, {n / t_peer:.3g} evals/s")
    print(f"satastro.sgp4_catalogue, 1 thread: {t_one:.3f} s, {n / t_one:.3g} evals/s, "
          f"{t_peer / t_one:.0f} times python3-sgp4")
    print(f"satastro.sgp4_catalogue, {args.threads} threads: {t_n:.3f} s, {n / t_n:.3g} evals/s, "
          f"{t_peer / t_n:.0f} times python3-sgp4, {t_one / t_n:.2f} times one thread")
    print(f"codes equal: {bool((E1 == e).all())}; largest position difference "
          f"{np.abs(R1[ok].astype(float) - r[ok]).max():.2e} km")


if __name__ == "__main__":
    main()
