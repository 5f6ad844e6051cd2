"""Catalogues: the reader that keeps going past a bad set, and the OMM
forms of the same elements (XML, KVN, CSV and JSON) read into the same
TwoLineElements that Sgp4 runs on."""

import os

import numpy as np
import pytest

import satastro as sa
from tle_cases import ISS, VANGUARD

SGP4_DIR = None
try:
    import sgp4
    import sgp4.api

    SGP4_DIR = os.path.dirname(sgp4.__file__)
except ImportError:
    pass

FIELDS = ["name", "satellite_number", "classification", "international_designator", "epoch_year", "epoch_day",
          "mean_motion_dot", "mean_motion_ddot", "bstar", "ephemeris_type", "element_number", "inclination_deg",
          "node_deg", "eccentricity", "arg_perigee_deg", "mean_anomaly_deg", "mean_motion", "revolution_number"]


def same(a, b):
    for f in FIELDS:
        assert getattr(a, f) == getattr(b, f), f


def test_a_bad_set_costs_only_itself():
    bad = ISS.replace("0  9991", "0  9990")  # line 1's checksum off by one
    text = "\ufeff# catalogue\n" + VANGUARD + "\n" + bad + "  " + ISS.replace("\n1 ", "\n  1 ")
    cat = sa.read_catalogue(text)
    assert len(cat) == 2 and [s.satellite_number for s in cat.sets] == [5, 25544]
    assert cat.lines == [2, 9]
    (e,) = cat.errors
    assert (e.line, e.satellite_number, e.name) == (6, 25544, "ISS (ZARYA)")
    assert e.what == "checksum 0 in column 69 does not match the computed 1"
    assert len(sa.read_catalogue(text, verify_checksums=False)) == 3
    with pytest.raises(ValueError, match=r"parse_tle: line 6: checksum 0"):
        sa.parse_tle(text)


@pytest.mark.parametrize("text", ["", "\n  \n", "# only a comment\n"])
def test_no_set_is_an_error_as_on_the_command_line(text):
    with pytest.raises(ValueError, match=r"parse_tle: no two-line set in the text"):
        sa.parse_tle(text)
    assert len(sa.read_catalogue(text)) == 0


@pytest.mark.skipif(SGP4_DIR is None, reason="python3-sgp4 is not installed")
@pytest.mark.parametrize("form", ["sample_omm.csv", "sample_omm.xml"])
def test_the_sample_omms_give_the_set_of_their_digits(form):
    (omm,) = sa.parse_omm(open(os.path.join(SGP4_DIR, form), "rb").read())
    (tle,) = sa.parse_tle("VANGUARD 1\n"
                          "1 00005U 58002B   20287.20333880 -.00000016  00000-0 -22483-4 0  9998\n"
                          "2 00005  34.2443 225.5254 1845686 162.2516 205.2356 10.84869164218149\n")
    same(omm, tle)
    # SGP4 runs on it, and the peer agrees.
    r, v, err = sa.Sgp4(omm).propagate_minutes(np.array([0, 60, 720], dtype=np.longdouble))
    sat = sgp4.api.Satrec.twoline2rv(*sa.TwoLineElements.lines(tle))
    for k, m in enumerate([0, 60, 720]):
        e, rp, vp = sat.sgp4_tsince(m)
        assert err[k] == 0 and e == 0
        assert np.max(np.abs(r[k] - np.array(rp, dtype=np.longdouble))) < 2e-7


def test_omm_json_round_trip_and_the_forms_of_a_catalogue():
    sets = sa.parse_tle(ISS + VANGUARD)
    text = sa.omm_json(sets)
    assert text.startswith('[\n{"OBJECT_NAME":"ISS (ZARYA)","OBJECT_ID":"1998-067A","EPOCH":"2019-12-09T16:38:29.363424"')
    back = sa.parse_omm(text)
    for a, b in zip(back, sets):
        same(a, b)
    assert sa.omm_json(sets[1]).startswith('{"OBJECT_NAME":"","OBJECT_ID":"1958-002B"')
    cat = sa.read_omm("CCSDS_OMM_VERS = 2.0\nOBJECT_NAME = X\nEPOCH = 2020-01-01T00:00:00\nMEAN_MOTION = 15\n"
                      "ECCENTRICITY = 1.5\n", "kvn")
    assert len(cat) == 0
    (e,) = cat.errors
    assert e.line == 5 and e.name == "X" and e.what == 'ECCENTRICITY = "1.5" is not in [0, 1)'


@pytest.mark.parametrize("call,exc,message", [
    (lambda: sa.parse_omm("[{]"), ValueError, r"parse_omm: line 1: the JSON is broken"),
    (lambda: sa.parse_omm("<omm>", "xml"), ValueError, r"parse_omm: line 1: the XML is broken: <omm> is not closed"),
    (lambda: sa.parse_omm("x", "yaml"), ValueError, r'format = "yaml" is not one of auto, xml, kvn, csv, json'),
    (lambda: sa.read_catalogue(5), TypeError, r"read_catalogue: text must be str or bytes, not int"),
])
def test_bad_input(call, exc, message):
    with pytest.raises(exc, match=message):
        call()
