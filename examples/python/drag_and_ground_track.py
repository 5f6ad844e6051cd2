"""Two pictures of satastro's orbits, drawn with matplotlib (Agg) to PNG files:

- drag_height.png: the height of a low orbit, day by day, as drag takes it down;
- ground_track.png: the ground track of the ISS over three hours from its
  two-line elements through SGP4 (the model the sets are made for), over the
  coastlines of data/coastlines.txt (GSHHG, crude; data/make_coastlines.sh
  writes it).

    python3 drag_and_ground_track.py [output directory]
"""

import sys
from pathlib import Path

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402
import numpy as np  # noqa: E402

import satastro as sa  # noqa: E402

COASTLINES = Path(__file__).resolve().parent / "data" / "coastlines.txt"
EARTH_RADIUS_KM = 6378.137
FLATTENING = 1 / 298.257

ISS = """ISS (ZARYA)
1 25544U 98067A   19343.69339541  .00001764  00000-0  38792-4 0  9991
2 25544  51.6439 211.2001 0007417  17.6667  85.6398 15.50103472202482
"""


def drag_height(out):
    """A 1 m^2, 200 kg satellite from 350 km: every force, drag included."""
    epoch = sa.Time.parse("2019-06-17T00:00:00")
    start = sa.from_elements(epoch, EARTH_RADIUS_KM + 350.0, 0.001, 51.6, 0.0, 0.0, 0.0)
    model = sa.ForceModel.all().with_drag(area_m2=1.0, mass_kg=200.0)
    minutes = np.arange(0, 15 * 1440, 10, dtype=np.longdouble)
    at = epoch.plus_seconds(minutes * 60)
    pos, _ = sa.Propagator(model, step_s=120).ephemeris(start, at, as_arrays=True)
    r = np.sqrt((pos ** 2).sum(axis=1))
    sin_lat = pos[:, 2] / r
    height = r - EARTH_RADIUS_KM * (1 - FLATTENING * sin_lat ** 2)  # above the ellipsoid, to first order in f
    days = (minutes / 1440).astype(float)
    daily = height.astype(float).reshape(15, -1).mean(axis=1)

    fig, ax = plt.subplots(figsize=(7, 4))
    ax.plot(days, height.astype(float), "-", lw=0.4, color="0.55", label="every 10 minutes")
    ax.plot(np.arange(15) + 0.5, daily, "o-", color="tab:red", label="mean of the day")
    legend = ax.legend(framealpha=0.95)
    for line in legend.get_lines():  # the thin line's swatch drawn thick enough to see
        line.set_linewidth(2.5)
    ax.set_xlabel("days from " + epoch.iso_utc(0))
    ax.set_ylabel("height, km")
    ax.set_title("Decay by drag (1 m², 200 kg)")
    ax.grid(True)
    fig.tight_layout()
    fig.savefig(out / "drag_height.png", dpi=100)
    plt.close(fig)


def coastlines():
    """The segments of the coastline file: (longitudes, latitudes) in degrees."""
    segments, lon, lat = [], [], []
    for line in COASTLINES.read_text().splitlines():
        if line.startswith("#"):
            continue
        if line.startswith(">"):
            if lon:
                segments.append((lon, lat))
            lon, lat = [], []
            continue
        x, y = line.split()
        lon.append(float(x))
        lat.append(float(y))
    if lon:
        segments.append((lon, lat))
    return segments


def ground_track(out):
    """The set's SGP4 positions (TEME) turned to the Earth, then geodetic."""
    (iss,) = sa.parse_tle(ISS)
    sgp4 = sa.Sgp4(iss)
    t = sgp4.epoch.plus_seconds(np.arange(0, 3 * 3600, 30, dtype=np.longdouble))
    teme, _, err = sgp4.propagate(t)
    if err.any():
        raise RuntimeError(sa.sgp4_error_message(int(err[err != 0][0])))
    terrestrial = np.einsum("nij,nj->ni", sa.frame_matrix("teme", "terrestrial", t), teme)
    point = sa.to_geodetic(terrestrial)
    lon = np.degrees(point.longitude_rad.astype(float))
    lat = np.degrees(point.latitude_rad.astype(float))
    lon_breaks = np.where(np.abs(np.diff(lon)) > 180)[0] + 1

    fig, ax = plt.subplots(figsize=(9, 4.8))
    for k, (coast_lon, coast_lat) in enumerate(coastlines()):
        ax.plot(coast_lon, coast_lat, "-", lw=0.6, color="0.45", label="coastlines (GSHHG)" if k == 0 else None)
    for k, (part_lon, part_lat) in enumerate(zip(np.split(lon, lon_breaks), np.split(lat, lon_breaks))):
        ax.plot(part_lon, part_lat, "-", lw=1.8, color="tab:blue", label="ground track" if k == 0 else None)
    ax.plot(lon[0], lat[0], "o", ms=9, color="tab:red", markeredgecolor="black",
            label="start " + t[0].iso_utc(0))
    ax.plot(lon[-1], lat[-1], "s", ms=8, color="tab:orange", markeredgecolor="black",
            label="end " + t[-1].iso_utc(0))
    ax.set_xlim(-180, 180)
    ax.set_ylim(-90, 90)
    ax.set_xlabel("longitude, deg")
    ax.set_ylabel("geodetic latitude, deg")
    ax.set_title(f"{iss.name}: ground track, 3 hours (SGP4)")
    ax.set_xticks(range(-180, 181, 60))
    ax.set_yticks(range(-90, 91, 30))
    ax.legend(loc="lower left", framealpha=0.95, fontsize=9)
    ax.grid(True, color="0.85")
    fig.tight_layout()
    fig.savefig(out / "ground_track.png", dpi=100)
    plt.close(fig)


if __name__ == "__main__":
    out = Path(sys.argv[1] if len(sys.argv) > 1 else ".")
    out.mkdir(parents=True, exist_ok=True)
    drag_height(out)
    ground_track(out)
    print("wrote", out / "drag_height.png", "and", out / "ground_track.png")
