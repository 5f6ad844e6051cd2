#!/usr/bin/python3
"""Orbit determination in Python, and what a user looks at first: the
residuals per station over time.

A low orbit of 500 km seen by three stations over two days (range 10 m,
range rate 1 cm/s, angles 0.01 deg), started 10 km and 10 m/s off; the
batch estimator; the normalized residuals at the estimate per kind and
station (edited ones marked x), for the guide's estimation page.

    PYTHONPATH=build/python python3 examples/od_residuals.py docs/guide/img/estimation_residuals.png
"""
import sys

import numpy as np

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402

import satastro  # noqa: E402
from satastro import od  # noqa: E402

L = np.longdouble
t0 = satastro.Time.parse("2026-03-20T00:00:00Z")
truth = satastro.from_elements(t0, 6378.1363 + 500.0, 0.001, 51.6, 40.0, 250.0, 10.0)
stations = [satastro.Station(48.2, 16.37, 0.2, name="VIE", mask=5),
            satastro.Station(-31.0, 116.0, 0.3, name="PER", mask=5),
            satastro.Station(35.0, -106.0, 1.6, name="ABQ", mask=5)]
propagator = satastro.Propagator(satastro.ForceModel.geopotential(), 60)
trajectory = propagator.ephemeris(truth, t0.plus_seconds(np.arange(0, 2 * 86400 + 1, 60, dtype=L)))
data = satastro.simulate(trajectory, stations, ["range", "range-rate", "azel"], noise_seed=1)

start = satastro.State(t0, truth.position + np.array([6, -8, 0], dtype=L), truth.velocity + np.array([0, 0, 0.01], dtype=L))
result = od.batch(data, start, propagator=propagator)
error_m = float(np.linalg.norm((result.estimate.position - truth.position).astype(float))) * 1000
print(f"{len(data)} observations, {result.iterations} iterations, converged {result.converged}, "
      f"weighted RMS {float(result.rms[-1]):.3f}, position error {error_m:.2f} m")

res = result.residuals
hours = np.array([float(data[i].epoch.seconds_since(t0)) / 3600 for i in res["measurement"]])
kind = np.array([data[i].type for i in res["measurement"]])
site = np.array([data[i].station.name for i in res["measurement"]])
panels = [("range", 0, "range"), ("range-rate", 0, "range rate"), ("azel", 0, "azimuth"), ("azel", 1, "elevation")]
fig, axes = plt.subplots(len(panels), 1, figsize=(8, 8), sharex=True)
for ax, (k, c, label) in zip(axes, panels):
    for s in sorted(set(site)):
        sel = (kind == k) & (res["component"] == c) & (site == s)
        ok = sel & res["accepted"]
        ax.plot(hours[ok], res["normalized"][ok].astype(float), ".", ms=3, label=s)
        ed = sel & ~res["accepted"]
        if ed.any():
            ax.plot(hours[ed], res["normalized"][ed].astype(float), "kx", ms=4)
    ax.set_ylabel(label + " / sigma")
    ax.axhline(3, color="grey", lw=0.5)
    ax.axhline(-3, color="grey", lw=0.5)
axes[0].legend(loc="upper right", ncol=3, fontsize=8)
axes[-1].set_xlabel("hours from the epoch")
fig.suptitle("Residuals at the estimate, per station (x: edited)")
fig.tight_layout()
fig.savefig(sys.argv[1] if len(sys.argv) > 1 else "residuals.png", dpi=90)
