"""The Moon by the full series against the low-accuracy one over a month:
the length of the difference of the two geocentric positions, drawn with
matplotlib (Agg) to moon_difference.png.

    python3 moon_series_difference.py [output directory]
"""

import sys
from pathlib import Path

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402
import numpy as np  # noqa: E402

import satastro as sa  # noqa: E402


def main(out):
    start = sa.Time.parse("2024-01-01T00:00:00")
    hours = np.arange(0, 31 * 24, dtype=np.longdouble)
    t = start.plus_seconds(hours * 3600)
    full = sa.moon(t)            # (n, 3) km, fixed system of J2000.0
    low = sa.moon(t, low=True)
    diff = np.sqrt(((full - low) ** 2).sum(axis=1))
    angle = np.degrees((diff / np.sqrt((full ** 2).sum(axis=1))).astype(float)) * 60

    fig, ax = plt.subplots(figsize=(8, 4))
    ax.plot((hours / 24).astype(float), diff.astype(float), "b-")
    ax.set_xlabel("days from " + start.iso_utc(0))
    ax.set_ylabel("|full - low|, km")
    ax.set_title(f"The Moon: full series against the low-accuracy one (at most {angle.max():.1f}′)")
    ax.grid(True)
    fig.tight_layout()
    fig.savefig(out / "moon_difference.png", dpi=100)
    plt.close(fig)
    print(f"largest difference {float(diff.max()):.1f} km, {angle.max():.2f} arcmin")


if __name__ == "__main__":
    out = Path(sys.argv[1] if len(sys.argv) > 1 else ".")
    out.mkdir(parents=True, exist_ok=True)
    main(out)
