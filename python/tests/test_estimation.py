"""Orbit determination from Python: simulated observations, the batch
estimator, the tracking data message round trip, two-line fits accepted by
python-sgp4, and the errors that name their cause."""
import numpy as np
import pytest

import satastro as sa
from satastro import od

L = np.longdouble
T0 = sa.Time.parse("2026-03-20T00:00:00Z")
TRUTH = sa.from_elements(T0, 6378.1363 + 500.0, 0.001, 51.6, 40.0, 250.0, 10.0)
STATIONS = [sa.Station(48.2, 16.37, 0.2, name="VIE", mask=5), sa.Station(-31.0, 116.0, 0.3, name="PER", mask=5),
            sa.Station(35.0, -106.0, 1.6, name="ABQ", mask=5)]


@pytest.fixture(scope="module")
def trajectory():
    p = sa.Propagator(sa.ForceModel.geopotential(), 60)
    return p.ephemeris(TRUTH, T0.plus_seconds(np.arange(0, 43201, 60, dtype=L)))


def test_batch_converges_from_far(trajectory):
    data = sa.simulate(trajectory, STATIONS, ["range", "range-rate", "azel"], noise_seed=2)
    start = sa.State(T0, TRUTH.position + np.array([6, -8, 0], dtype=L), TRUTH.velocity + np.array([0, 0, 0.01], dtype=L))
    r = od.batch(data, start, sa.ForceModel.geopotential())
    assert r.converged and r.iterations <= 10
    assert np.linalg.norm((r.estimate.position - TRUTH.position).astype(float)) < 0.01  # half a day: a few metres
    assert r.covariance.shape == (6, 6) and r.covariance.dtype == L
    assert abs(float(r.rms[-1]) - 1) < 0.15
    assert len(r.residuals["value"]) == sum(len(m.value) for m in data)


def test_tdm_round_trip(trajectory):
    data = sa.simulate(trajectory, STATIONS, ["range", "azel"])
    for form in ("kvn", "xml"):
        back = sa.measurements_from_tdm(sa.tdm_text(data, form), STATIONS)
        assert sorted(m.type for m in back) == sorted(m.type for m in data)


def test_fit_tle_accepted_by_sgp4(trajectory):
    sgp4 = pytest.importorskip("sgp4.api")
    f = sa.fit_tle(trajectory, T0, 99001, "FIT")
    assert f["converged"] and f["rms_km"] < 1
    line1, line2 = f["elements"].lines()
    s = sgp4.Satrec.twoline2rv(line1, line2)
    assert s.satnum == 99001 and s.error == 0


def test_errors_name_their_cause(trajectory):
    with pytest.raises(ValueError, match="sigma\\[0\\] = 0"):
        sa.Measurement.range(STATIONS[0], T0, 1000, 0)
    with pytest.raises(ValueError, match="is not a kind"):
        sa.simulate(trajectory, STATIONS, ["sonar"])
    two = sa.simulate(trajectory, STATIONS, ["range"])[:2]
    with pytest.raises(ValueError, match="estimated parameters"):
        od.batch(two, TRUTH)
