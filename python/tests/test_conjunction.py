"""The probability of collision and the conjunction data messages from Python:
the published 2D values of the 53 real messages, the same result from the
states and covariances as from the message, the refusals, and the messages
read, made and written."""

import csv
import os

import numpy as np
import pytest

import satastro

DATA = os.path.join(os.path.dirname(__file__), "..", "..", "tests", "data", "cdm")
FIRST = os.path.join(DATA, "000020580_conj_000022015_20210315_212955_20210313_065123.cdm")
NPD = os.path.join(DATA, "OmitronTestCase_Test07_NonPDCovariance.cdm")


def published():
    with open(os.path.join(DATA, "expected.csv"), newline="") as f:
        return [r for r in csv.DictReader(f) if r["pc_2d_foster"] and r["miss_m"]]


def test_published_2d_values():
    rows = published()
    assert len(rows) == 53
    worst = 0
    for row in rows:
        r = satastro.pc(os.path.join(DATA, row["file"]), hbr_m=float(row["hbr_m"]))
        assert isinstance(r.pc, np.longdouble)
        worst = max(worst, abs(r.pc / np.longdouble(row["pc_2d_foster"]) - 1))
    assert worst < 1e-5


def test_states_and_covariances_give_the_message_result():
    cdm = satastro.read_cdm(FIRST)
    a, b = cdm.objects
    from_message = satastro.pc(cdm)
    from_states = satastro.pc(primary=(a.position_km, a.velocity_kms, a.covariance[:6, :6]),
                              secondary=(b.position_km, b.velocity_kms, b.covariance[:6, :6]), hbr_m=cdm.hbr_m)
    assert from_states.pc == from_message.pc
    assert from_message.as_dict() == {"pc": from_message.pc, "method": "foster", "miss_m": from_message.miss_m,
                                      "vrel_mps": from_message.vrel_mps, "flags": []}
    for method in ("chan", "alfano-max"):
        assert satastro.pc(cdm, method=method).method == method
    assert satastro.pc(cdm, method="alfano-max").pc > from_message.pc


@pytest.mark.parametrize("call, error, message", [
    (lambda: satastro.pc(NPD, npd="refuse"), ValueError, "the secondary's position covariance is not positive semidefinite"),
    (lambda: satastro.pc(FIRST, hbr_m=-1), ValueError, "hbr_m = -1 is not a finite number > 0"),
    (lambda: satastro.pc(FIRST, method="patera"), ValueError, "is not one of foster, chan, alfano-max"),
    (lambda: satastro.pc(primary=([7000, 0, 0], [0, 7.5, 0], np.eye(3, dtype=np.longdouble)), secondary=([7000, 1, 0], [0, 0, 7.5], None),
                         hbr_m=10), TypeError, "primary.covariance: expected shape (6, 6)"),
    (lambda: satastro.pc(primary=([7000, 0, 0], [0, 7.5, 0], None), secondary=([7000, 1, 0], [0, 0, 7.5], None),
                         hbr_m=10), ValueError, "no covariance"),
    (lambda: satastro.pc(FIRST, primary=([7000, 0, 0], [0, 7.5, 0], None)), ValueError, "not both"),
    (lambda: satastro.parse_cdm("CCSDS_CDM_VERS = 1.0\nCREATION_DATE 2020"), ValueError,
     "parse_cdm: line 2: CREATION_DATE: \"CREATION_DATE 2020\" is not KEYWORD = value or COMMENT"),
])
def test_refusals(call, error, message):
    with pytest.raises(error) as e:
        call()
    assert message in str(e.value)


def test_repaired_covariance_is_flagged():
    r = satastro.pc(NPD, hbr_m=20)
    assert "covariance_repaired" in r.flags and 0 <= r.pc < 1e-6


def test_messages_read_made_and_written():
    cdm = satastro.read_cdm(NPD)
    assert cdm.collision_probability is None
    assert cdm.objects[1].covariance.shape == (8, 8)
    assert cdm.tca_time.iso_utc() == "2017-02-02T23:14:54.330Z"
    for text in (cdm.kvn(), cdm.xml(), satastro.cdm_kvn(cdm), satastro.cdm_xml(cdm)):
        back = satastro.parse_cdm(text)
        for x, y in zip(back.objects, cdm.objects):
            assert (x.covariance == y.covariance).all() and (x.position_km == y.position_km).all()
    r = satastro.pc(cdm, hbr_m=20)
    a = satastro.CdmObject("38752", "PRIMARY", cdm.objects[0].position_km, cdm.objects[0].velocity_kms,
                           cdm.objects[0].covariance[:6, :6])
    made = satastro.make_cdm(cdm.tca_time, a, cdm.objects[1], "SATASTRO", "TEST", r)
    text = made.kvn()
    assert "COLLISION_PROBABILITY_METHOD         = FOSTER-1992\n" in text
    again = satastro.parse_cdm(text)
    assert again.hbr_m == 20 and again.objects[0].name == "PRIMARY"
    assert abs(again.miss_distance_m - r.miss_m) < 1e-9
