/// \file
/// The covariance of an orbit state (and of force parameters), in the fixed
/// system or in the radial, transverse, normal axes of the orbit, and its
/// propagation by the state transition matrix with optional process noise.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

#include <satastro/propagator.h>
#include <satastro/state.h>
#include <satastro/variational.h>

namespace satastro {

/// The axes of a covariance.
enum class CovarianceFrame {
  Fixed,  ///< the fixed system of State (mean equator and equinox of J2000.0)
  RTN,    ///< radial, transverse (in the orbit plane, along the motion), normal (along r x v) of the reference state
};

/// The name of a frame: "fixed" or "rtn".
const char* covariance_frame_name(CovarianceFrame frame);

/// The frame of a name, in any case: "fixed" (also "j2000", "eme2000",
/// "gcrf", "icrf", "inertial"), "rtn" (also "rsw", "ric", "qsw").
///
/// Notes:
///  - Throws satastro::error quoting the text for any other name.
CovarianceFrame covariance_frame_from_name(std::string_view name);

struct ProcessNoise;

/// The covariance of a state (x, y, z, vx, vy, vz; km, km/s) and of force
/// parameters after it, with the state it is about and its axes.
///
/// Notes:
///  - Dimension n = 6 + parameters().size(), the matrix row-major, n x n;
///    km^2, km^2/s, km^2/s^2, and the parameters' units (cd, cr are
///    dimensionless).
///  - RTN axes: R along r, N along r x v, T = N x R, of the reference
///    state. The velocity part is turned by the same rotation (the
///    convention of the CCSDS messages: no term of the frame's rotation).
///  - A value: checked when made, immutable after.
class Covariance {
 public:
  /// A covariance from its matrix.
  ///
  /// Given:
  ///  - reference: the state the covariance is about (its epoch, and the
  ///    axes of RTN); frame: the axes of matrix.
  ///  - matrix: n x n row-major, n = 6 + parameters.size().
  ///  - parameters: the force parameters after the state (each at most once).
  ///
  /// Notes:
  ///  - Throws satastro::error for a matrix of the wrong size, an entry
  ///    that is not finite, a negative variance, an asymmetry of more than
  ///    1e-9 of sqrt(P_ii P_jj) (naming the entries and their values), or a
  ///    matrix that is not positive semi-definite: the correlation matrix
  ///    D^-1 P D^-1 (D the standard deviations) has an eigenvalue below
  ///    -1e-6 (the rounding of matrices written to 7 digits stays above),
  ///    named with its value. The matrix is kept symmetric (the mean of
  ///    P_ij and P_ji).
  Covariance(const State& reference, CovarianceFrame frame, std::vector<long double> matrix,
             std::vector<ForceParameter> parameters = {});

  /// A diagonal covariance of the state from its standard deviations.
  ///
  /// Given:
  ///  - sigmas: x, y, z (km) and vx, vy, vz (km/s) in frame (R, T, N, RD,
  ///    TD, ND for RTN); each finite and >= 0.
  static Covariance from_sigmas(const State& reference, CovarianceFrame frame, const std::array<long double, 6>& sigmas);

  /// The state the covariance is about.
  const State& reference() const { return reference_; }
  /// Its moment.
  const Time& epoch() const { return reference_.epoch; }
  /// Its axes.
  CovarianceFrame frame() const { return frame_; }
  /// n = 6 + the number of parameters.
  std::size_t dimension() const { return parameters_.size() + 6; }
  /// The force parameters after the state.
  const std::vector<ForceParameter>& parameters() const { return parameters_; }
  /// The matrix, row-major n x n.
  const std::vector<long double>& matrix() const { return matrix_; }
  /// Entry (i, j), from 0; throws satastro::error outside the matrix.
  long double operator()(std::size_t i, std::size_t j) const;
  /// The standard deviations of the six state components (square roots of
  /// the diagonal).
  std::array<long double, 6> sigmas() const;

  /// The same covariance in other axes (of the same reference state).
  Covariance to(CovarianceFrame frame) const;

  /// The rotation from the fixed system to the RTN axes of a state: rows
  /// R, T, N in fixed components. Throws satastro::error for a state with
  /// r x v = 0 (no orbit plane).
  static std::array<Vec3, 3> rtn_axes(const State& s);

 private:
  friend std::vector<Covariance> propagate_covariance(Propagator&, const Covariance&, std::span<const Time>,
                                                      const ProcessNoise&);
  Covariance(const State& reference, CovarianceFrame frame, std::vector<long double> matrix,
             std::vector<ForceParameter> parameters, bool checked);
  State reference_;
  CovarianceFrame frame_;
  std::vector<long double> matrix_;
  std::vector<ForceParameter> parameters_;
};

/// The noise of unmodelled accelerations added to a propagated covariance:
/// isotropic, the same in every direction.
struct ProcessNoise {
  /// The kinds of noise.
  enum class Kind {
    None,         ///< no noise: P(t) = Phi P0 Phi^T
    White,        ///< white acceleration noise of spectral density q
    GaussMarkov,  ///< first-order Gauss-Markov acceleration of deviation sigma and time constant tau
  };
  Kind kind = Kind::None;     ///< the kind
  long double q = 0.0L;       ///< White: spectral density, km^2/s^3 per axis
  long double sigma = 0.0L;   ///< GaussMarkov: the steady deviation, km/s^2 per axis
  long double tau_s = 0.0L;   ///< GaussMarkov: the time constant, s
  long double step_s = 60.0L; ///< the longest interval over which the noise is added at once, s

  /// White noise of spectral density q (km^2/s^3, >= 0).
  static ProcessNoise white(long double q);
  /// A Gauss-Markov acceleration of steady deviation sigma (km/s^2, >= 0)
  /// and time constant tau_s (s, > 0).
  static ProcessNoise gauss_markov(long double sigma, long double tau_s);
};

/// A covariance carried along a trajectory by the state transition matrix.
///
/// Given:
///  - propagator: the propagator of the trajectory (its model and steps);
///    its variational setting is set for the call and put back after.
///  - start: the covariance at the start of the trajectory, its reference
///    the start state; with parameters, the propagator's model must have
///    their forces.
///  - at: the moments, in one direction from the start (as ephemeris).
///  - noise: the process noise (none by default).
///
/// Returned:
///  - the covariance at each moment, in the frame of start (RTN of each
///    propagated state for an RTN start), its reference the propagated
///    state: P(t) = T P0 T^T with T = [[Phi, Psi], [0, I]] (Psi the
///    parameter columns).
///
/// Notes:
///  - White noise adds, over each interval dt (at most noise.step_s, the
///    intervals ending at the moments), q [[dt^3/3 I, dt^2/2 I],
///    [dt^2/2 I, dt I]] carried on by the transition from the interval's
///    end; a Gauss-Markov acceleration b (b' = -b/tau + w, steady
///    deviation sigma, uncorrelated with the start) enters as three more
///    states, acting as a constant acceleration within each interval.
///  - Throws as Propagator::ephemeris, and satastro::error for a noise
///    that is not finite or out of range.
std::vector<Covariance> propagate_covariance(Propagator& propagator, const Covariance& start,
                                             std::span<const Time> at, const ProcessNoise& noise = {});

}  // namespace satastro
