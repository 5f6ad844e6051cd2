"""The worked example of the guide's conjunction page: screen a catalogue,
take its closest approach, compute its probability of collision, write its
conjunction data message, and plot the range against time about the TCAs
of the closest pairs.

    python3 screen_catalogue.py OUTDIR [CATALOGUE.tle]

Writes OUTDIR/closest.cdm and OUTDIR/closest_pairs.png. The catalogue
defaults to the small synthetic one of the command line's tests.
"""

import os
import sys

import matplotlib
import numpy as np

import satastro as sa

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT = os.path.join(HERE, "..", "..", "tests", "cli", "data", "screening.tle")


def main(outdir, path=DEFAULT):
    with open(path) as f:
        sets = sa.read_catalogue(f.read()).sets
    start = sa.Time.parse("2024-04-09T00:00:00")
    # Every pair over six hours, 60 km, with 100 m, 300 m, 50 m (R, T, N) at
    # each set's epoch carried to the TCA through SGP4.
    r = sa.conjunctions(sets, 6 * 3600, 60, start, sigmas_m=[100, 300, 50], hbr_m=20)
    print(f"{len(sets)} objects: {len(r.approaches)} approaches below 60 km;", r.stats)
    a = r.approaches
    k = int(np.argmin(a["miss_km"]))
    c = a[k]
    print(f"closest: {c['number1']} and {c['number2']} at {c['tca'].iso_utc(3)}, {float(c['miss_km']):.3f} km, "
          f"{float(c['vrel_kms']):.3f} km/s")
    # Its probability from the states and covariances at the TCA, as pc() takes them.
    pc = sa.pc(primary=(c["r1"], c["v1"], c["cov1"]), secondary=(c["r2"], c["v2"], c["cov2"]), hbr_m=20)
    print(f"probability of collision {float(pc.pc):.3e} ({pc.method}); flags {pc.flags}")
    # Its message.
    objects = []
    for name, number, rr, vv, cov in (("OBJECT1", c["primary"], c["r1"], c["v1"], c["cov1"]),
                                      ("OBJECT2", c["secondary"], c["r2"], c["v2"], c["cov2"])):
        o = sa.CdmObject(str(number), f"OBJECT {number}", rr, vv, cov)
        o.object, o.covariance_method = name, "DEFAULT"
        objects.append(o)
    cdm = sa.make_cdm(c["tca"], objects[0], objects[1], "EXAMPLE", "EXAMPLE-1", pc=pc)
    with open(os.path.join(outdir, "closest.cdm"), "w") as f:
        f.write(cdm.kvn())
    # The range about the TCA of the four closest pairs (each at its closest).
    by_number = {s.satellite_number: sa.Sgp4(s) for s in sets}
    fig, ax = plt.subplots(figsize=(7, 4))
    dt = np.linspace(-40, 40, 401).astype(np.longdouble)
    closest, seen = [], set()
    for j in np.argsort(a["miss_km"].astype(float)):
        pair = (int(a["number1"][j]), int(a["number2"][j]))
        if pair not in seen and len(closest) < 4:
            seen.add(pair)
            closest.append(j)
    for j in closest:
        p = a[j]
        times = p["tca"].plus_seconds(dt)
        r1 = by_number[int(p["number1"])].propagate(times)[0].astype(float)
        r2 = by_number[int(p["number2"])].propagate(times)[0].astype(float)
        ax.plot(dt.astype(float), np.linalg.norm(r2 - r1, axis=1),
                label=f"{p['number1']}-{p['number2']}, {float(p['miss_km']):.2f} km at {p['tca'].iso_utc(0)[11:19]}")
    ax.axhline(60, color="grey", lw=0.8, ls="--")
    ax.set_xlabel("time from TCA (s)")
    ax.set_ylabel("range (km)")
    ax.set_ylim(0, 100)
    ax.set_title("The four closest approaches of the screening")
    ax.legend(fontsize=8)
    fig.tight_layout()
    fig.savefig(os.path.join(outdir, "closest_pairs.png"), dpi=110)
    return 0


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    sys.exit(main(*sys.argv[1:3]))
