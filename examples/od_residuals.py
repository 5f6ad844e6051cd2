# The residuals of a batch estimation per station over time, from the CSV
# that bench/od_monte_carlo.cpp writes (satastro_od_mc --residuals FILE):
#   python3 examples/od_residuals.py residuals.csv residuals.png
import csv, sys
import matplotlib
matplotlib.use("Agg")
import matplotlib.pyplot as plt
rows = list(csv.DictReader(open(sys.argv[1])))
kinds = [("range", "0", "range"), ("range-rate", "0", "range rate"), ("azel", "0", "azimuth"), ("azel", "1", "elevation")]
fig, axes = plt.subplots(len(kinds), 1, figsize=(8, 8), sharex=True)
for ax, (kind, comp, label) in zip(axes, kinds):
    for st in sorted({r["station"] for r in rows}):
        sel = [r for r in rows if r["station"] == st and r["kind"] == kind and r["component"] == comp]
        ok = [r for r in sel if r["accepted"] == "1"]
        ed = [r for r in sel if r["accepted"] == "0"]
        ax.plot([float(r["hours"]) for r in ok], [float(r["normalized"]) for r in ok], ".", ms=3, label=st)
        if ed:
            ax.plot([float(r["hours"]) for r in ed], [float(r["normalized"]) for r in ed], "kx", ms=4)
    ax.set_ylabel(label + " / sigma")
    ax.axhline(3, color="grey", lw=0.5); ax.axhline(-3, color="grey", lw=0.5)
axes[0].legend(loc="upper right", ncol=3, fontsize=8)
axes[-1].set_xlabel("hours from the epoch")
fig.suptitle("Residuals at the estimate, per station (x: edited)")
fig.tight_layout()
fig.savefig(sys.argv[2], dpi=90)
