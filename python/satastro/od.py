"""Orbit determination: batch least squares on the Propagator.

    import satastro
    from satastro import od
    result = od.batch(measurements, initial_state, satastro.ForceModel.geopotential(), step=60)
    result.estimate, result.covariance, result.rms, result.residuals

Measurements come from ``satastro.Measurement`` (range, range_rate, az_el,
ra_dec, position), ``satastro.simulate`` or
``satastro.measurements_from_tdm``.
"""

from . import _satastro

Measurement = _satastro.Measurement
BatchResult = _satastro.BatchResult
simulate = _satastro.simulate
predict = _satastro.predict
measurements_from_tdm = _satastro.measurements_from_tdm
tdm_text = _satastro.tdm_text
fit_tle = _satastro.fit_tle


def batch(measurements, initial, force_model=None, *, propagator=None, step=60, max_iterations=20,
          rms_tolerance=1e-3, edit_sigma=3, progressive=True):
    """The state at ``initial``'s epoch that fits ``measurements`` best.

    Give a ``force_model`` (a Propagator of fixed ``step`` seconds is made)
    or a ``propagator`` (fixed or adaptive steps). Gauss-Newton with a
    Levenberg-Marquardt fallback; residuals beyond ``edit_sigma`` sigma
    (times the weighted RMS when above 1) are edited; converged when the
    weighted RMS changes by less than ``rms_tolerance`` of itself. Returns
    a BatchResult (estimate, covariance 6x6, rms per iteration, residuals,
    iterations, converged, message); raises ValueError naming why for too
    few measurements or a singular normal matrix.
    """
    if propagator is None:
        if force_model is None:
            force_model = _satastro.ForceModel.geopotential()
        propagator = _satastro.Propagator(force_model, step)
    return _satastro.od_batch(list(measurements), initial, propagator, max_iterations, rms_tolerance, edit_sigma,
                              progressive)
