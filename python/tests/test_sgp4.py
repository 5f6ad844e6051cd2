"""SGP4/SDP4 through the Python package: the published verification states
(tcppver.out), and python3-sgp4 as a peer on the verification file and on
generated catalogues of near-Earth and deep-space sets, in both modes."""

import math
import os

import numpy as np
import pytest

import satastro as sa

sgp4_api = pytest.importorskip("sgp4.api")
import sgp4  # noqa: E402

DATA = os.path.dirname(sgp4.__file__)
TOL = 2e-7  # km and km/s


def verification_sets():
    """(line 1, line 2 without the extra fields, start, stop, step) of SGP4-VER.TLE."""
    path = os.path.join(DATA, "SGP4-VER.TLE")
    if not os.path.exists(path):
        pytest.skip(f"python3-sgp4's SGP4-VER.TLE not found in {DATA}")
    out, l1 = [], None
    for line in open(path):
        if line.startswith("1 "):
            l1 = line.rstrip("\n")
        elif line.startswith("2 "):
            start, stop, step = (float(x) for x in line[69:].split())
            out.append((l1[:69], line[:69], start, stop, step))
    return out


def elements_of(l1, l2):
    """The set by the library's reader; three verification sets carry a wrong
    checksum on purpose, so theirs is redone (it is not an element)."""
    def fixed(line):
        s = sum(int(c) if c.isdigit() else c == "-" for c in line[:68])
        return line[:68] + str(s % 10)
    return sa.parse_tle(fixed(l1) + "\n" + fixed(l2) + "\n")[0]


def published_blocks():
    path = os.path.join(DATA, "tcppver.out")
    if not os.path.exists(path):
        pytest.skip(f"python3-sgp4's tcppver.out not found in {DATA}")
    blocks = []
    for line in open(path):
        if "xx" in line:
            blocks.append([])
        else:
            blocks[-1].append([float(x) for x in line.split()[:7]])
    return blocks


def test_published_states():
    """Every printed line of tcppver.out within 2e-7 km and km/s; the line at
    the epoch of a set that fails there repeats the previous set's state, so
    it is not compared."""
    sets, blocks = verification_sets(), published_blocks()
    assert len(sets) == len(blocks) == 33
    worst = 0.0
    for (l1, l2, *_), block in zip(sets, blocks):
        b = np.array(block)
        r, v, err = sa.Sgp4(elements_of(l1, l2)).propagate_minutes(b[:, 0].astype(np.longdouble))
        ok = err == 0
        assert ok[1:].all(), (l1[2:7], err)
        if not ok.any():
            continue
        dr = np.abs(r[ok].astype(float) - b[ok, 1:4]).max()
        dv = np.abs(v[ok].astype(float) - b[ok, 4:7]).max()
        assert dr <= TOL and dv <= TOL, (l1[2:7], dr, dv)
        worst = max(worst, dr)
    print(f"largest position difference from tcppver.out: {worst:.3e} km")


def peer(l1, l2, mode, nudge=None):
    """python3-sgp4's Satrec of a set, WGS-72, in a mode; NUDGE names an
    element moved by one unit in the last place of its double ("" none),
    the Satrec then made by sgp4init as in mode 'a'."""
    sat = sgp4_api.Satrec.twoline2rv(l1, l2, sgp4_api.WGS72)
    if mode == "a" or nudge is not None:
        el = dict(ecco=sat.ecco, argpo=sat.argpo, inclo=sat.inclo, mo=sat.mo, no_kozai=sat.no_kozai,
                  nodeo=sat.nodeo)
        if nudge:
            el[nudge] = np.nextafter(el[nudge], 10.0)
        a = sgp4_api.Satrec()
        a.sgp4init(sgp4_api.WGS72, mode, sat.satnum, sat.jdsatepoch + sat.jdsatepochF - 2433281.5, sat.bstar,
                   sat.ndot, sat.nddot, el["ecco"], el["argpo"], el["inclo"], el["mo"], el["no_kozai"],
                   el["nodeo"])
        sat = a
    return sat


def peer_noise(l1, l2, mode, minutes):
    """The peer's own rounding at the minutes: how far its states move when
    the eccentricity or the mean motion moves by one unit in the last place
    of a double (km, km/s)."""
    base = peer(l1, l2, mode, "")
    _, r0, v0 = base.sgp4_array(np.full(len(minutes), base.jdsatepoch), base.jdsatepochF + minutes / 1440.0)
    nr = nv = 0.0
    for name in ("ecco", "no_kozai"):
        sat = peer(l1, l2, mode, name)
        e, r, v = sat.sgp4_array(np.full(len(minutes), base.jdsatepoch), base.jdsatepochF + minutes / 1440.0)
        ok = e == 0
        if ok.any():
            nr = max(nr, np.abs(r[ok] - r0[ok]).max())
            nv = max(nv, np.abs(v[ok] - v0[ok]).max())
    return nr, nv


def compare(ours, sat, minutes):
    """Our states and codes against the peer's sgp4_array at the minutes from
    its epoch (the minutes we take are the ones its dates give)."""
    jd = np.full(len(minutes), sat.jdsatepoch)
    fr = sat.jdsatepochF + np.asarray(minutes) / 1440.0
    e, r, v = sat.sgp4_array(jd, fr)
    tsince = (jd - sat.jdsatepoch) * 1440.0 + (fr - sat.jdsatepochF) * 1440.0
    R, V, E = ours.propagate_minutes(tsince.astype(np.longdouble))
    np.testing.assert_array_equal(E, e)
    ok = E == 0
    assert np.isnan(R[~ok].astype(float)).all()
    if not ok.any():
        return 0.0, 0.0
    return np.abs(R[ok].astype(float) - r[ok]).max(), np.abs(V[ok].astype(float) - v[ok]).max()


@pytest.mark.parametrize("mode", ["i", "a"])
def test_verification_file_against_python_sgp4(mode):
    """The whole verification file at its own moments (with the driver's
    epoch line): the same codes at every moment, the states within 2e-7.
    The peer is called at the minutes from the epoch (sgp4_tsince) here:
    the date split of sgp4_array rounds a span of 1.8 million minutes to
    3E-10 minutes, 2E-7 km at the speed of the set's perigee."""
    worst = [0.0, 0.0]
    for l1, l2, start, stop, step in verification_sets():
        sat = peer(l1, l2, mode)
        minutes = np.concatenate([[0.0], np.arange(start, stop, step), [stop]])
        res = [sat.sgp4_tsince(float(t)) for t in minutes]
        e = np.array([x[0] for x in res])
        R, V, E = sa.Sgp4(elements_of(l1, l2), mode=mode).propagate_minutes(minutes.astype(np.longdouble))
        np.testing.assert_array_equal(E, e, err_msg=l1[2:7])
        ok = E == 0
        if ok.any():
            r = np.array([x[1] for x in res])[ok]
            v = np.array([x[2] for x in res])[ok]
            worst[0] = max(worst[0], np.abs(R[ok].astype(float) - r).max())
            worst[1] = max(worst[1], np.abs(V[ok].astype(float) - v).max())
    print(f"mode {mode}: largest differences from python3-sgp4 {worst[0]:.3e} km, {worst[1]:.3e} km/s")
    assert worst[0] <= TOL and worst[1] <= TOL


def checksum(line):
    return str(sum(int(c) if c.isdigit() else c == "-" for c in line[:68]) % 10)


def exponent_field(value_mantissa, exponent):
    """+-0.MMMMM * 10^exponent in the assumed-decimal form ' MMMMM-E'."""
    sign = "-" if value_mantissa < 0 else " "
    return f"{sign}{abs(value_mantissa):05d}{'-' if exponent < 0 else '+'}{abs(exponent)}"


def generated_sets(n, seed=20261226):
    """n two-line sets with valid checksums: half near Earth (11 to 16.4
    rev/day), half deep space (0.9 to 6.3 rev/day, among them 12-hour
    orbits of e 0.5 to 0.75 and one-day orbits), epochs 2000 to 2030."""
    rng = np.random.default_rng(seed)
    out = []
    for k in range(n):
        deep = k % 2 == 1
        kind = k % 6
        if not deep:
            mm = rng.uniform(11.0, 16.4)
            ecc = rng.uniform(0.0, 0.1) if kind != 2 else rng.uniform(0.0, 0.0002)
        elif kind == 1:  # 12-hour resonance
            mm, ecc = rng.uniform(1.98, 2.04), rng.uniform(0.5, 0.75)
        elif kind == 3:  # one-day resonance
            mm, ecc = rng.uniform(0.98, 1.02), rng.uniform(0.0, 0.02)
        else:
            mm, ecc = rng.uniform(0.9, 6.3), rng.uniform(0.0, 0.7)
        inc = rng.uniform(0.0, 180.0) if kind != 4 else rng.uniform(0.0, 11.0)
        year = int(rng.integers(2000, 2031))
        day = rng.uniform(1.0, 365.0)
        ndot = rng.uniform(-1e-4, 1e-3) if not deep else rng.uniform(-1e-6, 1e-6)
        bstar = exponent_field(int(rng.integers(-99999, 99999)), int(rng.integers(-6, -3)))
        nd = f"{ndot:.8f}".replace("0.", ".", 1)
        nd = nd if nd.startswith("-") else " " + nd
        l1 = f"1 {k + 1:05d}U 20001A   {year % 100:02d}{day:012.8f} {nd}  00000-0 {bstar} 0  999"
        l2 = (f"2 {k + 1:05d} {inc:8.4f} {rng.uniform(0, 360):8.4f} {int(round(ecc * 1e7)):07d} "
              f"{rng.uniform(0, 360):8.4f} {rng.uniform(0, 360):8.4f} {mm:11.8f}{int(rng.integers(0, 99999)):5d}")
        assert len(l1) == 68 and len(l2) == 68, (l1, l2)
        out.append((l1 + checksum(l1), l2 + checksum(l2)))
    return out


@pytest.mark.parametrize("mode", ["i", "a"])
def test_generated_catalogue_against_python_sgp4(mode):
    """1000 generated sets at 100 moments each over +-3 days: the same codes
    at every moment and the states within 2e-7 km and km/s. A few sets are
    so ill-conditioned that the peer's 64-bit result itself moves by more
    than that for one unit in the last place of an element (orbits driven by
    the drag terms far from the epoch, very eccentric deep-space orbits);
    there the bound is 2e-7 plus four times that movement, and the sets are
    counted."""
    sets = generated_sets(1000)
    minutes = np.linspace(-3 * 1440.0, 3 * 1440.0, 100)
    worst = {False: [0.0, 0.0], True: [0.0, 0.0]}
    beyond = []
    for l1, l2 in sets:
        tle = sa.parse_tle(l1 + "\n" + l2 + "\n")[0]
        ours = sa.Sgp4(tle, mode=mode)
        dr, dv = compare(ours, peer(l1, l2, mode), minutes)
        if dr > TOL or dv > TOL:
            nr, nv = peer_noise(l1, l2, mode, minutes)
            assert dr <= TOL + 4 * nr and dv <= TOL + 4 * nv, (l1, l2, dr, dv, nr, nv)
            beyond.append((l1[2:7], dr, nr))
            continue
        w = worst[ours.deep_space]
        w[0], w[1] = max(w[0], dr), max(w[1], dv)
    print(f"mode {mode}: near Earth {worst[False][0]:.3e} km {worst[False][1]:.3e} km/s; "
          f"deep space {worst[True][0]:.3e} km {worst[True][1]:.3e} km/s; "
          f"{len(beyond)} ill-conditioned sets (ours - peer, peer's own 1-ulp movement): "
          + ", ".join(f"{n} {d:.1e} {e:.1e}" for n, d, e in beyond))
    assert len(beyond) <= 10


def test_codes_nan_and_exceptions():
    """A decaying set: codes and NaN per moment, ValueError with the meaning
    for one moment; bad options named."""
    l1 = "1 28872U 05037B   05333.02012661  .25992681  00000-0  24476-3 0  1534"
    l2 = "2 28872  96.4736 157.9986 0303955 244.0492 110.6523 16.46015938 10708"
    sat = sa.Sgp4(sa.parse_tle(l1 + "\n" + l2)[0])
    r, v, err = sat.propagate_minutes(np.array([0, 50, 55, 60], dtype=np.longdouble))
    assert r.dtype == np.longdouble and r.shape == (4, 3) and err.tolist() == [0, 0, 6, 6]
    assert np.isnan(r[2:].astype(float)).all() and not np.isnan(r[:2].astype(float)).any()
    t = sa.Time.from_mjd(sat.epoch.mjd("utc") + np.array([0, 55], dtype=np.longdouble) / 1440, "utc")
    assert sat.propagate(t)[2].tolist() == [0, 6]
    with pytest.raises(ValueError, match="error 6: the satellite has decayed"):
        sat.state(sa.Time.from_mjd(sat.epoch.mjd("utc") + np.longdouble(55) / 1440, "utc"))
    with pytest.raises(ValueError, match='gravity = "egm96"'):
        sa.Sgp4(sat.elements, gravity="egm96")
    with pytest.raises(ValueError, match='mode = "x"'):
        sa.Sgp4(sat.elements, mode="x")
    with pytest.raises(TypeError, match="float32"):
        sat.propagate_minutes(np.zeros(3, dtype=np.float32))
    assert sa.sgp4_error_message(4) == "the semi-latus rectum is negative"


def test_pickle():
    """A pickled Sgp4 (for worker processes) gives the same bits."""
    import pickle
    l1, l2 = generated_sets(2)[1]
    s = sa.Sgp4(sa.parse_tle(l1 + "\n" + l2)[0], gravity="wgs84", mode="a")
    t = pickle.loads(pickle.dumps(s))
    assert (t.gravity, t.mode, t.deep_space) == ("wgs84", "a", True)
    m = np.linspace(-100, 100, 5).astype(np.longdouble)
    assert (t.propagate_minutes(m)[0] == s.propagate_minutes(m)[0]).all()


def test_catalogue_and_teme_frame():
    """The catalogue call is each set's own propagation; TEME to the
    terrestrial system is the mean sidereal time alone."""
    sets = [sa.Sgp4(sa.parse_tle(a + "\n" + b)[0]) for a, b in generated_sets(6)]
    minutes = np.linspace(-600, 600, 7).astype(np.longdouble)
    r, v, err = sa.sgp4_catalogue(sets, minutes, threads=3)
    assert r.shape == (6, 7, 3) and err.shape == (6, 7)
    for i, s in enumerate(sets):
        ri, vi, ei = s.propagate_minutes(minutes)
        assert (ri == r[i]).all() and (vi == v[i]).all() and (ei == err[i]).all()
    t = sets[0].epoch
    r2, _, _ = sa.sgp4_catalogue(sets, t)  # each set at its own minutes from its epoch
    assert (r2[0, 0] == r[0, 3]).all()
    for i, s in enumerate(sets):
        assert (s.propagate(t)[0][0] == r2[i, 0]).all() or s.propagate(t)[2][0] != 0
    with pytest.raises(ValueError, match="threads = 0"):
        sa.sgp4_catalogue(sets, minutes, threads=0)

    m = sa.frame_matrix("teme", "terrestrial", t).astype(float)
    g = float(sa.gmst(t))
    np.testing.assert_allclose(m, [[math.cos(g), math.sin(g), 0], [-math.sin(g), math.cos(g), 0], [0, 0, 1]],
                               atol=1e-14)


def test_catalogue_in_double_precision():
    """precision='double': float64 states within 1e-6 km of the 80-bit ones
    with the same codes (the decayed and refused moments NaN), at minutes and
    at Times, on any number of threads; python3-sgp4's C++ model agrees to
    2e-7 km; a precision that is not one is named."""
    sets = [sa.Sgp4(sa.parse_tle(a + "\n" + b)[0]) for a, b in generated_sets(12)]
    minutes = np.linspace(-1440, 2880, 19).astype(np.longdouble)
    r, v, err = sa.sgp4_catalogue(sets, minutes, threads=2)
    rd, vd, ed = sa.sgp4_catalogue(sets, minutes, threads=2, precision="double")
    assert rd.dtype == np.float64 and rd.shape == r.shape and (ed == err).all()
    ok = err == 0
    assert np.isnan(rd[~ok]).all() and np.isnan(vd[~ok]).all()
    np.testing.assert_allclose(rd[ok], r[ok].astype(float), rtol=0, atol=1e-6)
    np.testing.assert_allclose(vd[ok], v[ok].astype(float), rtol=0, atol=1e-9)
    r1, _, _ = sa.sgp4_catalogue(sets, minutes, threads=1, precision="double")
    assert (np.isnan(r1) == np.isnan(rd)).all() and (r1[ok] == rd[ok]).all()
    t = sets[0].epoch
    rt, _, et = sa.sgp4_catalogue(sets, t, precision="double")
    re_, _, ee = sa.sgp4_catalogue(sets, t)
    assert (et == ee).all()
    # Some sets are decades from that moment: the rounding grows with the minutes.
    np.testing.assert_allclose(rt[ee == 0], re_[ee == 0].astype(float), rtol=1e-8, atol=1e-6)
    for i, (a, b) in enumerate(generated_sets(12)):
        sat = sgp4_api.Satrec.twoline2rv(a, b)
        jd = np.full(len(minutes), sat.jdsatepoch)
        e, rp, _ = sat.sgp4_array(jd, sat.jdsatepochF + minutes.astype(float) / 1440.0)
        good = (e == 0) & ok[i]
        np.testing.assert_allclose(rd[i][good], rp[good], rtol=0, atol=2e-7)
    with pytest.raises(ValueError, match='precision = "single"'):
        sa.sgp4_catalogue(sets, minutes, precision="single")


@pytest.mark.parametrize("when", ["1995-03-01T06:00:00", "2006-06-25T12:00:00", "2019-11-30T23:00:00"])
def test_teme_to_fixed_against_astropy(when):
    """TEME to the fixed system against astropy's TEME to GCRS (IAU 2006/2000A
    with its bundled Earth orientation): the systems differ by the frame
    bias and the models (about 1 m at 7000 km), the true system by some 10 m
    (the equation of the equinoxes)."""
    pytest.importorskip("astropy")
    from astropy.utils import iers
    iers.conf.auto_download = False
    import astropy.units as u
    from astropy.coordinates import GCRS, TEME, CartesianRepresentation
    from astropy.time import Time as ATime
    import warnings

    r = np.array([7000.0, 1000.0, 500.0])
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        at = ATime(when, scale="utc")
        g = TEME(CartesianRepresentation(r * u.km), obstime=at).transform_to(GCRS(obstime=at))
        theirs = g.cartesian.xyz.to(u.km).value
    t = sa.Time.parse(when + "Z")
    ours = sa.apply(sa.frame_matrix("teme", "fixed", t), r.astype(np.longdouble)).astype(float)
    true = sa.apply(sa.frame_matrix("true", "fixed", t), r.astype(np.longdouble)).astype(float)
    assert np.abs(ours - theirs).max() < 2e-3
    assert np.abs(true - theirs).max() > 5e-3
