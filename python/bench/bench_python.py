"""Timing of the Python layer against the same loops in C++.

    python3 bench_python.py [--cpp BUILD/python/satastro-pybench] [--n 100000]

Prints ns per moment for the Sun, the Moon and a frame matrix over n
moments (one call on an array Time, and one call per moment), the C++
loop's figures beside them, and the time of propagate_many over threads.
"""

import argparse
import os
import subprocess
import time

import numpy as np

import satastro as sa


def best(f, repeat=3):
    times = []
    for _ in range(repeat):
        a = time.perf_counter()
        f()
        times.append(time.perf_counter() - a)
    return min(times)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--cpp", help="the satastro-pybench program of the CMake build")
    ap.add_argument("--n", type=int, default=100000)
    ap.add_argument("--orbits", type=int, default=60)
    args = ap.parse_args()
    n = args.n

    cpp = {}
    if args.cpp:
        out = subprocess.run([args.cpp, str(n)], capture_output=True, text=True, check=True).stdout
        for line in out.splitlines():
            name, value, _ = line.split()
            cpp[name] = float(value)

    mjds = np.longdouble(60310) + np.arange(n, dtype=np.longdouble) / 1440
    make = best(lambda: sa.Time.from_mjd(mjds, "utc"), 1)
    t = sa.Time.from_mjd(mjds, "utc")
    singles = [t[k] for k in range(min(n, 10000))]
    cases = {
        "sun": (lambda: sa.sun(t), lambda x: sa.sun(x)),
        "sun_low": (lambda: sa.sun(t, low=True), lambda x: sa.sun(x, low=True)),
        "moon": (lambda: sa.moon(t), lambda x: sa.moon(x)),
        "moon_low": (lambda: sa.moon(t, low=True), lambda x: sa.moon(x, low=True)),
        "frame_matrix": (lambda: sa.frame_matrix("fixed", "true", t), lambda x: sa.frame_matrix("fixed", "true", x)),
    }
    print(f"{n} moments; Time.from_mjd of the array: {make / n * 1e9:.0f} ns per moment")
    print(f"{'':14} {'C++ loop':>10} {'array call':>11} {'per-moment call':>16}   (ns per moment)")
    for name, (whole, one) in cases.items():
        a = best(whole) / n * 1e9
        b = best(lambda: [one(x) for x in singles], 1) / len(singles) * 1e9
        c = f"{cpp[name]:10.0f}" if name in cpp else f"{'-':>10}"
        print(f"{name:14} {c} {a:11.0f} {b:16.0f}")

    epoch = sa.Time.parse("2024-03-01T00:00:00")
    to = epoch.plus_seconds(86400)
    states = [sa.from_elements(epoch, 6800 + 5.0 * k, 0.001 * (k % 10), 30 + k % 70, 7.0 * k % 360,
                               11.0 * k % 360, 13.0 * k % 360) for k in range(args.orbits)]
    pos = np.array([s.position for s in states])
    vel = np.array([s.velocity for s in states])
    model = sa.ForceModel.all().with_drag(2.0, 500.0)
    print(f"\npropagate_many: {args.orbits} orbits, all forces with drag, 1 day in steps of 120 s")
    base = None
    for threads in [1, 2, 4, 8, os.cpu_count()]:
        s = best(lambda: sa.propagate_many(model, epoch, pos, vel, to, 120, threads=threads), 1)
        base = base or s
        print(f"  threads {threads:3}: {s:7.2f} s   speed-up {base / s:5.2f}")


if __name__ == "__main__":
    main()
