"""States that carry their frame from Python: Sgp4's TEME states into look
angles (the case that was degrees off when the frame was lost), the
conversions of State and States, plain arrays that must name their frame,
and the refusals of Earth-fixed states where no Earth orientation is taken."""

import pickle

import numpy as np
import pytest

import satastro as sa

LD = np.longdouble
C04 = "/usr/lib/python3/dist-packages/astropy/utils/iers/data/eopc04_IAU2000.62-now"
ISS = ("1 25544U 98067A   24061.25000000  .00016717  00000-0  30000-3 0  9998",
       "2 25544  51.6400 120.0000 0004000  80.0000 280.0000 15.49000000    02")


@pytest.fixture(scope="module")
def sat():
    return sa.Sgp4(sa.parse_tle("\n".join(ISS))[0])


def test_teme_state_of_sgp4_gives_the_look_angles_of_its_fixed_state(sat):
    paris = sa.Station(48.85, 2.35, 0.035)
    t = sat.epoch.plus_seconds(np.arange(0, 5400, 300, dtype=LD))
    states = sat.states(t)
    assert states.frame == "teme" and len(states) == len(t)
    one = sat.state(t[3])
    assert one.frame == "teme"
    a = sa.look_angles(paris, states)
    b = sa.look_angles(paris, states.to("fixed"))
    c = sa.look_angles(paris, [s.to("fixed") for s in states])
    for x in (b, c):
        assert np.max(np.abs(a.elevation_rad - x.elevation_rad)) < 1e-12
        assert np.max(np.abs(a.azimuth_rad - x.azimuth_rad)) < 1e-12
    # The same numbers as plain arrays must say their frame; said wrong they
    # are degrees off.
    with pytest.raises(TypeError, match="need frame="):
        sa.look_angles(paris, t, states.r, states.v)
    right = sa.look_angles(paris, t, states.r, states.v, frame="teme")
    assert (right.elevation_rad == a.elevation_rad).all()
    wrong = sa.look_angles(paris, t, states.r, states.v, frame="fixed")
    assert np.max(np.abs(wrong.azimuth_rad - a.azimuth_rad)) > 1e-3


def test_state_conversions_round_trip_and_pickle():
    eop = sa.EopTable.from_file(C04)
    s = sa.from_elements(sa.Time.parse("2021-05-01T00:00:00Z"), 6778, 0.001, 51.6, 10, 20, 30)
    assert s.frame == "fixed"
    for f in ("fixed", "mean", "true", "teme", "terrestrial", "itrf"):
        x = s.to(f, eop=eop)
        assert x.frame == f
        back = x.to("fixed", eop=eop)
        assert np.max(np.abs(back.position - s.position)) < 1e-8
        assert np.max(np.abs(back.velocity - s.velocity)) < 1e-11
        assert pickle.loads(pickle.dumps(x)) == x
        assert (f == "fixed") == ("frame=" not in repr(x))
    # A States object's conversion is each State's.
    t = s.epoch.plus_seconds(np.array([0, 60], dtype=LD))
    many = sa.States(t, np.array([s.position, s.position]), np.array([s.velocity, s.velocity]), "fixed")
    itrf = many.to("itrf", eop=eop)
    assert itrf.frame == "itrf"
    assert (itrf.r[0] == s.to("itrf", eop=eop).position).all()
    assert itrf[1].frame == "itrf"


@pytest.mark.parametrize("call, match", [
    (lambda s: sa.to_elements(s), r"the state is in the itrf frame \(Earth-fixed\); it wants the fixed frame"),
    (lambda s: sa.Propagator(sa.ForceModel.central(), 60).propagate(s, s.epoch.plus_seconds(600)),
     "Propagator::propagate: the state is in the itrf frame"),
    (lambda s: sa.illuminated_fraction(s), "illuminated_fraction: the state is in the itrf frame"),
    (lambda s: sa.tle_from_state(s), "it wants the teme frame"),
    (lambda s: sa.States(sa.Time.parse("2020-01-01").plus_seconds(np.zeros(1, dtype=LD)),
                         np.zeros((1, 3), dtype=LD), np.zeros((1, 3), dtype=LD), None), "name the frame"),
    (lambda s: sa.State(s.epoch, s.position, s.velocity, "galactic"), "galactic"),
])
def test_earth_fixed_states_are_refused_where_no_orientation_is_taken(call, match):
    s = sa.from_elements(sa.Time.parse("2021-05-01T00:00:00Z"), 6778, 0.001, 51.6, 10, 20, 30).to("itrf")
    with pytest.raises((ValueError, TypeError), match=match):
        call(s)


def test_an_inertial_start_of_another_frame_is_converted(sat):
    teme = sat.state(sat.epoch)
    p = sa.Propagator(sa.ForceModel.central(), 60)
    to = sat.epoch.plus_seconds(600)
    assert p.propagate(teme, to) == p.propagate(teme.to("fixed"), to)
    r, v = sa.propagate_many(sa.ForceModel.central(), teme.epoch, teme.position.reshape(1, 3),
                             teme.velocity.reshape(1, 3), to, 60, frame="teme")
    assert (r[0] == p.propagate(teme, to).position).all()
    eph = p.ephemeris_states(teme, to.plus_seconds(np.array([0, 60], dtype=LD)))
    assert eph.frame == "fixed" and eph.r.shape == (2, 3)
