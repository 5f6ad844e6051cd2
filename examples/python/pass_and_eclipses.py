"""Two pictures of a satellite's day, drawn with matplotlib (Agg) to PNG files:

- pass_sky_track.png: the sky track of the highest visible pass of an ISS-like set
  over Paris (azimuth clockwise from north, elevation from the horizon at the
  rim to the zenith at the centre), sunlit and in shadow;
- eclipse_intervals.png: the intervals of one day in the Earth's penumbra and
  umbra, from the umbra and penumbra detectors.

    python3 pass_and_eclipses.py [output directory]
"""

import sys
from pathlib import Path

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402
import numpy as np  # noqa: E402

import satastro as sa  # noqa: E402

ISS = """ISS (ZARYA)
1 25544U 98067A   24061.25000000  .00016717  00000-0  30000-3 0  9998
2 25544  51.6400 120.0000 0004000  80.0000 280.0000 15.49000000    02
"""
DEG = np.pi / 180


def sky_track(out, sgp4, station, start):
    """The highest pass of the day (a visible one first): its look angles."""
    found = sa.passes(sgp4, station, start, start.plus_seconds(86400.0))
    best = max(found, key=lambda p: (p.is_visible, p.culmination.elevation_rad))
    span = float(best.duration_s)
    at = best.rise.time.plus_seconds(np.linspace(0, span, 200).astype(np.longdouble))
    teme = sgp4.propagate(at)
    # TEME to the fixed system, moment by moment, then the look angles.
    states = []
    for k in range(len(at)):
        m = sa.frame_matrix("teme", "fixed", at[k])
        states.append(sa.State(at[k], sa.apply(m, teme[0][k]), sa.apply(m, teme[1][k])))
    looks = [sa.look_angles(station, s) for s in states]
    az = np.array([float(l.azimuth_rad) for l in looks])
    el = np.array([float(l.elevation_rad) for l in looks]) / DEG
    lit = np.array([sa.illuminated_fraction(s) > 0 for s in states])

    fig = plt.figure(figsize=(6, 6))
    ax = fig.add_subplot(projection="polar")
    ax.set_theta_zero_location("N")
    ax.set_theta_direction(-1)
    ax.set_rlim(90, 0)
    ax.set_rticks([80, 60, 40, 20, 0])
    ax.set_rlabel_position(202.5)  # the elevations' labels to the south-southwest
    ax.plot(az[lit], el[lit], ".", color="orange", label="sunlit")
    ax.plot(az[~lit], el[~lit], ".", color="navy", label="in the Earth's shadow")
    for p, name in ((best.rise, "rise"), (best.culmination, "culmination"), (best.set, "set")):
        point = (float(p.azimuth_rad), float(p.elevation_rad) / DEG)
        ax.plot([point[0]], [point[1]], "k^")
        # Each label 10 deg from its point along its azimuth, centred: inwards
        # from the rise and the set, which lie on the rim, where a label
        # starting at the point would run off the plot or under the marker;
        # outwards from a high culmination.
        label_el = point[1] + 10.0 if point[1] < 45.0 else point[1] - 10.0
        ax.annotate(name, point, xytext=(point[0], label_el), textcoords="data",
                    ha="center", va="center", fontsize="small",
                    bbox=dict(boxstyle="round,pad=0.15", fc="white", ec="none", alpha=0.8))
    ax.set_title(f"ISS-like pass over Paris, {best.rise.time.iso_utc(0)}\n"
                 f"highest {float(best.culmination.elevation_rad) / DEG:.1f} deg, "
                 f"{'visible' if best.is_visible else 'not visible'} by eye")
    ax.legend(loc="lower right", fontsize="small")
    fig.savefig(out / "pass_sky_track.png", dpi=100)
    plt.close(fig)
    return best


def eclipse_intervals(out, sgp4, start):
    """One day's penumbra and umbra intervals, from the detectors' events."""
    end = start.plus_seconds(86400.0)
    events, _ = sa.find_events(sgp4, start, end, [sa.penumbra_detector(), sa.umbra_detector()])
    hours = lambda t: float(t.seconds_since(start)) / 3600  # noqa: E731

    def intervals(detector):
        spans, entry = [], None
        for e in events:
            if e.detector != detector:
                continue
            if not e.increasing:
                entry = hours(e.time)
            elif entry is not None:
                spans.append((entry, hours(e.time) - entry))
                entry = None
            else:  # in the shadow at the start
                spans.append((0.0, hours(e.time)))
        if entry is not None:
            spans.append((entry, 24.0 - entry))
        return spans

    fig, ax = plt.subplots(figsize=(9, 2.5))
    ax.broken_barh(intervals(0), (10, 8), color="lightsteelblue", label="penumbra")
    ax.broken_barh(intervals(1), (0, 8), color="navy", label="umbra")
    ax.set_xlim(0, 24)
    ax.set_ylim(-2, 20)
    ax.set_yticks([4, 14])
    ax.set_yticklabels(["umbra", "penumbra"])
    ax.set_xlabel(f"hours from {start.iso_utc(0)}")
    ax.set_title("A day of eclipses of an ISS-like orbit (conical shadow, SGP4)")
    fig.tight_layout()
    fig.savefig(out / "eclipse_intervals.png", dpi=100)
    plt.close(fig)
    return len(events)


def main():
    out = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(".")
    out.mkdir(parents=True, exist_ok=True)
    sgp4 = sa.Sgp4(sa.parse_tle(ISS)[0])
    start = sgp4.epoch
    paris = sa.Station(48.8566, 2.3522, 0.035, name="Paris")
    best = sky_track(out, sgp4, paris, start)
    n = eclipse_intervals(out, sgp4, start)
    print(f"highest pass {best}; {n} shadow boundaries in a day")


if __name__ == "__main__":
    main()
