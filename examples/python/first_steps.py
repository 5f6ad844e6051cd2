"""First steps with the Python package: 80-bit moments, the Sun and the
Moon for arrays of moments, an orbit and its ephemeris, many orbits at once,
and the errors bad input gets. Prints what it computes.

    python3 first_steps.py
"""

import numpy as np

import satastro as sa

# [time]
t = sa.Time.parse("2019-06-17T02:45:00")
print("TT, MJD:", t.mjd("tt"), "longdouble:", isinstance(t.mjd("tt"), np.longdouble))
print("TT - UTC, s:", t.tt_minus_utc())
print("Sun, km (J2000.0):", np.array2string(sa.sun(t), precision=3))
# [time]

# [arrays]
# One Time holds many moments; each function maps over them and returns
# an array with one more axis.
mjds = np.longdouble(60310) + np.arange(1000, dtype=np.longdouble) / 24
times = sa.Time.from_mjd(mjds, "utc")
print("moments:", len(times), "Moon:", sa.moon(times, low=True).shape,
      "matrices:", sa.frame_matrix("fixed", "terrestrial", times, ut1_minus_utc_s=0.1).shape)
# [arrays]

# [orbit]
epoch = sa.Time.parse("2026-03-20T12:00:00")
start = sa.from_elements(epoch, 6878.0, 0.001, 51.6, 10.0, 20.0, 30.0)
model = sa.ForceModel.all().with_drag(area_m2=2.0, mass_kg=500.0)
p = sa.Propagator(model, step_s=120)
end = p.propagate(start, epoch.plus_seconds(86400))
print("after a day:", end.epoch.iso_utc(0), np.array2string(end.position, precision=3), "km")
at = epoch.plus_seconds(np.arange(0, 3601, 1200, dtype=np.longdouble))
pos, vel = sa.Propagator(model, step_s=120).ephemeris(start, at, as_arrays=True)
print("ephemeris:", pos.shape, pos.dtype)
# [orbit]

# [many]
# Many orbits of one epoch on every core (the GIL released), the bits of
# each orbit's own run.
a = np.linspace(6878, 7378, 6, dtype=np.longdouble)
states = [sa.from_elements(epoch, ak, 0.001, 51.6, 0.0, 0.0, 0.0) for ak in a]
positions = np.array([s.position for s in states])
velocities = np.array([s.velocity for s in states])
out_pos, out_vel = sa.propagate_many(model, epoch, positions, velocities, epoch.plus_seconds(3600), step_s=120)
print("propagate_many:", out_pos.shape, out_pos.dtype)
# [many]

# [errors]
# A float64 array has lost its digits already: refused.
try:
    sa.State(t, np.array([7000.0, 0.0, 0.0]), np.array([0.0, 7.5, 0.0], dtype=np.longdouble))
except TypeError as e:
    print("TypeError:", e)
# Values the library refuses: ValueError with the C++ layer's message.
try:
    sa.from_elements(epoch, 7000.0, 1.0, 51.6, 0.0, 0.0, 0.0)
except ValueError as e:
    print("ValueError:", e)
# [errors]
