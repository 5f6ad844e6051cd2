"""The orbit data messages and the covariance: `satastro propagate --format
oem` read by a second reader written here from the message's definition (a
KVN text of header keywords, META_START ... META_STOP metadata, ephemeris
lines "epoch x y z vx vy vz", and COVARIANCE_START ... COVARIANCE_STOP
blocks of an EPOCH, a COV_REF_FRAME and the lower triangle in six rows),
and by the package; Covariance and its frames; the messages' round trips."""

import os
import re
import subprocess

import numpy as np
import pytest

import satastro

START = "2020-01-01T00:00:00Z,7000,0,0,0,7.5,1"
SIGMAS = "0.1,0.2,0.3,1e-4,2e-4,3e-4"


def cli(*args):
    program = os.environ.get("SATASTRO_CLI")
    if not program:
        pytest.skip("SATASTRO_CLI (the satastro program of the CMake build) not set")
    r = subprocess.run([program, *args], capture_output=True, text=True, timeout=300,
                       env=dict(os.environ, SOURCE_DATE_EPOCH="1700000000"))
    assert r.returncode == 0, r.stderr
    return r.stdout


def read_oem_kvn(text):
    """An OEM's KVN text: the header's keywords, and each segment's metadata,
    states (epoch text, six longdouble) and covariances (epoch, frame, 6x6)."""
    header, segments = {}, []
    section, cov = "header", None
    for number, raw in enumerate(text.splitlines(), 1):
        line = raw.strip()
        if not line or line.startswith("COMMENT"):
            continue
        if line == "META_START":
            segments.append({"metadata": {}, "states": [], "covariances": []})
            section = "metadata"
        elif line == "META_STOP":
            section = "data"
        elif line == "COVARIANCE_START":
            section = "covariance"
        elif line == "COVARIANCE_STOP":
            section = "data"
        elif section in ("header", "metadata") or (section == "covariance" and "=" in line):
            key, value = (part.strip() for part in line.split("=", 1))
            assert re.fullmatch(r"[A-Z0-9_]+", key), (number, line)
            value = re.sub(r"\s*\[[^\]]*\]$", "", value)
            if section == "header":
                header[key] = value
            elif section == "metadata":
                segments[-1]["metadata"][key] = value
            elif key == "EPOCH":
                cov = {"epoch": value, "frame": None, "rows": []}
                segments[-1]["covariances"].append(cov)
            else:
                assert key == "COV_REF_FRAME", (number, line)
                cov["frame"] = value
        elif section == "data":
            words = line.split()
            assert len(words) in (7, 10), (number, line)
            segments[-1]["states"].append((words[0], np.array([np.longdouble(w) for w in words[1:7]])))
        else:
            row = [np.longdouble(w) for w in line.split()]
            assert len(row) == len(cov["rows"]) + 1, (number, line)
            cov["rows"].append(row)
    for segment in segments:
        for cov in segment["covariances"]:
            m = np.zeros((6, 6), dtype=np.longdouble)
            for i, row in enumerate(cov["rows"]):
                for j, v in enumerate(row):
                    m[i, j] = m[j, i] = v
            cov["matrix"] = m
    return header, segments


def test_propagate_oem_read_by_both_readers():
    text = cli("propagate", "--state", START, "--span", "3600", "--every", "600", "--forces", "central",
               "--covariance", SIGMAS, "--format", "oem")
    header, segments = read_oem_kvn(text)
    assert header["CCSDS_OEM_VERS"] == "3.0" and header["CREATION_DATE"] == "2023-11-14T22:13:20.000"
    (segment,) = segments
    meta = segment["metadata"]
    assert (meta["CENTER_NAME"], meta["REF_FRAME"], meta["TIME_SYSTEM"]) == ("EARTH", "EME2000", "UTC")
    assert meta["START_TIME"] == segment["states"][0][0] and meta["STOP_TIME"] == segment["states"][-1][0]
    assert len(segment["states"]) == 7 and len(segment["covariances"]) == 7

    # The package reads the same states and covariances, to the bit.
    oem = satastro.parse_oem(text)
    (mine,) = oem.segments
    for (epoch, state), theirs in zip(segment["states"], mine.states):
        assert epoch == theirs.epoch
        assert np.array_equal(state[:3], theirs.position) and np.array_equal(state[3:], theirs.velocity)
    for cov, theirs in zip(segment["covariances"], mine.covariances):
        assert (cov["epoch"], cov["frame"]) == (theirs.epoch, theirs.ref_frame) == (theirs.epoch, "RTN")
        assert np.array_equal(cov["matrix"], theirs.matrix)

    # Every digit: the states are those of JSON with 21 digits (read as text
    # into longdouble, not through a float).
    lines = cli("propagate", "--state", START, "--span", "3600", "--every", "600", "--forces", "central",
                "--format", "json", "--digits", "21").splitlines()
    keys = ["x_km", "y_km", "z_km", "vx_km_s", "vy_km_s", "vz_km_s"]
    for line, (_, state) in zip(lines, segment["states"]):
        values = [np.longdouble(re.search(f'"{k}":([^,}}]+)', line).group(1)) for k in keys]
        assert np.array_equal(np.array(values), state)

    # The covariance at the start is the sigmas', later the Propagator's own
    # propagate_covariance, RTN.
    s0 = [float(x) for x in SIGMAS.split(",")]
    assert np.allclose(np.diag(segment["covariances"][0]["matrix"]).astype(float), np.square(s0), rtol=1e-15, atol=0)
    start = satastro.State(satastro.Time("2020-01-01T00:00:00Z"), [7000, 0, 0], [0, 7.5, 1])
    p = satastro.Propagator(satastro.ForceModel.central(), step_s=300)
    times = satastro.Time.parse([e + "Z" for e, _ in segment["states"]])
    covs = p.propagate_covariance(satastro.Covariance.from_sigmas(start, "rtn", s0), times)
    for cov, theirs in zip(segment["covariances"], covs):
        assert theirs.frame == "rtn"
        scale = np.sqrt(np.outer(np.diag(theirs.matrix), np.diag(theirs.matrix)))
        assert np.max(np.abs((cov["matrix"] - theirs.matrix) / scale)) < 1e-12

    # The trajectory of the message gives its states back at their epochs.
    trajectory = oem.trajectory()
    at = trajectory(satastro.Time(segment["states"][3][0] + "Z"))
    assert np.array_equal(at.position, segment["states"][3][1][:3])


def test_stm_in_json():
    rows = cli("propagate", "--state", START, "--span", "1200", "--every", "600", "--forces", "central", "--stm",
               "--format", "json", "--digits", "21").splitlines()
    import json
    records = [json.loads(r) for r in rows]
    assert np.array_equal(np.array(records[0]["stm"]), np.eye(6))
    p = satastro.Propagator(satastro.ForceModel.central(), step_s=300, stm=True)
    start = satastro.State(satastro.Time("2020-01-01T00:00:00Z"), [7000, 0, 0], [0, 7.5, 1])
    p.ephemeris(start, satastro.Time.parse(["2020-01-01T00:00:00Z", "2020-01-01T00:10:00Z", "2020-01-01T00:20:00Z"]))
    for record, phi in zip(records, p.stm):
        assert np.allclose(np.array(record["stm"], dtype=float), phi.astype(float), rtol=1e-15, atol=1e-15)


def test_covariance_frames_and_checks():
    start = satastro.State(satastro.Time("2020-01-01T00:00:00Z"), [7000, 0, 0], [0, 7.5, 1])
    rtn = satastro.Covariance.from_sigmas(start, "rtn", [1, 2, 3, 1e-3, 2e-3, 3e-3])
    fixed = rtn.to("fixed")
    assert fixed.frame == "fixed" and fixed.matrix.dtype == np.longdouble
    assert np.allclose(fixed.to("rtn").matrix.astype(float), rtn.matrix.astype(float), rtol=0, atol=1e-15)
    # R is along x here: the radial sigma is the x one.
    assert fixed.sigmas[0] == pytest.approx(1.0, abs=1e-15)
    bad = np.eye(6, dtype=np.longdouble)
    bad[0, 0] = -1
    with pytest.raises(ValueError):
        satastro.Covariance(start, "fixed", bad)
    with pytest.raises(ValueError, match="6 x 6"):
        satastro.Covariance(start, "fixed", np.eye(5, dtype=np.longdouble))


def test_messages_round_trip_and_refusals(tmp_path):
    start = satastro.State(satastro.Time("2020-01-01T00:00:00Z"), [7000, 0, 0], [0, 7.5, 1])
    p = satastro.Propagator(satastro.ForceModel.central(), step_s=60)
    times = satastro.Time.parse([f"2020-01-01T00:{m:02d}:00Z" for m in range(0, 20, 2)])
    states = p.ephemeris(start, times)
    covs = p.propagate_covariance(satastro.Covariance.from_sigmas(start, "rtn", [0.1] * 3 + [1e-4] * 3), times)
    oem = satastro.oem_of_states(states, object_name="TEST", covariances=covs)
    for text in (satastro.oem_kvn(oem), satastro.oem_xml(oem)):
        back = satastro.parse_oem(text)
        for a, b in zip(oem.segments[0].states, back.segments[0].states):
            assert a.epoch == b.epoch and np.array_equal(a.position, b.position) and np.array_equal(a.velocity, b.velocity)
        for a, b in zip(oem.segments[0].covariances, back.segments[0].covariances):
            assert np.array_equal(a.matrix, b.matrix)
    opm = satastro.opm_of_state(states[3], covariance=covs[3], object_name="TEST")
    path = tmp_path / "state.opm"
    path.write_text(satastro.opm_kvn(opm))
    back = satastro.read_opm(str(path))
    assert back.state() == states[3]
    assert np.array_equal(back.covariance.matrix, opm.covariance.matrix)
    assert satastro.parse_opm(satastro.opm_xml(opm)).state() == states[3]
    with pytest.raises(ValueError, match=r"parse_oem: line 1: CCSDS_OEM_VERS: \"9.0\" is not a version"):
        satastro.parse_oem("CCSDS_OEM_VERS = 9.0\nCREATION_DATE = 2020-01-01T00:00:00\nORIGINATOR = X\n")
    with pytest.raises(ValueError, match="format = 'json'"):
        satastro.parse_opm("", format="json")
