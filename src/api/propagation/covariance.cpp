/*
 * Keeps the uncertainty of an orbit state as a symmetric matrix, six state entries and then the
 * force parameters, and carries it between frames and through time. Matrices from outside pass the
 * constructor's full checks; those computed here from a checked one skip them. Propagation works
 * in the fixed frame: it puts the propagator in variational mode, runs it, then reads the
 * sensitivities of that run and applies them as T P T^T, directly for each moment without noise,
 * or step by step over a finer grid with noise. Each result returns to the frame of the start,
 * using the RTN axes of its own moment.
 */
#include <satastro/covariance.h>

#include <cctype>
#include <cmath>
#include <string>
#include <utility>

#include <satastro/error.h>
#include <satastro/unmathfn.h>

#include "../internal/common.h"

namespace satastro {

using internal::num;

namespace {

// Square matrices of order n, row-major.
using Mat = std::vector<long double>;

Mat identity(std::size_t n) {
  Mat m(n * n, 0.0L);
  for (std::size_t i = 0; i < n; ++i) m[i * n + i] = 1.0L;
  return m;
}

// Adds whole rows of b scaled by one entry of a. Zero entries are skipped, which saves much of the
// work for the block matrices used here, with their identity and zero parts.
Mat multiply(const Mat& a, const Mat& b, std::size_t n) {
  Mat c(n * n, 0.0L);
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t k = 0; k < n; ++k) {
      const long double x = a[i * n + k];
      if (x == 0.0L) continue;
      for (std::size_t j = 0; j < n; ++j) c[i * n + j] += x * b[k * n + j];
    }
  return c;
}

Mat transpose(const Mat& a, std::size_t n) {
  Mat t(n * n);
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = 0; j < n; ++j) t[j * n + i] = a[i * n + j];
  return t;
}

// A P A^T, kept symmetric.
Mat congruence(const Mat& a, const Mat& p, std::size_t n) {
  // Rounding leaves the two halves slightly different. Averaging each pair after every product
  // keeps the difference from building up over many steps.
  Mat c = multiply(multiply(a, p, n), transpose(a, n), n);
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = i + 1; j < n; ++j) c[i * n + j] = c[j * n + i] = 0.5L * (c[i * n + j] + c[j * n + i]);
  return c;
}

// The inverse by Gauss-Jordan elimination with partial pivoting; throws
// for a singular matrix.
Mat inverse(Mat a, std::size_t n, const std::string& who) {
  Mat inv = identity(n);
  for (std::size_t c = 0; c < n; ++c) {
    // The largest entry left in the column becomes the pivot, which limits the growth of rounding
    // errors. Row exchanges are applied to both matrices, so inv ends as the inverse of the matrix
    // as given.
    std::size_t piv = c;
    for (std::size_t r = c + 1; r < n; ++r)
      if (std::fabs(a[r * n + c]) > std::fabs(a[piv * n + c])) piv = r;
    if (!(a[piv * n + c] != 0.0L)) throw error(who + ": the state transition matrix is singular");
    if (piv != c)
      for (std::size_t j = 0; j < n; ++j) {
        std::swap(a[piv * n + j], a[c * n + j]);
        std::swap(inv[piv * n + j], inv[c * n + j]);
      }
    // Copied first because the loop overwrites the pivot itself at j = c; the factor f below is
    // copied for the same reason.
    const long double d = a[c * n + c];
    for (std::size_t j = 0; j < n; ++j) {
      a[c * n + j] /= d;
      inv[c * n + j] /= d;
    }
    for (std::size_t r = 0; r < n; ++r) {
      if (r == c) continue;
      const long double f = a[r * n + c];
      if (f == 0.0L) continue;
      for (std::size_t j = 0; j < n; ++j) {
        a[r * n + j] -= f * a[c * n + j];
        inv[r * n + j] -= f * inv[c * n + j];
      }
    }
  }
  return inv;
}

// The eigenvalues of a symmetric matrix by cyclic Jacobi rotations.
std::vector<long double> eigenvalues(Mat a, std::size_t n) {
  // Each rotation clears one off-diagonal pair but may refill earlier ones, so sweeps repeat until
  // the sum of squares is negligible, at most 60 times. The threshold is absolute, which suits a
  // correlation matrix with entries near 1.
  for (int sweep = 0; sweep < 60; ++sweep) {
    long double off = 0.0L;
    for (std::size_t i = 0; i < n; ++i)
      for (std::size_t j = i + 1; j < n; ++j) off += a[i * n + j] * a[i * n + j];
    if (off < 1.0E-36L) break;
    for (std::size_t p = 0; p < n; ++p)
      for (std::size_t q = p + 1; q < n; ++q) {
        const long double apq = a[p * n + q];
        if (apq == 0.0L) continue;
        const long double theta = (a[q * n + q] - a[p * n + p]) / (2.0L * apq);
        // The smaller root for the tangent, so the angle is at most 45 degrees. For [[2, 1], [1,
        // 2]] theta is 0, t is 1, c and s are 0.7071, and the diagonal becomes 1 and 3. The
        // explicit sign matters at theta = 0, where the pair still needs a rotation.
        const long double t = (theta >= 0.0L ? 1.0L : -1.0L) / (std::fabs(theta) + xm::sqrt(theta * theta + 1.0L));
        const long double c = 1.0L / xm::sqrt(t * t + 1.0L), s = t * c;
        for (std::size_t k = 0; k < n; ++k) {
          const long double akp = a[k * n + p], akq = a[k * n + q];
          a[k * n + p] = c * akp - s * akq;
          a[k * n + q] = s * akp + c * akq;
        }
        // The rows are rotated after the columns: both halves are needed for a similarity
        // transform, which keeps the eigenvalues.
        for (std::size_t k = 0; k < n; ++k) {
          const long double apk = a[p * n + k], aqk = a[q * n + k];
          a[p * n + k] = c * apk - s * aqk;
          a[q * n + k] = s * apk + c * aqk;
        }
      }
  }
  std::vector<long double> e(n);
  for (std::size_t i = 0; i < n; ++i) e[i] = a[i * n + i];
  return e;
}

// The block rotation of the state (both 3-vectors) from the fixed system
// to RTN, the parameters untouched.
Mat rtn_rotation(const State& s, std::size_t n) {
  const std::array<Vec3, 3> ax = Covariance::rtn_axes(s);
  Mat m = identity(n);
  // The rows of each block are the RTN axes, so the matrix takes fixed components to RTN ones.
  // Position and velocity get the same rotation, with no term for the turning of the axes
  // themselves.
  for (std::size_t b = 0; b < 2; ++b)
    for (std::size_t i = 0; i < 3; ++i)
      for (std::size_t j = 0; j < 3; ++j) m[(3 * b + i) * n + 3 * b + j] = ax[i][j];
  return m;
}

std::string entry(std::size_t i, std::size_t j) {
  return "matrix[" + std::to_string(i) + "][" + std::to_string(j) + "]";
}

}  // namespace

// A value other than RTN gives "fixed". Both names returned here are accepted by
// covariance_frame_from_name.
const char* covariance_frame_name(CovarianceFrame frame) {
  return frame == CovarianceFrame::RTN ? "rtn" : "fixed";
}

CovarianceFrame covariance_frame_from_name(std::string_view name) {
  std::string low;
  // The cast to unsigned char is needed because tolower is undefined for negative values, which a
  // plain char may hold for non-ASCII bytes.
  for (const char c : name) low += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const char* f : {"fixed", "j2000", "eme2000", "gcrf", "icrf", "inertial"})
    if (low == f) return CovarianceFrame::Fixed;
  for (const char* f : {"rtn", "rsw", "ric", "qsw"})
    if (low == f) return CovarianceFrame::RTN;
  throw error("covariance_frame_from_name: \"" + std::string(name) +
              "\" is not a covariance frame (fixed, j2000, eme2000, gcrf, icrf, inertial; rtn, rsw, ric, qsw)");
}

// R points along the position, N along r x v, and T = N x R completes the right-handed set. For r
// = (7000, 0, 0) and v = (0, 7.5, 0), h is (0, 0, 52500), so N is the z axis and T the y axis. T
// follows the velocity exactly only where the velocity is perpendicular to the position.
std::array<Vec3, 3> Covariance::rtn_axes(const State& s) {
  const Vec3& r = s.position;
  const Vec3& v = s.velocity;
  const Vec3 h{r[1] * v[2] - r[2] * v[1], r[2] * v[0] - r[0] * v[2], r[0] * v[1] - r[1] * v[0]};
  const long double rn = xm::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]);
  const long double hn = xm::sqrt(h[0] * h[0] + h[1] * h[1] + h[2] * h[2]);
  // The negated comparisons also catch NaN, which would otherwise pass into the axes.
  if (!(rn > 0.0L) || !(hn > 0.0L) || !std::isfinite(rn) || !std::isfinite(hn))
    throw error("Covariance: the reference state at " + s.epoch.iso_utc(3) +
                " has no orbit plane (r x v = 0 or not finite): its RTN axes do not exist");
  const Vec3 R{r[0] / rn, r[1] / rn, r[2] / rn};
  const Vec3 N{h[0] / hn, h[1] / hn, h[2] / hn};
  const Vec3 T{N[1] * R[2] - N[2] * R[1], N[2] * R[0] - N[0] * R[2], N[0] * R[1] - N[1] * R[0]};
  return {R, T, N};
}

Covariance::Covariance(const State& reference, CovarianceFrame frame, std::vector<long double> matrix,
                       std::vector<ForceParameter> parameters)
    : Covariance(reference, frame, std::move(matrix), std::move(parameters), false) {}

Covariance::Covariance(const State& reference, CovarianceFrame frame, std::vector<long double> matrix,
                       std::vector<ForceParameter> parameters, bool checked)
    : reference_(reference), frame_(frame), matrix_(std::move(matrix)), parameters_(std::move(parameters)) {
  const std::string who = "Covariance";
  const std::size_t n = dimension();
  // Set for matrices derived here from an accepted one, which rounding could push just past a
  // tolerance and which would cost an eigenvalue run each time.
  if (checked) return;
  if (frame != CovarianceFrame::Fixed && frame != CovarianceFrame::RTN)
    throw error(who + ": frame = " + std::to_string(static_cast<int>(frame)) + " is not a CovarianceFrame");
  // Each parameter is compared with the earlier ones, so the message names the second occurrence.
  for (std::size_t k = 0; k < parameters_.size(); ++k)
    for (std::size_t j = 0; j < k; ++j)
      if (parameters_[j] == parameters_[k])
        throw error(who + ": parameters[" + std::to_string(k) + "] = " + force_parameter_name(parameters_[k]) +
                    " is given twice");
  // The size must be settled before the loops below index n * n entries.
  if (matrix_.size() != n * n)
    throw error(who + ": the matrix has " + std::to_string(matrix_.size()) + " entries, not " +
                std::to_string(n * n) + " (" + std::to_string(n) + " x " + std::to_string(n) + ")");
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = 0; j < n; ++j)
      if (!std::isfinite(matrix_[i * n + j]))
        throw error(who + ": " + entry(i, j) + " = " + num(matrix_[i * n + j]) + " is not a finite number");
  std::vector<long double> sd(n);
  for (std::size_t i = 0; i < n; ++i) {
    if (matrix_[i * n + i] < 0.0L)
      throw error(who + ": the variance " + entry(i, i) + " = " + num(matrix_[i * n + i]) + " is negative");
    sd[i] = xm::sqrt(matrix_[i * n + i]);
  }
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = i + 1; j < n; ++j) {
      const long double a = matrix_[i * n + j], b = matrix_[j * n + i];
      // The tolerance scales with both standard deviations, so it does not depend on the units:
      // deviations of 2 and 3 allow a difference of 6e-9. With a zero deviation the two entries
      // must be equal. Accepted pairs are then averaged to exact symmetry.
      if (std::fabs(a - b) > 1.0E-9L * sd[i] * sd[j])
        throw error(who + ": the matrix is not symmetric: " + entry(i, j) + " = " + num(a) + " but " + entry(j, i) +
                    " = " + num(b));
      matrix_[i * n + j] = matrix_[j * n + i] = 0.5L * (a + b);
    }
  // Positive semi-definite: the correlation matrix's eigenvalues; a zero
  // variance needs a zero row.
  Mat c(n * n, 0.0L);
  // Scaling to correlations puts position, velocity and parameter entries on one scale, so a
  // single eigenvalue limit fits all of them. A zero variance cannot be divided by; its row gets a
  // 1 on the diagonal, which adds an eigenvalue of 1 and cannot hide a negative one.
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = 0; j < n; ++j) {
      const long double p = matrix_[i * n + j];
      if (sd[i] == 0.0L || sd[j] == 0.0L) {
        if (p != 0.0L)
          throw error(who + ": the matrix is not positive semi-definite: " + entry(i, j) + " = " + num(p) +
                      " with a zero variance");
        c[i * n + j] = i == j ? 1.0L : 0.0L;
      } else {
        c[i * n + j] = p / (sd[i] * sd[j]);
      }
    }
  const std::vector<long double> e = eigenvalues(c, n);
  long double low = e[0];
  for (const long double x : e) low = std::fmin(low, x);
  // The margin allows for rounding in matrices that are only just semi-definite. Two entries with
  // a correlation of 1.2 give the eigenvalue 1 - 1.2 = -0.2 and are refused.
  if (low < -1.0E-6L)
    throw error(who + ": the matrix is not positive semi-definite: its correlation matrix has the eigenvalue " +
                num(low));
}

// Builds a diagonal matrix of squares, so a sigma of 2 becomes a variance of 4 and the entries are
// uncorrelated. It goes through the checking constructor, which refuses a square that overflows to
// infinity.
Covariance Covariance::from_sigmas(const State& reference, CovarianceFrame frame,
                                   const std::array<long double, 6>& sigmas) {
  std::vector<long double> m(36, 0.0L);
  for (std::size_t i = 0; i < 6; ++i) {
    if (!(std::isfinite(sigmas[i]) && sigmas[i] >= 0.0L))
      throw error("Covariance::from_sigmas: sigmas[" + std::to_string(i) + "] = " + num(sigmas[i]) +
                  " is not a finite number >= 0");
    m[i * 6 + i] = sigmas[i] * sigmas[i];
  }
  return Covariance(reference, frame, std::move(m));
}

long double Covariance::operator()(std::size_t i, std::size_t j) const {
  const std::size_t n = dimension();
  if (i >= n || j >= n)
    throw error("Covariance: entry (" + std::to_string(i) + ", " + std::to_string(j) + ") is outside the " +
                std::to_string(n) + " x " + std::to_string(n) + " matrix");
  return matrix_[i * n + j];
}

// The square roots of the first six diagonal entries, in the frame of this covariance; parameter
// deviations are not included.
std::array<long double, 6> Covariance::sigmas() const {
  std::array<long double, 6> s{};
  const std::size_t n = dimension();
  for (std::size_t i = 0; i < 6; ++i) s[i] = xm::sqrt(matrix_[i * n + i]);
  return s;
}

// The axes come from the reference state, so a change of frame throws when that state has no orbit
// plane. Asking for the present frame returns a copy without needing the axes.
Covariance Covariance::to(CovarianceFrame frame) const {
  if (frame != CovarianceFrame::Fixed && frame != CovarianceFrame::RTN)
    throw error("Covariance::to: frame = " + std::to_string(static_cast<int>(frame)) + " is not a CovarianceFrame");
  if (frame == frame_) return *this;
  const std::size_t n = dimension();
  Mat m = rtn_rotation(reference_, n);
  // The rotation is orthogonal, so its transpose is its inverse and leads from RTN back to the
  // fixed frame.
  if (frame == CovarianceFrame::Fixed) m = transpose(m, n);
  return Covariance(reference_, frame, congruence(m, matrix_, n), parameters_, true);
}

ProcessNoise ProcessNoise::white(long double q) {
  if (!(std::isfinite(q) && q >= 0.0L))
    throw error("ProcessNoise::white: q = " + num(q) + " km^2/s^3 is not a finite number >= 0");
  ProcessNoise p;
  p.kind = Kind::White;
  p.q = q;
  return p;
}

ProcessNoise ProcessNoise::gauss_markov(long double sigma, long double tau_s) {
  if (!(std::isfinite(sigma) && sigma >= 0.0L))
    throw error("ProcessNoise::gauss_markov: sigma = " + num(sigma) + " km/s^2 is not a finite number >= 0");
  if (!(std::isfinite(tau_s) && tau_s > 0.0L))
    throw error("ProcessNoise::gauss_markov: tau_s = " + num(tau_s) + " s is not a finite number > 0");
  ProcessNoise p;
  p.kind = Kind::GaussMarkov;
  p.sigma = sigma;
  p.tau_s = tau_s;
  return p;
}

namespace {

// T = [[Phi, Psi], [0, I]] of a sensitivity, order n.
Mat transition(const Sensitivity& s, std::size_t n) {
  Mat t = identity(n);
  for (std::size_t i = 0; i < 6; ++i) {
    for (std::size_t j = 0; j < 6; ++j) t[i * n + j] = s.stm[i][j];
    for (std::size_t k = 0; k + 6 < n; ++k) t[i * n + 6 + k] = s.parameters[k][i];
  }
  return t;
}

// Restores a propagator's variational setting however the call ends.
struct VariationalSetting {
  Propagator& p;
  bool on;
  std::vector<ForceParameter> parameters;
  ~VariationalSetting() {
    try {
      p.set_variational(on, parameters);
    } catch (...) {  // the setting was valid when read
    }
  }
};

}  // namespace

std::vector<Covariance> propagate_covariance(Propagator& propagator, const Covariance& start,
                                             std::span<const Time> at, const ProcessNoise& noise) {
  const std::string who = "propagate_covariance";
  if (noise.kind != ProcessNoise::Kind::None && noise.kind != ProcessNoise::Kind::White &&
      noise.kind != ProcessNoise::Kind::GaussMarkov)
    throw error(who + ": noise.kind = " + std::to_string(static_cast<int>(noise.kind)) + " is not a kind of noise");
  // Called only for the range checks, with the results dropped: the fields can be set without
  // going through these functions.
  if (noise.kind == ProcessNoise::Kind::White) ProcessNoise::white(noise.q);
  if (noise.kind == ProcessNoise::Kind::GaussMarkov) ProcessNoise::gauss_markov(noise.sigma, noise.tau_s);
  if (noise.kind != ProcessNoise::Kind::None && !(std::isfinite(noise.step_s) && noise.step_s > 0.0L))
    throw error(who + ": noise.step_s = " + num(noise.step_s) + " s is not a finite number > 0");

  // The old setting must be read before the next line changes it. From here on an exception also
  // restores it.
  const VariationalSetting keep{propagator, propagator.variational(), propagator.variational_parameters()};
  propagator.set_variational(true, start.parameters());
  const std::size_t n = start.dimension();
  const Covariance fixed = start.to(CovarianceFrame::Fixed);
  const State& s0 = start.reference();
  std::vector<Covariance> out;
  out.reserve(at.size());
  // Takes a matrix in the fixed frame. For an RTN start, the conversion uses the axes of the state
  // s, not those of the starting state.
  auto emit = [&](const State& s, const Mat& p) {
    Covariance c(s, CovarianceFrame::Fixed, p, start.parameters(), true);
    out.push_back(start.frame() == CovarianceFrame::Fixed ? std::move(c) : c.to(start.frame()));
  };

  if (noise.kind == ProcessNoise::Kind::None) {
    const std::vector<State> states = propagator.ephemeris(s0, at);
    const std::vector<Sensitivity>& sens = propagator.sensitivities();
    // Each transition runs from the start to its moment, so every result comes directly from the
    // initial matrix. States and sensitivities are paired by index and must come from the same
    // run.
    for (std::size_t k = 0; k < states.size(); ++k) emit(states[k], congruence(transition(sens[k], n), fixed.matrix(), n));
    return out;
  }

  // The moments of the noise: each interval to a moment cut into parts of
  // at most step_s.
  std::vector<Time> grid;
  // For each requested moment, its index in the grid, so the results can be picked out of the
  // finer run.
  std::vector<std::size_t> of_moment;
  Time last = s0.epoch;
  for (const Time& t : at) {
    const long double span = t.seconds_since(last);
    // A span of 250 s with step_s = 100 gives ceil(2.5) = 3 parts of 83.3 s. A repeated moment
    // gives 0 parts but still gets its own grid entry; a negative span runs backwards.
    const long double parts = std::ceil(std::fabs(span) / noise.step_s);
    // Written as a negation to refuse NaN too, and placed before the cast to long. The limit
    // applies to each interval, not to the whole grid.
    if (!(parts < 1.0E7L)) throw error(who + ": noise.step_s = " + num(noise.step_s) + " s cuts the moments into too many parts");
    for (long k = 1; k < static_cast<long>(parts); ++k) grid.push_back(last.plus_seconds(span * static_cast<long double>(k) / parts));
    // The moment itself is added, not a computed sum, so the output epoch carries no rounding from
    // the division.
    grid.push_back(t);
    of_moment.push_back(grid.size() - 1);
    last = t;
  }
  const std::vector<State> states = propagator.ephemeris(s0, grid);
  const std::vector<Sensitivity>& sens = propagator.sensitivities();
  const bool markov = noise.kind == ProcessNoise::Kind::GaussMarkov;
  // The three extra entries are the components of the random acceleration. They start with
  // variance sigma squared and no correlation with the state.
  const std::size_t m = markov ? n + 3 : n;  // with the Gauss-Markov acceleration
  Mat p(m * m, 0.0L);
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = 0; j < n; ++j) p[i * m + j] = fixed.matrix()[i * n + j];
  if (markov)
    for (std::size_t i = n; i < m; ++i) p[i * m + i] = noise.sigma * noise.sigma;
  Mat tprev = identity(n);
  Time tlast = s0.epoch;
  std::size_t next = 0;
  for (std::size_t g = 0; g < states.size(); ++g) {
    const Mat t = transition(sens[g], n);
    // The sensitivities run from the start, so the transition of one part is T(g) times the
    // inverse of T(g-1). In one dimension, 2 followed by 6 gives a step of 3. The first part uses
    // the identity as its predecessor.
    const Mat step = multiply(t, inverse(tprev, n, who), n);
    const long double dt = std::fabs(states[g].epoch.seconds_since(tlast));
    Mat a = identity(m), q(m * m, 0.0L);
    for (std::size_t i = 0; i < n; ++i)
      for (std::size_t j = 0; j < n; ++j) a[i * m + j] = step[i * n + j];
    if (markov) {
      const long double decay = xm::exp(-dt / noise.tau_s);
      const long double sign = states[g].epoch.seconds_since(tlast) < 0.0L ? -1.0L : 1.0L;
      for (std::size_t i = 0; i < 3; ++i) {
        // The acceleration is held constant over the part in these two terms, so a smaller step_s
        // follows its decay more closely. When time runs backwards the velocity term changes sign,
        // but the position term, a square, does not.
        a[i * m + n + i] = 0.5L * dt * dt;       // position from a constant acceleration
        a[(i + 3) * m + n + i] = sign * dt;      // velocity
        a[(n + i) * m + n + i] = decay;
        // Replaces exactly the variance lost by the decay, so it stays at sigma squared. For dt =
        // tau_s the decay is 0.368: 0.135 of the variance remains and 0.865 is added.
        q[(n + i) * m + n + i] = noise.sigma * noise.sigma * (1.0L - decay * decay);
      }
    } else {
      for (std::size_t i = 0; i < 3; ++i) {
        // White acceleration noise integrated over the part. With q = 0.003 and dt = 10 the added
        // position variance is 1, the position-velocity term 0.15 and the velocity variance 0.03.
        q[i * m + i] = noise.q * dt * dt * dt / 3.0L;
        q[i * m + i + 3] = q[(i + 3) * m + i] = noise.q * dt * dt / 2.0L;
        q[(i + 3) * m + i + 3] = noise.q * dt;
      }
    }
    p = congruence(a, p, m);
    // The noise of a part is added after the transition of that part, since q already describes
    // its effect at the end of the part.
    for (std::size_t k = 0; k < m * m; ++k) p[k] += q[k];
    tprev = t;
    tlast = states[g].epoch;
    // Each moment has its own grid entry and the indices rise, so one comparison per part is
    // enough. Only the state and parameter block is given out; p keeps the acceleration and its
    // correlations for the next part.
    if (next < of_moment.size() && of_moment[next] == g) {
      Mat pn(n * n);
      for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = 0; j < n; ++j) pn[i * n + j] = p[i * m + j];
      emit(states[g], pn);
      ++next;
    }
  }
  return out;
}

}  // namespace satastro
