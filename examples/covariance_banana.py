#!/usr/bin/python3
"""The Monte Carlo cloud of a day of LEO against the linear covariance's
3-sigma ellipse, in the radial / in-track plane, for the guide's page on
covariance.

    satastro_covariance_mc 2000 cloud.csv      (bench/covariance_monte_carlo.cpp)
    covariance_banana.py cloud.csv docs/guide/img/covariance_banana.png
"""
import csv
import math
import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402


def ellipse(rr, rt, tt, k=3.0, n=200):
    """The k-sigma ellipse of the 2x2 covariance [[rr, rt], [rt, tt]] as (t, r) points."""
    tr = rr + tt
    det = rr * tt - rt * rt
    l1 = tr / 2 + math.sqrt(max(tr * tr / 4 - det, 0.0))
    l2 = tr / 2 - math.sqrt(max(tr * tr / 4 - det, 0.0))
    ang = 0.5 * math.atan2(2 * rt, rr - tt)  # of the major axis from R
    pts = []
    for i in range(n + 1):
        a = 2 * math.pi * i / n
        x, y = k * math.sqrt(l1) * math.cos(a), k * math.sqrt(max(l2, 0.0)) * math.sin(a)
        r = x * math.cos(ang) - y * math.sin(ang)
        t = x * math.sin(ang) + y * math.cos(ang)
        pts.append((t, r))
    return pts


def main():
    rows = list(csv.DictReader(open(sys.argv[1])))
    classes = [c for c in ("small", "large") if any(r["class"] == c for r in rows)]
    fig, axes = plt.subplots(1, len(classes), figsize=(6 * len(classes), 4.5))
    if len(classes) == 1:
        axes = [axes]
    titles = {"small": "10 m / 1 cm/s at the start", "large": "1 km / 1 m/s at the start"}
    for ax, c in zip(axes, classes):
        pts = [r for r in rows if r["class"] == c]
        ax.scatter([float(r["t_km"]) for r in pts], [float(r["r_km"]) for r in pts], s=2, alpha=0.4,
                   label="Monte Carlo, %d samples" % len(pts))
        e = ellipse(float(pts[0]["lin_rr"]), float(pts[0]["lin_rt"]), float(pts[0]["lin_tt"]))
        ax.plot([p[0] for p in e], [p[1] for p in e], "r-", label="linear covariance, 3 sigma")
        ax.set_xlabel("in-track T, km")
        ax.set_ylabel("radial R, km")
        ax.set_title("LEO 500 km, every force, one day: " + titles[c], fontsize=9)
        ax.legend(fontsize=8, loc="lower center")
    fig.tight_layout()
    fig.savefig(sys.argv[2], dpi=110)


if __name__ == "__main__":
    main()
