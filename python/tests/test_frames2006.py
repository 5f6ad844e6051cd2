"""The IAU 2006/2000A frames against astropy (5.2, the same EOP C04 file,
auto-download off): SGP4 states in TEME carried to the GCRS and from there
to the ITRS agree with astropy's TEME -> GCRS and TEME -> ITRS to 1 mm; and
the frames' names, pickles of the pole offsets and the bad arguments."""

import pickle

import numpy as np
import pytest

import satastro as sa

C04 = "/usr/lib/python3/dist-packages/astropy/utils/iers/data/eopc04_IAU2000.62-now"
# Two sets of SGP4's verification file: a near-Earth orbit and a deep-space one.
SETS = [
    ("1 00005U 58002B   00179.78495062  .00000023  00000-0  28098-4 0  4753\n"
     "2 00005  34.2682 348.7242 1859667 331.7664  19.3264 10.82419157413667"),
    ("1 28057U 03049A   06177.78615833  .00000060  00000-0  35940-4 0  1836\n"
     "2 28057  98.4283 247.6961 0000884  88.1964 271.9322 14.35478080140550"),
]


@pytest.fixture(scope="module")
def c04():
    return sa.EopTable.from_file(C04)


def test_teme_to_gcrs_and_itrs_against_astropy(c04):
    coords = pytest.importorskip("astropy.coordinates")
    iers = pytest.importorskip("astropy.utils.iers")
    from astropy.time import Time as ATime
    import astropy.units as u
    iers.conf.auto_download = False
    worst_r = worst_v = 0.0
    with iers.earth_orientation_table.set(iers.IERS_B.open(C04)):
        for lines in SETS:
            model = sa.Sgp4(sa.parse_tle(lines)[0])
            for minutes in (0.0, 95.0, 1440.0 * 3 + 17.0):
                st = model.state(model.epoch.plus_seconds(minutes * 60.0))
                at = ATime(st.epoch.iso_utc(6).rstrip("Z"), scale="utc", precision=6)
                # astropy leaves the celestial pole offsets out: so do we here.
                g = sa.frame_state(st, "teme", "gcrs", eop=c04, pole_offsets=False)
                i = sa.frame_state(g, "gcrs", "itrs", eop=c04, pole_offsets=False)
                r = coords.CartesianRepresentation(*(st.position.astype(float) * u.km),
                                                   differentials=coords.CartesianDifferential(
                                                       *(st.velocity.astype(float) * u.km / u.s)))
                teme = coords.TEME(r, obstime=at)
                for ours, theirs in ((g, teme.transform_to(coords.GCRS(obstime=at))),
                                     (i, teme.transform_to(coords.ITRS(obstime=at)))):
                    dr = ours.position.astype(float) - theirs.cartesian.xyz.to_value(u.km)
                    dv = ours.velocity.astype(float) - theirs.velocity.d_xyz.to_value(u.km / u.s)
                    worst_r = max(worst_r, float(np.abs(dr).max()))
                    worst_v = max(worst_v, float(np.abs(dv).max()))
    print(f"TEME -> GCRS -> ITRS against astropy: {worst_r * 1e6:.3g} mm, {worst_v * 1e6:.3g} mm/s")
    assert worst_r < 1e-6, worst_r
    # astropy's velocities are finite differences of its rotation.
    assert worst_v < 1e-6, worst_v


def test_frames_and_offsets(c04):
    t = sa.Time.parse("2021-05-01T12:00:00")
    for name in ("gcrs", "cirs", "tirs", "itrs", "eme2000"):
        m = sa.frame_matrix("gcrs", name, t, c04)
        assert m.shape == (3, 3)
        np.testing.assert_allclose((m @ m.T).astype(float), np.eye(3), atol=1e-17)
    # The offsets move the CIRS by their size (0.1-0.3 mas), and only it.
    with_offsets = sa.frame_matrix("gcrs", "cirs", t, c04)
    without = sa.frame_matrix("gcrs", "cirs", t, c04, pole_offsets=False)
    v = c04.at(t)
    shift = float(np.abs(with_offsets - without).max()) / 4.8481368e-9
    assert 0.5 * max(abs(float(v.dx_mas)), abs(float(v.dy_mas))) < shift < 2.0 * np.hypot(float(v.dx_mas), float(v.dy_mas))
    assert (sa.frame_matrix("gcrs", "eme2000", t, c04) == sa.frame_matrix("gcrs", "eme2000", t, c04, pole_offsets=False)).all()
    # The pickle keeps dX, dY.
    back = pickle.loads(pickle.dumps(c04))
    assert back.at(t) == c04.at(t)


def test_bad_frames():
    t = sa.Time.parse("2021-05-01T12:00:00")
    with pytest.raises(ValueError, match="is not one of fixed, j2000, mean, true, terrestrial, earth, teme, itrf, "
                                         "gcrs, cirs, tirs, itrs, eme2000"):
        sa.frame_matrix("icrs", "gcrs", t)
    st = sa.State(t, np.array([7000, 0, 0], dtype=np.longdouble), np.zeros(3, dtype=np.longdouble))
    with pytest.raises(ValueError, match="ut1_minus_utc_s"):
        sa.frame_state(st, "gcrs", "itrs", ut1_minus_utc_s=float("nan"))
