#!/usr/bin/env python3
"""Paired, interleaved timing of two commands: each round runs both (the
first of the pair alternating from round to round), so that a change in the
machine's load falls on both alike. Prints each round's times and the ratio
B/A, then the median ratio and the load average.

    bench/paired.py --rounds 7 "satastro-examples" "build-b/satastro-examples"

Standard output of the commands goes to /dev/null (or --stdout FILE-less
commands can redirect it themselves through a shell: --shell).
"""
import argparse
import os
import statistics
import subprocess
import time


def run(cmd, shell):
    t0 = time.perf_counter()
    subprocess.run(cmd if shell else cmd.split(), shell=shell, check=True, stdout=subprocess.DEVNULL)
    return time.perf_counter() - t0


def main():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("a")
    p.add_argument("b")
    p.add_argument("--rounds", type=int, default=7)
    p.add_argument("--warmup", type=int, default=1)
    p.add_argument("--shell", action="store_true", help="run the commands through /bin/sh")
    args = p.parse_args()
    for _ in range(args.warmup):
        run(args.a, args.shell)
        run(args.b, args.shell)
    ratios, ta, tb = [], [], []
    for k in range(args.rounds):
        if k % 2 == 0:
            a = run(args.a, args.shell)
            b = run(args.b, args.shell)
        else:
            b = run(args.b, args.shell)
            a = run(args.a, args.shell)
        ta.append(a)
        tb.append(b)
        ratios.append(b / a)
        print(f"round {k + 1}: A {a:.3f} s  B {b:.3f} s  B/A {b / a:.3f}", flush=True)
    load = os.getloadavg()
    print(f"median: A {statistics.median(ta):.3f} s  B {statistics.median(tb):.3f} s  "
          f"B/A {statistics.median(ratios):.3f} (range {min(ratios):.3f} to {max(ratios):.3f}); "
          f"load average {load[0]:.1f} {load[1]:.1f} {load[2]:.1f}")


if __name__ == "__main__":
    main()
