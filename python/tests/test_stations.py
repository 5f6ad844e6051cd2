"""Stations and Earth orientation from Python: the EOP table against
astropy's IERS-B interpolation of the same file, look angles over arrays of
moments (the same bits as one State at a time), geodetic conversions of
arrays against ERFA, and the errors of bad arguments."""

import pickle

import numpy as np
import pytest

import satastro as sa

C04 = "/usr/lib/python3/dist-packages/astropy/utils/iers/data/eopc04_IAU2000.62-now"
LD = np.longdouble


@pytest.fixture(scope="module")
def c04():
    return sa.EopTable.from_file(C04)


def test_eop_against_astropy_between_the_days(c04):
    """Linear interpolation with the leap-second steps taken out, as
    astropy's IERS_B does it, at 20000 moments of 1972-2022: within 1e-5 s
    and 0.1 mas (in fact to the rounding of double). The four-point Lagrange
    interpolation departs from it by up to 1.2e-4 s and 0.8 mas."""
    iers = pytest.importorskip("astropy.utils.iers")
    iers.conf.auto_download = False
    b = iers.IERS_B.open(C04)
    mjd = np.sort(np.random.default_rng(7).uniform(41499.0, 59912.0, 20000))
    # Moments on and around the leap-second days as well.
    steps = [41498.0, 41682.0, 50630.0, 53735.0, 56108.0, 57203.0, 57753.0]
    mjd = np.concatenate([mjd, [s + f for s in steps for f in (0.0, 0.25, 0.5, 0.999, 1.0, 1.5)]])
    ut = b.ut1_utc(np.full(mjd.size, 2400000.5), mjd).to_value("s")
    x, y = (q.to_value("arcsec") for q in b.pm_xy(np.full(mjd.size, 2400000.5), mjd))
    v = c04.at_mjd(mjd.astype(LD))
    assert v.ut1_minus_utc_s.dtype == LD
    assert np.max(np.abs(v.ut1_minus_utc_s.astype(float) - ut)) < 1e-5
    assert np.max(np.abs(v.x_pole_arcsec.astype(float) - x)) < 1e-4
    assert np.max(np.abs(v.y_pole_arcsec.astype(float) - y)) < 1e-4
    assert not v.held.any()
    lag = sa.EopTable.from_file(C04, interpolation="lagrange").at_mjd(mjd.astype(LD))
    assert 1e-6 < np.max(np.abs(lag.ut1_minus_utc_s.astype(float) - ut)) < 2e-4
    assert np.max(np.abs(lag.x_pole_arcsec.astype(float) - x)) < 1e-3


@pytest.mark.parametrize("name", ["finals2000A-2016-04-30-test", "iers_a_excerpt"])
def test_finals_against_astropy_iers_a(name):
    """finals2000A with bulletin 'B' (Bulletin B where a day has it, A after)
    is astropy's IERS_A of the same file: to the rounding of double."""
    iers = pytest.importorskip("astropy.utils.iers")
    iers.conf.auto_download = False
    path = "/usr/lib/python3/dist-packages/astropy/utils/iers/tests/data/" + name
    a = iers.IERS_A.open(path)
    e = sa.EopTable.from_file(path, bulletin="B")
    mjd = np.linspace(float(e.first_mjd), min(float(e.last_mjd), float(np.max(a["MJD"].value))) - 1, 997)
    jd1 = np.full(mjd.size, 2400000.5)
    v = e.at_mjd(mjd.astype(LD))
    assert np.max(np.abs(v.ut1_minus_utc_s.astype(float) - a.ut1_utc(jd1, mjd).to_value("s"))) < 1e-12
    x, y = (q.to_value("arcsec") for q in a.pm_xy(jd1, mjd))
    assert np.max(np.abs(v.x_pole_arcsec.astype(float) - x)) < 1e-12
    assert np.max(np.abs(v.y_pole_arcsec.astype(float) - y)) < 1e-12
    assert sa.EopTable.from_file(path).at_mjd(mjd[0]).x_pole_arcsec != v.x_pole_arcsec[0]  # A is another series


def test_eop_span_refused_or_held(c04):
    with pytest.raises(ValueError, match=r"outside the table .*MJD 37665 to 59912"):
        c04.at_mjd(59913)
    hold = sa.EopTable.from_file(C04, outside="hold")
    v = hold.at_mjd(np.array([37000, 50000, 60000], dtype=LD))
    assert v.held.tolist() == [True, False, True]
    assert v.x_pole_arcsec[2] == c04.at_mjd(59912).x_pole_arcsec
    t = sa.Time.parse("2020-01-01")
    assert c04.at(t) == c04.at_mjd(t.mjd("utc"))
    again = pickle.loads(pickle.dumps(hold))
    assert again.outside == "hold" and len(again) == len(hold) and again.source == C04
    mjd = np.array([41000.25, 57753.5, 59000.9], dtype=LD)
    assert (again.at_mjd(mjd).ut1_minus_utc_s == hold.at_mjd(mjd).ut1_minus_utc_s).all()
    text = sa.EopTable.from_text("".join(open(C04).readlines()[:60]), "excerpt", interpolation="lagrange")
    copy = pickle.loads(pickle.dumps(text))
    assert copy.source == "excerpt" and copy.interpolation == "lagrange" and len(copy) == len(text)


def test_look_angles_over_arrays(c04):
    """A day of a two-body LEO at one-minute moments: the arrays give the
    bits of each State alone; the elevation rises above 0 and falls."""
    st = sa.Station(48.2, 16.37, 0.2, name="Vienna")
    t0 = sa.Time.parse("2021-05-01T00:00:00")
    states = [sa.from_elements(t0.plus_seconds(60 * k), 6778, 0.001, 51.6, 10, 20, 3.8 * k) for k in range(240)]
    t = sa.Time.from_mjd(np.array([s.epoch.mjd("tt") for s in states], dtype=LD), "tt")
    pos = np.array([s.position for s in states], dtype=LD)
    vel = np.array([s.velocity for s in states], dtype=LD)
    many = sa.look_angles(st, t, pos, vel, eop=c04, frame="fixed")
    listed = sa.look_angles(st, states, eop=c04)
    for k in (0, 17, 239):
        one = sa.look_angles(st, states[k], eop=c04)
        assert many.azimuth_rad[k].tobytes()[:10] == one.azimuth_rad.tobytes()[:10]
        assert many.elevation_rad[k].tobytes()[:10] == one.elevation_rad.tobytes()[:10]
        assert listed.range_rate_km_s[k].tobytes()[:10] == one.range_rate_km_s.tobytes()[:10]
    assert many.elevation_rad.dtype == LD and many.elevation_rad.shape == (240,)
    assert (many.azimuth_rad >= 0).all() and (many.azimuth_rad < 2 * np.pi).all()
    # Without a table: the terrestrial system, UT1 - UTC as given.
    plain = sa.look_angles(st, states, ut1_minus_utc_s=-0.2)
    assert np.max(np.abs((plain.elevation_rad - many.elevation_rad).astype(float))) < 1e-5
    # Refraction raises the elevation, most near the horizon.
    refr = sa.look_angles(st, states, eop=c04, refraction=True)
    assert (refr.elevation_rad >= many.elevation_rad).all()
    sub = sa.sub_satellite_point(states, eop=c04, ellipsoid="wgs84")
    assert np.all(np.abs(sub.latitude_rad.astype(float)) <= np.radians(51.6 + 0.2))  # geodetic exceeds geocentric by up to 0.19 deg
    sun = sa.sun_look_angles(st, t[:3])
    assert sun.range_km.shape == (3,)
    # A station pickles with its ellipsoid and mask (for worker processes).
    masked = sa.Station(48.2, 16.37, 0.2, ellipsoid="reference", name="Vienna", mask=[(0, 5), (180, 12)])
    copy = pickle.loads(pickle.dumps(masked))
    assert copy.name == "Vienna" and copy.ellipsoid.name == "reference"
    assert copy.mask_elevation_rad(np.pi / 2) == masked.mask_elevation_rad(np.pi / 2)
    assert (sa.look_angles(copy, states[:5]).elevation_rad == sa.look_angles(masked, states[:5]).elevation_rad).all()


def test_geodetic_arrays_against_erfa():
    erfa = pytest.importorskip("erfa")
    lat = np.linspace(-np.pi / 2, np.pi / 2, 37).astype(LD)
    lon = np.linspace(-3.0, 3.0, 37).astype(LD)
    h = np.linspace(-1.0, 400.0, 37).astype(LD)
    for name in ("reference", "wgs84"):
        e = sa.Ellipsoid.from_name(name)
        r = sa.from_geodetic(lat, lon, h, ellipsoid=e)
        want = erfa.gd2gce(float(e.equatorial_radius_km), float(e.flattening), lon.astype(float), lat.astype(float),
                           h.astype(float))
        assert np.max(np.abs(r.astype(float) - want)) < 1e-9
        g = sa.to_geodetic(r, e)
        back = sa.from_geodetic(g.latitude_rad, g.longitude_rad, g.height_km, e)
        assert np.max(np.abs((back - r).astype(float))) < 1e-12
    assert pickle.loads(pickle.dumps(sa.Ellipsoid.wgs84())).flattening == sa.Ellipsoid.wgs84().flattening


def test_frame_matrix_with_a_table(c04):
    t = sa.Time.parse("2019-06-01T00:00:00")
    itrf = sa.frame_matrix("fixed", "itrf", t, c04)
    ter = sa.frame_matrix("fixed", "terrestrial", t, c04.at(t).ut1_minus_utc_s)
    w = sa.polar_motion_matrix(c04.at(t).x_pole_arcsec, c04.at(t).y_pole_arcsec)
    assert np.max(np.abs((itrf - w @ ter).astype(float))) < 1e-17
    assert (sa.frame_matrix("fixed", "true", t, c04) == sa.frame_matrix("fixed", "true", t)).all()
    assert (sa.frame_matrix("fixed", "itrf", t) == sa.frame_matrix("fixed", "terrestrial", t)).all()


@pytest.mark.parametrize("call, exc, message", [
    (lambda: sa.Station(91, 0, 0), ValueError, "latitude_deg = 91 is not in [-90, 90]"),
    (lambda: sa.Station(10, 0, 0, ellipsoid="grs80"), ValueError, "is not one of reference"),
    (lambda: sa.Station(10, 0, 0, mask=[(0, 5), (0, 6)]), ValueError, "two points at azimuth_rad = 0"),
    (lambda: sa.EopTable.from_file(C04, interpolation="cubic"), ValueError, "interpolation = 'cubic'"),
    (lambda: sa.EopTable.from_file(C04, bulletin="C"), ValueError, "bulletin = 'C' is not one of 'A', 'B'"),
    (lambda: sa.EopTable.from_text("", "empty"), ValueError, "no line of EOP C04 or finals2000A data"),
    (lambda: sa.to_geodetic(np.zeros(3)), TypeError, "expected an array of dtype numpy.longdouble"),
    (lambda: sa.look_angles(sa.Station(0, 0, 0), sa.Time.parse("2020-01-01"), np.zeros(3, dtype=LD)), TypeError,
     "t needs position and velocity"),
    (lambda: sa.look_angles(sa.Station(0, 0, 0), [1, 2]), TypeError, "expected a State, a list of States or a Time"),
    (lambda: sa.look_angles(sa.Station(0, 0, 0), sa.from_elements(sa.Time.parse("2020-01-01"), 7000, 0, 0, 0, 0, 0),
                            eop="c04"), TypeError, "eop: expected an EopTable or None"),
])
def test_bad_arguments(call, exc, message):
    with pytest.raises(exc) as e:
        call()
    assert message in str(e.value)


def test_look_angles_against_astropy_altaz(c04):
    """astropy's AltAz of the same geometric position with the same C04
    table (auto-download off): the fixed-system vector taken as GCRS (the
    frame bias, 0.02", and the IAU 2006/2000A models against the library's
    IAU 1976/1980 make the difference), carried to ITRS, made topocentric
    and turned to AltAz (astropy's geometric ITRS path). Within 1" from LEO
    to GEO distances; found 0.11"."""
    coords = pytest.importorskip("astropy.coordinates")
    iers = pytest.importorskip("astropy.utils.iers")
    from astropy.time import Time as ATime
    import astropy.units as u
    iers.conf.auto_download = False
    if not hasattr(coords.ITRS(), "location"):
        pytest.skip("astropy without topocentric ITRS (before 5.2)")
    worst = 0.0
    with iers.earth_orientation_table.set(iers.IERS_B.open(C04)):
        for lat, lon, h in ((48.2, 16.37, 0.2), (78.23, 15.4, 0.5), (-0.5, -78.6, 2.8)):
            st = sa.Station(lat, lon, h)
            loc = coords.EarthLocation.from_geodetic(lon * u.deg, lat * u.deg, h * u.km, ellipsoid="WGS84")
            for iso in ("1990-03-04T05:06:07", "2021-05-01T00:00:00"):
                t, at = sa.Time.parse(iso), ATime(iso, scale="utc")
                for dist in (6778, 20000, 42164):
                    for k in range(8):
                        p = sa.from_ra_dec(k * 0.77, (k % 5 - 2) * 0.6, dist)
                        la = sa.look_angles(st, sa.State(t, p, np.zeros(3, dtype=LD)), eop=c04)
                        g = coords.GCRS(coords.CartesianRepresentation(*(p.astype(float) * u.km)), obstime=at)
                        itrs = g.transform_to(coords.ITRS(obstime=at))
                        topo = coords.ITRS(itrs.cartesian - loc.get_itrs(at).cartesian, obstime=at, location=loc)
                        aa = topo.transform_to(coords.AltAz(obstime=at, location=loc))
                        a1, e1, a2, e2 = float(la.azimuth_rad), float(la.elevation_rad), aa.az.rad, aa.alt.rad
                        v1 = np.array([np.cos(e1) * np.cos(a1), np.cos(e1) * np.sin(a1), np.sin(e1)])
                        v2 = np.array([np.cos(e2) * np.cos(a2), np.cos(e2) * np.sin(a2), np.sin(e2)])
                        worst = max(worst, np.degrees(np.arctan2(np.linalg.norm(np.cross(v1, v2)), v1 @ v2)) * 3600)
    print(f"look angles against astropy AltAz: worst {worst:.3g} arcsec")
    assert worst < 1.0, worst
