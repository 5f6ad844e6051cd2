/// \file
/// Batch least-squares orbit determination: the state at an epoch (and
/// constant measurement biases) that best fits a set of observations, by
/// Gauss-Newton iterations on the Propagator's trajectory and its state
/// transition matrix, with a Levenberg-Marquardt fallback, an optional a
/// priori covariance and the editing of outliers.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <satastro/covariance.h>
#include <satastro/error.h>
#include <satastro/measurements.h>
#include <satastro/propagator.h>

namespace satastro {

/// Why an estimation failed.
enum class EstimationFailure {
  TooFewMeasurements,  ///< fewer accepted scalar observations than estimated parameters
  SingularNormalMatrix,  ///< the observations do not determine a parameter (or a combination)
};

/// The error an estimation throws when it cannot go on: what failed and why.
class estimation_error : public error {
 public:
  /// An error of a reason with its message.
  estimation_error(EstimationFailure reason, const std::string& what) : error(what), reason_(reason) {}
  /// The reason.
  EstimationFailure reason() const { return reason_; }

 private:
  EstimationFailure reason_;
};

/// The settings of a batch estimation.
struct BatchOptions {
  int max_iterations = 20;             ///< the most evaluations of the residuals (>= 1)
  /// Converged when the weighted RMS changes by less than this fraction of
  /// itself from one accepted iteration to the next (> 0).
  long double rms_tolerance = 1.0E-3L;
  /// Residual editing: an observation's component is edited (left out of
  /// the fit, kept in the residuals) when |residual| / sigma exceeds
  /// edit_sigma times the larger of 1 and the previous accepted iteration's
  /// weighted RMS. The default 3 edits 0.27 % of Gaussian data at
  /// convergence and nothing while a far start inflates the RMS; the first
  /// iteration edits nothing. 0 or infinity: no editing.
  long double edit_sigma = 3.0L;
  /// The a priori covariance of the initial state (6x6, any frame of
  /// Covariance), or none: the observations alone.
  std::optional<Covariance> apriori;
  /// The Earth's orientation for the stations.
  EarthOrientation orientation;
  /// Whether the observations enter by time (see batch_least_squares):
  /// first those within one orbital period of the first guess beyond the
  /// observation nearest the epoch, the window doubling with each accepted
  /// iteration until it holds them all. false: all from the start.
  bool progressive = true;
};

/// The residual of one component of one observation at the estimate.
struct Residual {
  std::size_t measurement = 0;  ///< the index of the observation in the input
  std::size_t component = 0;    ///< the component (0 for range, 1 for elevation, ...)
  long double value = 0.0L;     ///< observed - computed, km, km/s or rad (with the estimated biases)
  long double normalized = 0.0L;  ///< value / sigma
  bool accepted = true;         ///< false: edited, not in the fit
};

/// What a batch estimation gives.
struct BatchResult {
  State estimate;                      ///< the state at the epoch of the initial state, fixed system
  Covariance covariance;               ///< its 6x6 covariance, fixed system, km and km/s
  std::vector<std::string> bias_names; ///< the estimated biases, "NAME[k]" for component k of bias NAME
  std::vector<long double> biases;     ///< their values, in the units of their observations
  /// The covariance of every estimated parameter (state, then biases),
  /// row-major, (6 + biases)^2.
  std::vector<long double> full_covariance;
  std::vector<Residual> residuals;     ///< every component of every observation, at the estimate
  std::vector<long double> rms;        ///< the weighted RMS of each iteration (at its start point)
  int iterations = 0;                  ///< the evaluations made
  bool converged = false;              ///< whether the RMS criterion was met
  std::string message;                 ///< why it stopped
  std::size_t accepted = 0;            ///< accepted components at the estimate
  std::size_t edited = 0;              ///< edited components at the estimate
};

/// The state at an epoch that fits observations best in the weighted
/// least-squares sense.
///
/// Given:
///  - propagator: the dynamics (any force model, fixed or adaptive steps);
///    its variational setting is turned on for the call and restored.
///  - measurements: the observations (at least one), in any order, before
///    or after the epoch.
///  - initial: the first guess; its epoch is the epoch of the estimate.
///  - options: iterations, convergence, editing, a priori, orientation.
///
/// Returned:
///  - the estimate at the evaluated point of lowest weighted RMS, its
///    covariance (the inverse of the normal matrix, the a priori
///    included), the residuals there, the RMS per iteration. Weighted RMS
///    = sqrt(sum (residual/sigma)^2 / m) over the m accepted components.
///
/// Notes:
///  - Each iteration solves (N + lambda diag N) dx = b with N = H^T W H (+
///    P0^-1), b = H^T W y (+ P0^-1 (x0 - x)), H the partials of the
///    observations through the state transition matrix, scaled by diag N
///    and factored by Cholesky. lambda is 0 (Gauss-Newton) until a step
///    raises the RMS; the step is then retried from the better point with
///    lambda 1e-3, times 10 while the RMS still rises, divided by 10 after
///    each success (Levenberg-Marquardt).
///  - With progressive (the default) the arc grows: while the window of
///    observations in use is shorter than the whole, each accepted
///    iteration doubles it and the next is taken as accepted (its RMS is
///    over more data); editing starts once the window is whole, and so
///    does the convergence test. The RMS of such an iteration is that of
///    its window.
///  - The estimated biases are those named by the observations'
///    bias_name, one per component.
///  - Not converging in max_iterations, or lambda passing 1e8, returns the
///    best point with converged false and the reason in message.
///  - Throws estimation_error (TooFewMeasurements) when fewer components
///    are accepted than parameters are estimated, (SingularNormalMatrix)
///    naming the parameter the observations do not determine; satastro::
///    error for a bad observation (as check_measurement), bias names shared
///    by observations of different kinds, bad options (named with their
///    values), and as the Propagator.
BatchResult batch_least_squares(Propagator& propagator, std::span<const Measurement> measurements,
                                const State& initial, const BatchOptions& options = {});

/// The squared Mahalanobis distance of a state from an estimate with its
/// covariance: d^T P^-1 d with d the difference of the six components.
///
/// Notes:
///  - Throws satastro::error for different epochs, a covariance that is not
///    6x6 plus parameters, or one that is not positive definite.
long double mahalanobis_squared(const State& truth, const State& estimate, const Covariance& covariance);

}  // namespace satastro
