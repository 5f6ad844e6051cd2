"""Against independent peers: ERFA for TT - UTC and sidereal time, the
python-sgp4 reader for the fields of two-line sets."""

import math

import numpy as np
import pytest

import satastro as sa
from tle_cases import ALL as TLES

erfa = pytest.importorskip("erfa")
sgp4_api = pytest.importorskip("sgp4.api")

# From 1962 on, ERFA's table and the library's agree (the rates of the
# 1960s included); before, the library draws its own line.
DATES = ["1962-01-01T00:00:00", "1965-03-03T07:00:00", "1968-02-01T06:00:00", "1971-12-31T23:59:59",
         "1972-01-01T00:00:00", "1972-07-01T00:00:00", "1990-05-05T05:05:05", "2008-12-31T23:59:59",
         "2009-01-01T00:00:00", "2015-06-30T12:00:00", "2015-07-01T00:00:00", "2016-12-31T23:59:59",
         "2017-01-01T00:00:00", "2024-03-01T00:00:00"]


@pytest.mark.parametrize("text", DATES)
def test_tt_minus_utc_against_erfa(text):
    t = sa.Time.parse(text)
    y, m, d = int(text[:4]), int(text[5:7]), int(text[8:10])
    fd = float(t.mjd("utc") - math.floor(t.mjd("utc")))
    assert float(t.tt_minus_utc()) == pytest.approx(erfa.dat(y, m, d, fd) + 32.184, abs=1e-9)


def test_tt_minus_utc_of_array_against_erfa():
    """A day a month, 1972 to 2024: the leap seconds all in place."""
    mjds = np.arange(41317, 60310, 30, dtype=np.longdouble) + np.longdouble(0.5)
    t = sa.Time.from_mjd(mjds, "utc")
    y, m, d, fd = erfa.jd2cal(2400000.5, mjds.astype(float))
    np.testing.assert_allclose(t.tt_minus_utc().astype(float), erfa.dat(y, m, d, fd) + 32.184, rtol=0, atol=1e-9)


@pytest.mark.parametrize("dut1", [0.0, 0.3, -0.5])
def test_gmst_against_erfa(dut1):
    """IAU 1982 GMST of UT1 = UTC + dut1, at moments 1970 to 2050."""
    mjds = np.linspace(40587.1, 69807.9, 200).astype(np.longdouble)
    t = sa.Time.from_mjd(mjds, "utc")
    ours = sa.gmst(t, dut1).astype(float)
    ut1 = mjds.astype(float) + dut1 / 86400.0
    theirs = erfa.gmst82(2400000.5, ut1)
    diff = (ours - theirs + math.pi) % (2 * math.pi) - math.pi
    assert np.max(np.abs(diff)) < 1e-9  # rad; a double of the day fraction limits the comparison


def test_gast_minus_gmst_against_erfa():
    """The equation of the equinoxes: GAST - GMST against ERFA's IAU 1994 one."""
    mjds = np.linspace(44239.0, 66000.0, 50).astype(np.longdouble)
    t = sa.Time.from_mjd(mjds, "utc")
    ours = (sa.gast(t) - sa.gmst(t)).astype(float)
    ours = (ours + math.pi) % (2 * math.pi) - math.pi
    tt = t.mjd("tt").astype(float)
    theirs = erfa.eqeq94(2400000.5, tt)
    assert np.max(np.abs(ours - theirs)) < 5e-8  # rad: the nutation series differ in their small terms


MIN_PER_DAY = 1440.0
RAD = math.pi / 180.0


@pytest.mark.parametrize("name", sorted(TLES))
def test_tle_fields_against_sgp4(name):
    (e,) = sa.parse_tle(TLES[name])
    lines = [x for x in TLES[name].splitlines() if x.startswith(("1 ", "2 "))]
    sat = sgp4_api.Satrec.twoline2rv(*lines)
    assert e.satellite_number == sat.satnum
    assert e.epoch_year % 100 == sat.epochyr
    assert e.revolution_number == sat.revnum
    assert e.element_number == sat.elnum
    assert e.classification == sat.classification
    assert e.international_designator == sat.intldesg.strip()
    close = dict(rel=1e-14, abs=1e-300)
    assert float(e.epoch_day) == pytest.approx(sat.epochdays, **close)
    assert float(e.inclination_deg) * RAD == pytest.approx(sat.inclo, **close)
    assert float(e.node_deg) * RAD == pytest.approx(sat.nodeo, **close)
    assert float(e.eccentricity) == pytest.approx(sat.ecco, **close)
    assert float(e.arg_perigee_deg) * RAD == pytest.approx(sat.argpo, **close)
    assert float(e.mean_anomaly_deg) * RAD == pytest.approx(sat.mo, **close)
    assert float(e.mean_motion) * 2 * math.pi / MIN_PER_DAY == pytest.approx(sat.no_kozai, **close)
    assert float(e.mean_motion_dot) * 2 * math.pi / MIN_PER_DAY ** 2 == pytest.approx(sat.ndot, **close)
    assert float(e.mean_motion_ddot) * 2 * math.pi / MIN_PER_DAY ** 3 == pytest.approx(sat.nddot, **close)
    assert float(e.bstar) == pytest.approx(sat.bstar, **close)
    # The lines written back read the same in the peer.
    again = sgp4_api.Satrec.twoline2rv(*e.lines())
    assert (again.satnum, again.epochdays, again.inclo, again.ecco, again.no_kozai) == \
        (sat.satnum, sat.epochdays, sat.inclo, sat.ecco, sat.no_kozai)


def test_tle_epoch():
    (e,) = sa.parse_tle(TLES["iss"])
    assert e.epoch().iso_utc(3) == "2019-12-09T16:38:29.363Z"
    (v,) = sa.parse_tle(TLES["vanguard"])
    assert v.epoch_year == 2000


def test_shadow_sun_against_astropy():
    """The Sun of the Earth's shadow against astropy's apparent geocentric
    Sun (light time and aberration from ERFA's Earth ephemeris): the
    library's apparent Sun within 2 arcsec of it, its geometric Sun 20
    arcsec off; and the umbra entry of a GEO satellite near the equinox
    found with astropy's Sun within 0.15 s of the library's, 1.1 to 1.5 s
    from the geometric one's."""
    coords = pytest.importorskip("astropy.coordinates")
    atime = pytest.importorskip("astropy.time")

    def astropy_sun(t):
        s = coords.get_sun(atime.Time(float(t.mjd("tt")), format="mjd", scale="tt"))
        return np.array(s.cartesian.xyz.to_value("km"), dtype=np.longdouble)

    def angle_arcsec(a, b):
        c = float(np.dot(a, b) / np.sqrt(np.dot(a, a) * np.dot(b, b)))
        return math.degrees(math.acos(min(1.0, c))) * 3600

    for text in ["2024-03-20T00:00:00", "2001-09-23T12:00:00", "2035-06-21T06:00:00"]:
        t = sa.Time.parse(text)
        peer = astropy_sun(t)
        assert angle_arcsec(sa.shadow_sun_position(t), peer) < 2
        assert 18 < angle_arcsec(sa.shadow_sun_position(t, "geometric"), peer) < 23

    # A GEO satellite on the central field: its umbra entry with each Sun.
    t0 = sa.Time.parse("2024-03-20T00:00:00")
    r = np.longdouble(42164.17)
    start = sa.State(t0, np.array([r, 0, 0], dtype=np.longdouble),
                     np.array([0, np.sqrt(np.longdouble(398600.4415) / r), 0], dtype=np.longdouble))
    geo = sa.Propagator(sa.ForceModel.central(), step_s=300)
    ours = {sun: sa.find_events(geo, start, t0.plus_seconds(86400), [sa.umbra_detector(60, sun=sun)])[0][0]
            for sun in ("apparent", "geometric")}
    assert ours["apparent"].label == "umbra entry"

    def dark(dt):  # in the umbra by astropy's Sun, dt seconds from the library's entry
        t = ours["apparent"].time.plus_seconds(dt)
        return sa.illuminated_fraction(geo.propagate(start, t).position, astropy_sun(t)) == 0

    lo, hi = -5.0, 5.0
    assert not dark(lo) and dark(hi)
    while hi - lo > 1e-3:
        mid = (lo + hi) / 2
        lo, hi = (lo, mid) if dark(mid) else (mid, hi)
    assert abs(hi) < 0.15
    assert 1.1 < float(ours["geometric"].time.seconds_since(ours["apparent"].time)) - hi < 1.5
