"""Every binding gives the bits of the same call through the C++ API.

The reference program (satastro-pyref) makes the calls in C++ and prints the
bytes of its results; the module's results must have the same bytes, so
no value went through a double on the way in or out.
"""

import numpy as np
import pytest

import satastro as sa
from conftest import bits, untext
from tle_cases import ALL as TLES

L = np.longdouble

# MJDs with digits beyond a double's: the bits must survive the trip.
MJDS = [
    L("58651.1153840740740740741"),   # 2019 June 17, 02:45
    L("41317.0000000000001"),         # just after the first leap-second step of 1972
    L("37665.5"),                     # 1961 Dec 1: the smooth rates of the 1960s
    L("57753.99999999"),              # within a second of the leap second of 2016 Dec 31
    L("60310.123456789123456789"),    # 2024
    L("62000.75"),                    # 2028: past the table's expiry
    58000.25,                         # a Python float
]


def time_fields(t):
    """The reference program's fields of a Time."""
    return bits([t.mjd("utc"), t.mjd("tt"), t.mjd("tdb"), t.tt_minus_utc()]) + [
        str(int(t.in_leap_second)), str(int(t.past_expiry)), t.iso_utc(9)]


@pytest.mark.parametrize("mjd", MJDS)
@pytest.mark.parametrize("scale", ["utc", "tt", "tdb"])
def test_time_from_mjd(ref, mjd, scale):
    t = sa.Time.from_mjd(mjd, scale)
    assert time_fields(t) == ref("time_mjd", scale, L(mjd))
    # The value a Time was made from comes back bit for bit.
    assert bits(t.mjd(scale)) == bits(L(mjd))


@pytest.mark.parametrize("fields", [
    (2019, 6, 17, 2, 45, 0.0),
    (2016, 12, 31, 23, 59, 60.5),           # within the leap second
    (2016, 12, 31, 23, 59, L("59.999999999999999")),
    (1968, 2, 29, 12, 0, L("0.1")),          # an 80-bit tenth, not a double's
    (2099, 12, 31, 23, 59, 59.0),
])
def test_time_from_utc(ref, fields):
    t = sa.Time.from_utc(*fields)
    assert time_fields(t) == ref("time_utc", *fields[:5], L(fields[5]))


@pytest.mark.parametrize("text", [
    "2019-06-17T02:45:00", "2019-06-17 02:45:00.123456789012345678Z", "2016-12-31T23:59:60.25",
    "1999-12-31", "2030-01-01T00:00",
])
def test_time_parse(ref, text):
    assert time_fields(sa.Time.parse(text)) == ref("time_parse", text.replace(" ", "_"))


@pytest.mark.parametrize("mjd,seconds", [(MJDS[0], L("0.001")), (MJDS[3], 20.0), (MJDS[4], L(-86400.5))])
def test_time_plus_seconds(ref, mjd, seconds):
    t = sa.Time.from_mjd(mjd, "utc").plus_seconds(seconds)
    assert time_fields(t) == ref("plus", L(mjd), L(seconds))


def test_array_time_is_each_moment():
    mjds = np.array(MJDS, dtype=L)
    arr = sa.Time.from_mjd(mjds, "tt")
    assert len(arr) == len(MJDS)
    for k, x in enumerate(mjds):
        one = sa.Time.from_mjd(x, "tt")
        assert arr[k] == one
        assert bits(arr.mjd("tdb")[k]) == bits(one.mjd("tdb"))
    assert arr.iso_utc(6) == [sa.Time.from_mjd(x, "tt").iso_utc(6) for x in mjds]


MOMENTS = [MJDS[0], MJDS[2], MJDS[4]]


@pytest.mark.parametrize("body", ["sun", "moon"])
@pytest.mark.parametrize("low", [False, True])
@pytest.mark.parametrize("frame", ["fixed", "true", "terrestrial"])
def test_sun_moon(ref, body, low, frame):
    fn = getattr(sa, body)
    times = sa.Time.from_mjd(np.array(MOMENTS, dtype=L), "utc")
    together = fn(times, low=low, frame=frame)
    assert together.shape == (len(MOMENTS), 3) and together.dtype == L
    for k, mjd in enumerate(MOMENTS):
        one = fn(sa.Time.from_mjd(mjd, "utc"), low=low, frame=frame)
        assert one.shape == (3,)
        expected = ref(body, L(mjd), int(low), frame)
        assert bits(one) == expected
        assert bits(together[k]) == expected


@pytest.mark.parametrize("body", ["sun", "moon"])
@pytest.mark.parametrize("low", [False, True])
def test_ecliptic(ref, body, low):
    for mjd in MOMENTS:
        e = getattr(sa, body + "_ecliptic")(sa.Time.from_mjd(mjd, "utc"), low)
        assert bits([e.longitude_rad, e.latitude_rad, e.distance_km]) == ref(body + "_ecl", L(mjd), int(low))


@pytest.mark.parametrize("fn", ["gmst", "gast"])
@pytest.mark.parametrize("dut1", [0.0, L("-0.1234567890123456789")])
def test_sidereal_time(ref, fn, dut1):
    times = sa.Time.from_mjd(np.array(MOMENTS, dtype=L), "utc")
    together = getattr(sa, fn)(times, dut1)
    for k, mjd in enumerate(MOMENTS):
        expected = ref(fn, L(mjd), L(dut1))
        assert bits(getattr(sa, fn)(sa.Time.from_mjd(mjd, "utc"), dut1)) == expected
        assert bits(together[k]) == expected


@pytest.mark.parametrize("frames", [
    ("fixed", "mean"), ("mean", "fixed"), ("fixed", "true"), ("true", "fixed"), ("fixed", "terrestrial"),
    ("terrestrial", "mean"), ("true", "true"),
])
def test_frame_matrix(ref, frames):
    times = sa.Time.from_mjd(np.array(MOMENTS, dtype=L), "utc")
    together = sa.frame_matrix(*frames, times, 0.25)
    assert together.shape == (len(MOMENTS), 3, 3)
    for k, mjd in enumerate(MOMENTS):
        expected = ref("frame", *frames, L(mjd), 0.25)
        m = sa.frame_matrix(*frames, sa.Time.from_mjd(mjd, "utc"), 0.25)
        assert m.shape == (3, 3)
        assert bits(m) == expected
        assert bits(together[k]) == expected


VECTORS = [[L("7000.123456789012345"), L(-1234.5), L("0.000001")], [-1.0, -1.0, -1.0], [0.0, 0.0, 384400.0]]


def test_ra_dec_and_back(ref):
    vs = np.array(VECTORS, dtype=L)
    together = sa.ra_dec(vs)
    for k, v in enumerate(vs):
        expected = ref("radec", v)
        r = sa.ra_dec(v)
        assert bits(list(r)) == expected
        assert bits([together.ra_rad[k], together.dec_rad[k], together.distance_km[k]]) == expected
        assert bits(sa.from_ra_dec(*r)) == ref("fromradec", list(r))


def test_apply(ref):
    m = sa.frame_matrix("fixed", "true", sa.Time.from_mjd(MJDS[0], "utc"))
    v = np.array(VECTORS[0], dtype=L)
    assert bits(sa.apply(m, v)) == ref("apply", m, v)


ELEMENTS = [
    (7000.0, 0.001, 98.0, 10.0, 20.0, 30.0),
    (L("42164.1696"), L("0.0002"), L("0.05"), L("75.1"), L("-100.25"), L("359.9")),
    (26560.0, 0.7, 63.4, 270.0, 270.0, 0.0),
]


@pytest.mark.parametrize("elements", ELEMENTS)
def test_elements(ref, elements):
    epoch = sa.Time.from_mjd(MJDS[0], "utc")
    s = sa.from_elements(epoch, *elements)
    expected = ref("elements", L(MJDS[0]), list(elements))
    assert bits(np.concatenate([s.position, s.velocity])) == expected
    back = sa.to_elements(s)
    assert bits(list(back)) == ref("to_elements", L(MJDS[0]), s.position, s.velocity)


@pytest.mark.parametrize("meridian", [False, True])
@pytest.mark.parametrize("elements", ELEMENTS)
def test_condition_vector(ref, meridian, elements):
    s = sa.from_elements(sa.Time.from_mjd(MJDS[0], "utc"), *elements)
    c = sa.to_condition_vector(s.position, s.velocity, meridian)
    assert bits(list(c)) == ref("cond", int(meridian), s.position, s.velocity)
    p, v = sa.from_condition_vector(c, meridian)
    assert bits(np.concatenate([p, v])) == ref("fromcond", int(meridian), list(c))


def model_tokens(model):
    """The reference program's words of a force model recipe."""
    base, radiation, drag = model
    words = [base]
    if radiation:
        words += ["r", *[L(x) for x in radiation]]
    if drag:
        words += ["d", *[L(x) for x in drag]]
    return words + ["-"]


def build_model(model):
    base, radiation, drag = model
    m = {"P": sa.ForceModel.central, "H": sa.ForceModel.geopotential, "A": sa.ForceModel.all}[base]()
    if radiation:
        m = m.with_radiation_pressure(*radiation)
    if drag:
        m = m.with_drag(*drag)
    return m


MODELS = [
    ("P", None, None),
    ("H", None, None),
    ("A", None, None),
    ("A", (L("1.3"), 10.0, L("1000.5")), (L("2.2"), 850.0)),
]


@pytest.mark.parametrize("model", MODELS, ids=["central", "geopotential", "all", "all+radiation+drag"])
@pytest.mark.parametrize("step,hours", [(300.0, 6.0), (L("60.5"), -2.0)])
def test_propagate(ref, model, step, hours):
    epoch = sa.Time.from_mjd(MJDS[0], "utc")
    start = sa.from_elements(epoch, 6900.0, 0.01, 51.6, 10.0, 20.0, 30.0)
    to = epoch.plus_seconds(hours * 3600.0)
    p = sa.Propagator(build_model(model), step)
    end = p.propagate(start, to)
    expected = ref("prop", *model_tokens(model), L(step), L(MJDS[0]), start.position, start.velocity,
                   to.mjd("utc"))
    assert bits(np.concatenate([end.position, end.velocity])) + bits(p.lowest_height_km) \
        + [str(p.steps_taken)] == expected
    assert end.epoch == to


def test_ephemeris(ref):
    epoch = sa.Time.from_mjd(MJDS[0], "utc")
    start = sa.from_elements(epoch, 7000.0, 0.001, 98.0, 10.0, 20.0, 30.0)
    at = epoch.plus_seconds(np.array([0.0, 1000.0, L("5400.25"), 86400.0], dtype=L))
    model = MODELS[2]
    p = sa.Propagator(build_model(model), 120.0)
    states = p.ephemeris(start, at)
    pos, vel = p.ephemeris(start, at, as_arrays=True)
    expected = ref("ephem", *model_tokens(model), 120.0, L(MJDS[0]), start.position, start.velocity,
                   len(at), at.mjd("utc"))
    assert sum((bits(np.concatenate([s.position, s.velocity])) for s in states), []) == expected
    assert bits(np.concatenate([pos, vel], axis=1)) == expected


@pytest.mark.parametrize("name", sorted(TLES))
def test_tle_fields_and_lines(ref, name, tmp_path):
    path = tmp_path / "sets.txt"
    path.write_text(TLES[name])
    (e,) = sa.parse_tle(TLES[name])
    w = ref("tle", str(path), 0)
    assert [e.name, str(e.satellite_number), e.classification, e.international_designator] == \
        [untext(x) for x in w[:4]]
    assert [e.epoch_year, e.ephemeris_type, e.element_number, e.revolution_number] == [int(x) for x in w[4:8]]
    reals = [e.epoch_day, e.mean_motion_dot, e.mean_motion_ddot, e.bstar, e.inclination_deg, e.node_deg,
             e.eccentricity, e.arg_perigee_deg, e.mean_anomaly_deg, e.mean_motion]
    assert bits(reals) == w[8:18]
    assert list(e.lines()) == [untext(x) for x in w[18:20]]
    t = e.epoch().plus_seconds(3600.0)
    s = e.state_at(t)
    assert bits(np.concatenate([s.position, s.velocity])) == ref("tle_state", str(path), 0, t.mjd("utc"))


def test_tle_from_state(ref):
    epoch = sa.Time.from_mjd(MJDS[0], "utc")
    s = sa.from_elements(epoch, 7000.0, 0.001, 98.0, 10.0, 20.0, 30.0)
    e = sa.tle_from_state(s, 12345)
    w = ref("tle_from", L(MJDS[0]), s.position, s.velocity, 12345)
    reals = [e.epoch_day, e.mean_motion_dot, e.mean_motion_ddot, e.bstar, e.inclination_deg, e.node_deg,
             e.eccentricity, e.arg_perigee_deg, e.mean_anomaly_deg, e.mean_motion]
    assert bits(reals) == w[8:18]
    assert list(e.lines()) == [untext(x) for x in w[18:20]]
