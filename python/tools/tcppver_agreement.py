#!/usr/bin/env python3
"""The library's SGP4 against the verification file's expected states
(SGP4-VER.TLE and tcppver.out as python3-sgp4 ships them): the largest
difference over every printed line, as the largest component and as the
length of the difference vector, in km and km/s.

    PYTHONPATH=build/python python3 python/tools/tcppver_agreement.py
"""
import os

import numpy as np
import sgp4

import satastro as sa

L = np.longdouble
DATA = os.path.dirname(sgp4.__file__)


def fixed_checksum(line):
    """The line with its checksum formed afresh (three sets of the file carry a wrong one)."""
    body = line[:68]
    return body + str(sum(int(c) if c.isdigit() else (1 if c == "-" else 0) for c in body) % 10)


def main():
    lines = open(os.path.join(DATA, "SGP4-VER.TLE")).read().splitlines()
    sets = {}
    for a, b in zip(lines, lines[1:]):
        if a.startswith("1 ") and b.startswith("2 "):
            e = sa.parse_tle(fixed_checksum(a) + "\n" + fixed_checksum(b) + "\n")[0]
            sets[e.satellite_number] = e
    worst = {"r component": (0.0, None), "r length": (0.0, None), "v component": (0.0, None), "v length": (0.0, None)}
    n, sat = 0, None
    for line in open(os.path.join(DATA, "tcppver.out")):
        f = line.split()
        if len(f) == 2 and f[1] == "xx":
            sat = sa.Sgp4(sets[int(f[0])])
            continue
        if len(f) < 7:
            continue
        r, v, err = sat.propagate_minutes(np.array([L(f[0])], dtype=L))
        if err[0] != 0:
            continue
        n += 1
        dr = r[0] - np.array(f[1:4], dtype=L)
        dv = v[0] - np.array(f[4:7], dtype=L)
        at = (sat.elements.satellite_number, f[0])
        for key, d in (("r", dr), ("v", dv)):
            for form, x in (("component", float(np.abs(d).max())), ("length", float(np.sqrt((d * d).sum())))):
                if x > worst[f"{key} {form}"][0]:
                    worst[f"{key} {form}"] = (x, at)
    print(f"{n} lines of tcppver.out (mode 'i', WGS-72)")
    for key, (x, at) in worst.items():
        unit = "km" if key[0] == "r" else "km/s"
        print(f"  largest {key}: {x:.2g} {unit} (set {at[0]} at {at[1]} min)")


if __name__ == "__main__":
    main()
