/*
 * Fits an epoch state, and any named measurement biases, to observations by weighted least
 * squares. Each iteration propagates the trial state to the observation moments, maps the
 * measurement partials back to the epoch through the state transition matrices and accumulates
 * normal equations, which a scaled Cholesky solver turns into the next step. Steps that raise the
 * weighted RMS are discarded and retried from the best evaluation with Levenberg-Marquardt
 * damping, while the time window in use may widen as steps are accepted. The same solver inverts
 * covariances and serves the Mahalanobis distance at the end.
 */
#include <satastro/batch.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <string>

#include <satastro/uncontyp.h>
#include <satastro/unmathfn.h>

#include "../internal/common.h"
#include "internal/geometry.h"
#include "internal/normal.h"

namespace satastro {

using internal::num;

using estimation_internal::Normal;

namespace {

const char* const STATE_NAMES[6] = {"x", "y", "z", "vx", "vy", "vz"};

// One linearisation about the parameters x: the residuals and the normal equations belong to this
// x, so a rejected step can be retaken from a kept Evaluation without propagating again.
struct Evaluation {
  std::vector<long double> x;
  long double rms = 0.0L;
  Normal normal{0};
  std::vector<Residual> residuals;
  std::size_t accepted = 0, edited = 0;
};

}  // namespace

BatchResult batch_least_squares(Propagator& propagator, std::span<const Measurement> measurements,
                                const State& initial, const BatchOptions& options) {
  const std::string who = "batch_least_squares";
  if (measurements.empty())
    throw estimation_error(EstimationFailure::TooFewMeasurements, who + ": no observations are given");
  if (options.max_iterations < 1)
    throw error(who + ": max_iterations = " + std::to_string(options.max_iterations) + " is below 1");
  if (!std::isfinite(options.rms_tolerance) || !(options.rms_tolerance > 0.0L))
    throw error(who + ": rms_tolerance = " + num(options.rms_tolerance) + " is not a finite positive number");
  // Zero and infinity both pass and both switch editing off; the test in evaluate() needs a finite
  // value above zero.
  if (std::isnan(options.edit_sigma) || options.edit_sigma < 0.0L)
    throw error(who + ": edit_sigma = " + num(options.edit_sigma) + " is not 0 or more");
  internal::require_finite(who, "initial.position", initial.position);
  internal::require_finite(who, "initial.velocity", initial.velocity);

  // The parameters: the state, then one bias per component of each name.
  std::vector<std::string> names(STATE_NAMES, STATE_NAMES + 6);
  // Maps a bias name to its first parameter index and the type that claimed it. Observations with
  // the same name share parameters: the first name with two components takes indices 6 and 7, the
  // next name starts at 8.
  std::map<std::string, std::pair<std::size_t, MeasurementType>> bias_index;
  std::vector<std::size_t> first_bias(measurements.size(), 0);
  for (std::size_t k = 0; k < measurements.size(); ++k) {
    const Measurement& m = measurements[k];
    check_measurement(m, who + ": measurements[" + std::to_string(k) + "]");
    if (m.bias_name.empty()) continue;
    auto it = bias_index.find(m.bias_name);
    if (it == bias_index.end()) {
      it = bias_index.emplace(m.bias_name, std::make_pair(names.size(), m.type)).first;
      for (std::size_t c = 0; c < measurement_dimension(m.type); ++c)
        names.push_back(m.bias_name + "[" + std::to_string(c) + "]");
    } else if (it->second.second != m.type) {
      // A shared bias has one parameter per component of its type, so another type under the same
      // name would give those parameters a different meaning.
      throw error(who + ": the bias \"" + m.bias_name + "\" is named by " + measurement_type_name(it->second.second) +
                  " and " + measurement_type_name(m.type) + " observations (measurements[" + std::to_string(k) +
                  "])");
    }
    first_bias[k] = it->second.first;
  }
  const std::size_t np = names.size();

  // The a priori information, in the fixed system.
  std::vector<long double> prior_info;
  if (options.apriori) {
    const Covariance p0 = options.apriori->to(CovarianceFrame::Fixed);
    if (p0.dimension() != 6)
      throw error(who + ": the a priori covariance has " + std::to_string(p0.dimension()) +
                  " rows; it covers the state alone (6)");
    Normal pn(6);
    pn.a = p0.matrix();
    prior_info.resize(36);
    // Used here only to invert: the a priori covariance goes in as the matrix and its inverse, the
    // information matrix, comes out in prior_info. The returned solution is ignored.
    estimation_internal::solve(pn, 0.0L, names, &prior_info, who);
  }

  // The moments: each observation's place in the sorted list of distinct
  // moments after (and before) the epoch; the geometry of each, once.
  std::vector<long double> offset(measurements.size());
  for (std::size_t k = 0; k < measurements.size(); ++k) offset[k] = measurements[k].epoch.seconds_since(initial.epoch);
  std::vector<std::size_t> order(measurements.size());
  for (std::size_t k = 0; k < order.size(); ++k) order[k] = k;
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return offset[a] < offset[b]; });
  std::vector<Time> after, before;  // before: descending
  std::vector<std::pair<int, std::size_t>> slot(measurements.size());  // (0 after / 1 before, index)
  for (std::size_t q = 0; q < order.size(); ++q) {
    const std::size_t k = order[q];
    if (offset[k] < 0.0L) continue;
    // Moments within 1E-9 s of the first of their group share one propagated state. That first
    // moment is the one nearest the epoch, here and in the backward pass below, so a window that
    // admits an observation also admits the state its slot points to.
    if (after.empty() || measurements[k].epoch.seconds_since(after.back()) > 1.0E-9L)
      after.push_back(measurements[k].epoch);
    slot[k] = {0, after.size() - 1};
  }
  for (std::size_t q = order.size(); q-- > 0;) {
    const std::size_t k = order[q];
    if (offset[k] >= 0.0L) continue;
    if (before.empty() || before.back().seconds_since(measurements[k].epoch) > 1.0E-9L)
      before.push_back(measurements[k].epoch);
    slot[k] = {1, before.size() - 1};
  }
  std::vector<estimation_internal::Geometry> geometry;
  geometry.reserve(measurements.size());
  for (const Measurement& m : measurements) geometry.push_back(estimation_internal::geometry(m, options.orientation));

  const bool was_variational = propagator.variational();
  const std::vector<ForceParameter> was_parameters = propagator.variational_parameters();
  // The propagator belongs to the caller, so its variational settings are put back on every exit,
  // exceptions included. The destructor swallows errors because one escaping during unwinding
  // would end the program. params refers to was_parameters, which is declared earlier and
  // therefore outlives this guard.
  struct Restore {
    Propagator& p;
    bool on;
    const std::vector<ForceParameter>& params;
    ~Restore() {
      try {
        p.set_variational(on, on ? params : std::vector<ForceParameter>{});
      } catch (...) {
      }
    }
  } restore{propagator, was_variational, was_parameters};
  propagator.set_variational(true);

  // The window of observations in use: |offset| <= window_s. At first one
  // orbital period of the first guess beyond the observation nearest the
  // epoch (widened to hold four components per parameter), doubling with
  // each accepted iteration until it holds every observation: a first
  // guess far off (10 km, 10 m/s in low orbit drifts thousands of km in
  // two days) is then corrected on a short arc, where the problem is
  // nearly linear, before the long arc is fitted.
  long double nearest = std::numeric_limits<long double>::infinity(), farthest = 0.0L;
  for (const long double o : offset) {
    nearest = std::min(nearest, std::fabs(o));
    farthest = std::max(farthest, std::fabs(o));
  }
  long double window_s = farthest;
  if (options.progressive) {
    const long double r = xm::sqrt(initial.position[0] * initial.position[0] + initial.position[1] * initial.position[1] +
                                   initial.position[2] * initial.position[2]);
    const long double v2 = initial.velocity[0] * initial.velocity[0] + initial.velocity[1] * initial.velocity[1] +
                           initial.velocity[2] * initial.velocity[2];
    const long double inv_a = 2.0L / r - v2 / GEOFM;
    // The period follows from the vis-viva semi-major axis: a circular orbit at 7000 km gives
    // about 5829 s. An unbound first guess has no period (inv_a <= 0) and keeps the whole arc.
    if (inv_a > 0.0L) window_s = std::min(farthest, nearest + PI22 * xm::sqrt(1.0L / (inv_a * inv_a * inv_a) / GEOFM));
    std::vector<long double> sorted_abs;
    for (std::size_t k = 0; k < offset.size(); ++k)
      for (std::size_t c = 0; c < measurement_dimension(measurements[k].type); ++c)
        sorted_abs.push_back(std::fabs(offset[k]));
    std::sort(sorted_abs.begin(), sorted_abs.end());
    // Each observation entered its offset once per component, so this indexes the component that
    // completes the required count: with six parameters the 24th smallest, index 23, or the last
    // one when there are fewer.
    const std::size_t need = std::min(sorted_abs.size(), 4 * np) - 1;
    window_s = std::max(window_s, sorted_abs[need]);
  }
  auto whole = [&] { return window_s >= farthest; };
  // The full lists stay untouched; evaluate() refills after and before from them. Both run
  // outwards from the epoch, so a window keeps a leading part of each and the indices in slot
  // remain valid.
  std::vector<Time> after_all = after, before_all = before;

  const long double edit_k = options.edit_sigma;
  // Propagates from x, then forms residuals and normal equations over the current window. An
  // infinite threshold_rms turns editing off for this evaluation.
  auto evaluate = [&](const std::vector<long double>& x, long double threshold_rms) {
    Evaluation ev;
    ev.x = x;
    ev.normal = Normal(np);
    const State start{initial.epoch, {x[0], x[1], x[2]}, {x[3], x[4], x[5]}};
    std::vector<State> states[2];
    std::vector<Sensitivity> sens[2];
    after.clear();
    before.clear();
    for (const Time& t : after_all)
      if (t.seconds_since(initial.epoch) <= window_s) after.push_back(t);
    for (const Time& t : before_all)
      if (initial.epoch.seconds_since(t) <= window_s) before.push_back(t);
    if (!after.empty()) {
      states[0] = propagator.ephemeris(start, after);
      // The sensitivities are those of the ephemeris call just made, so they must be copied before
      // the backward call replaces them.
      sens[0] = propagator.sensitivities();
    }
    if (!before.empty()) {
      states[1] = propagator.ephemeris(start, before);
      sens[1] = propagator.sensitivities();
    }
    long double chi2 = 0.0L;
    std::vector<long double> h(np);
    ev.residuals.reserve(measurements.size());
    for (std::size_t k = 0; k < measurements.size(); ++k) {
      const Measurement& m = measurements[k];
      if (std::fabs(offset[k]) > window_s) continue;
      const auto [side, idx] = slot[k];
      State s = states[side][idx];
      // The shared state may stand for a moment up to 1E-9 s away; the prediction is labelled with
      // the observation's own epoch.
      s.epoch = m.epoch;
      const Prediction p = estimation_internal::predict_with(m, s, geometry[k]);
      std::vector<long double> y = residuals(m, p);
      const Matrix6& phi = sens[side][idx].stm;
      for (std::size_t c = 0; c < y.size(); ++c) {
        if (!m.bias_name.empty()) y[c] -= x[first_bias[k] + c];
        const long double w = 1.0L / m.sigma[c];
        Residual r{k, c, y[c], y[c] * w, true};
        // The limit scales with the previous best RMS but never falls below edit_sigma itself:
        // with edit_sigma 3, an RMS of 2.5 gives 7.5 and an RMS of 0.4 gives 3. An edited
        // component is still reported, but adds nothing to chi2 or the normal equations.
        const bool edit = edit_k > 0.0L && std::isfinite(edit_k) && std::isfinite(threshold_rms) &&
                          std::fabs(r.normalized) > edit_k * std::max(1.0L, threshold_rms);
        if (edit) {
          r.accepted = false;
          ++ev.edited;
          ev.residuals.push_back(r);
          continue;
        }
        ++ev.accepted;
        ev.residuals.push_back(r);
        std::fill(h.begin(), h.end(), 0.0L);
        // Chain rule: the partials with respect to the state at the observation, times the
        // transition matrix, give those with respect to the epoch state. The weight 1/sigma makes
        // the row dimensionless, like the normalized residual.
        for (std::size_t j = 0; j < 6; ++j) {
          long double v = 0.0L;
          for (std::size_t i = 0; i < 6; ++i) v += p.partials[c][i] * phi[i][j];
          h[j] = v * w;
        }
        // The bias was subtracted from the residual, so it acts as an addition to the prediction,
        // with a partial of 1 before weighting.
        if (!m.bias_name.empty()) h[first_bias[k] + c] = w;
        const long double yw = r.normalized;
        chi2 += yw * yw;
        // Only the lower triangle is summed, and zero entries, such as the biases of other names,
        // are skipped; the upper triangle is mirrored once after all observations.
        for (std::size_t i = 0; i < np; ++i) {
          if (h[i] == 0.0L) continue;
          ev.normal.b[i] += h[i] * yw;
          for (std::size_t j = 0; j <= i; ++j) ev.normal.a[i * np + j] += h[i] * h[j];
        }
      }
    }
    for (std::size_t i = 0; i < np; ++i)
      for (std::size_t j = 0; j < i; ++j) ev.normal.a[j * np + i] = ev.normal.a[i * np + j];
    if (!prior_info.empty()) {
      // The pull is towards the initial state given by the caller, not the latest iterate;
      // otherwise the a priori information would follow the solution and stop constraining it.
      const long double x0[6] = {initial.position[0], initial.position[1], initial.position[2],
                                 initial.velocity[0], initial.velocity[1], initial.velocity[2]};
      for (std::size_t i = 0; i < 6; ++i)
        for (std::size_t j = 0; j < 6; ++j) {
          ev.normal.a[i * np + j] += prior_info[i * 6 + j];
          ev.normal.b[i] += prior_info[i * 6 + j] * (x0[j] - x[j]);
        }
    }
    // With a priori information, fewer components than parameters are let through, and the solver
    // decides whether the matrix can be factored.
    if (ev.accepted < np && prior_info.empty())
      throw estimation_error(EstimationFailure::TooFewMeasurements,
                             who + ": " + std::to_string(ev.accepted) + " accepted observation components (" +
                                 std::to_string(ev.edited) + " edited) for " + std::to_string(np) +
                                 " estimated parameters");
    // The mean is over accepted components, not degrees of freedom, and leaves the a priori term
    // out.
    ev.rms = ev.accepted > 0 ? xm::sqrt(chi2 / static_cast<long double>(ev.accepted)) : 0.0L;
    return ev;
  };

  std::vector<long double> x(np, 0.0L);
  for (std::size_t i = 0; i < 3; ++i) {
    x[i] = initial.position[i];
    x[i + 3] = initial.velocity[i];
  }
  std::vector<long double> rms_history;
  std::optional<Evaluation> best;
  long double lambda = 0.0L;
  bool converged = false;
  std::string message;
  int it = 0;
  // Uses the current lambda, so calling it again with the same evaluation after lambda has grown
  // gives a more strongly damped step from the same point.
  auto step_from = [&](const Evaluation& e) {
    const std::vector<long double> dx = estimation_internal::solve(e.normal, lambda, names, nullptr, who);
    std::vector<long double> next = e.x;
    for (std::size_t i = 0; i < np; ++i) next[i] += dx[i];
    return next;
  };
  // grew marks that the window widened after the last accepted step, so the next RMS covers other
  // data and cannot be compared with the best one. edit_on holds editing back until an evaluation
  // has covered the whole arc.
  bool grew = false, edit_on = false;
  for (it = 1; it <= options.max_iterations; ++it) {
    Evaluation ev = evaluate(x, best && edit_on ? best->rms : std::numeric_limits<long double>::infinity());
    rms_history.push_back(ev.rms);
    // Written as a negation so that a NaN RMS is rejected too. The 1E-12 slack keeps rounding
    // noise near the minimum from counting as a worse step. The first evaluation has nothing to be
    // compared with and is accepted.
    if (best && !grew && !(ev.rms <= best->rms * (1.0L + 1.0E-12L))) {
      lambda = lambda == 0.0L ? 1.0E-3L : lambda * 10.0L;
      if (lambda > 1.0E8L) {
        message = "no step lowers the weighted RMS below " + num(best->rms) + " (Levenberg-Marquardt lambda " +
                  num(lambda) + ")";
        break;
      }
      x = step_from(*best);
      continue;
    }
    // Must be formed before best is overwritten. Convergence needs two successive accepted
    // evaluations of the whole arc, so the first one after a widening cannot end the loop.
    const bool done = best && !grew && whole() && std::fabs(best->rms - ev.rms) <= options.rms_tolerance * ev.rms;
    best = std::move(ev);
    edit_on = whole();
    grew = false;
    if (!whole()) {
      // For example, a window of 5829 s on a two-day arc goes to 11658, 23316, 46632 and 93264 s,
      // then is capped at 172800 s. Each widening costs an iteration out of max_iterations.
      window_s = std::min(farthest, 2.0L * window_s);
      grew = true;
    }
    if (done) {
      converged = true;
      message = "the weighted RMS changed by less than " + num(options.rms_tolerance) + " of itself";
      break;
    }
    if (lambda > 0.0L) {
      lambda /= 10.0L;
      // Below 1E-7 the damping is dropped altogether, so the closing iterations are plain
      // Gauss-Newton steps.
      if (lambda < 1.0E-7L) lambda = 0.0L;
    }
    x = step_from(*best);
  }
  // Running out of iterations is reported through converged and the message, not thrown. The
  // counter stands one past the limit here and is set back. best is set, because the first
  // evaluation either throws or is accepted.
  if (it > options.max_iterations) {
    it = options.max_iterations;
    message = "not converged in " + std::to_string(options.max_iterations) + " iterations (weighted RMS " +
              num(best->rms) + ")";
  }

  std::vector<long double> full;
  // Solved again with lambda 0: damping enlarges the diagonal, and an inverse taken with it would
  // make the covariance too small.
  estimation_internal::solve(best->normal, 0.0L, names, &full, who);
  const State estimate{initial.epoch, {best->x[0], best->x[1], best->x[2]}, {best->x[3], best->x[4], best->x[5]}};
  std::vector<long double> p6(36);
  // Taking the block from the full inverse, rather than inverting the state's block alone, keeps
  // the uncertainty that the biases add to the state.
  for (std::size_t i = 0; i < 6; ++i)
    for (std::size_t j = 0; j < 6; ++j) p6[i * 6 + j] = full[i * np + j];
  BatchResult result{estimate, Covariance(estimate, CovarianceFrame::Fixed, p6), {}, {}, std::move(full),
                     std::move(best->residuals), std::move(rms_history), it, converged, message,
                     best->accepted, best->edited};
  for (std::size_t i = 6; i < np; ++i) {
    result.bias_names.push_back(names[i]);
    result.biases.push_back(best->x[i]);
  }
  return result;
}

// Computes d' P^-1 d by solving P y = d and taking d . y, so no inverse is formed. An error of one
// sigma in each of six uncorrelated components gives 6.
long double mahalanobis_squared(const State& truth, const State& estimate, const Covariance& covariance) {
  const std::string who = "mahalanobis_squared";
  if (std::fabs(truth.epoch.seconds_since(estimate.epoch)) > 1.0E-6L)
    throw error(who + ": the states are at " + truth.epoch.iso_utc(6) + " and " + estimate.epoch.iso_utc(6));
  const Covariance c = covariance.to(CovarianceFrame::Fixed);
  const std::size_t n = c.dimension();
  Normal ne(6);
  // n may exceed 6; the stride n picks the leading state block out of a larger covariance.
  for (std::size_t i = 0; i < 6; ++i)
    for (std::size_t j = 0; j < 6; ++j) ne.a[i * 6 + j] = c.matrix()[i * n + j];
  for (std::size_t i = 0; i < 3; ++i) {
    ne.b[i] = truth.position[i] - estimate.position[i];
    ne.b[i + 3] = truth.velocity[i] - estimate.velocity[i];
  }
  const std::vector<std::string> names(STATE_NAMES, STATE_NAMES + 6);
  std::vector<long double> y;
  try {
    y = estimation_internal::solve(ne, 0.0L, names, nullptr, who);
  } catch (const estimation_error&) {
    // The solver's message speaks of a normal matrix and observations, which would mislead here,
    // so it is replaced.
    throw error(who + ": the covariance is not positive definite");
  }
  long double d2 = 0.0L;
  for (std::size_t i = 0; i < 6; ++i) d2 += ne.b[i] * y[i];
  return d2;
}

namespace estimation_internal {

// Solves (A + lambda diag A) x = b, or inverts A (inverse non-null); throws
// naming the first parameter whose pivot vanishes.
std::vector<long double> solve(const Normal& ne, long double lambda, const std::vector<std::string>& names,
                               std::vector<long double>* inverse, const std::string& who) {
  const std::size_t n = ne.n;
  // Dividing row and column i by d[i] = sqrt(A_ii) gives a unit diagonal, so kilometres, km/s and
  // bias units become comparable and one pivot limit suits all parameters.
  std::vector<long double> d(n), l(n * n, 0.0L);
  for (std::size_t i = 0; i < n; ++i) {
    const long double aii = ne.a[i * n + i];
    if (!(aii > 0.0L) || !std::isfinite(aii))
      throw estimation_error(EstimationFailure::SingularNormalMatrix,
                             who + ": the normal matrix is singular: no observation determines " +
                                 names[i]);
    d[i] = xm::sqrt(aii);
  }
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = 0; j <= i; ++j) {
      long double s = ne.a[i * n + j] / (d[i] * d[j]);
      // On the unit diagonal this factor equals adding lambda diag A to the unscaled matrix.
      if (i == j) s *= 1.0L + lambda;
      for (std::size_t k = 0; k < j; ++k) s -= l[i * n + k] * l[j * n + k];
      if (i == j) {
        // Without damping the pivot is the share of parameter i left independent of the earlier
        // ones: a correlation of 0.6 between two parameters leaves 1 - 0.36 = 0.64, while full
        // correlation leaves about 0 and throws. NaN fails the test as well.
        if (!(s > 1.0E-15L))
          throw estimation_error(EstimationFailure::SingularNormalMatrix,
                                 who + ": the normal matrix is singular: the observations do not "
                                 "determine " +
                                     names[i] + " apart from the parameters before it (pivot " + num(s) + ")");
        l[i * n + i] = xm::sqrt(s);
      } else {
        l[i * n + j] = s / l[j * n + j];
      }
    }
  // Solves L L' x = y in its own copy of y: forward through L, then backward through its
  // transpose.
  auto back = [&](std::vector<long double> y) {
    for (std::size_t i = 0; i < n; ++i) {
      long double s = y[i];
      for (std::size_t k = 0; k < i; ++k) s -= l[i * n + k] * y[k];
      y[i] = s / l[i * n + i];
    }
    for (std::size_t i = n; i-- > 0;) {
      long double s = y[i];
      for (std::size_t k = i + 1; k < n; ++k) s -= l[k * n + i] * y[k];
      y[i] = s / l[i * n + i];
    }
    return y;
  };
  std::vector<long double> rhs(n);
  for (std::size_t i = 0; i < n; ++i) rhs[i] = ne.b[i] / d[i];
  std::vector<long double> x = back(rhs);
  for (std::size_t i = 0; i < n; ++i) x[i] /= d[i];
  if (inverse) {
    inverse->assign(n * n, 0.0L);
    for (std::size_t c = 0; c < n; ++c) {
      std::vector<long double> e(n, 0.0L);
      e[c] = 1.0L;
      const std::vector<long double> col = back(e);
      // Each unit vector yields a column of the scaled inverse; dividing by d[r] d[c] restores the
      // parameters' units.
      for (std::size_t r = 0; r < n; ++r) (*inverse)[r * n + c] = col[r] / (d[r] * d[c]);
    }
    // Rounding leaves the two halves slightly different; averaging makes the inverse exactly
    // symmetric.
    for (std::size_t r = 0; r < n; ++r)
      for (std::size_t c = 0; c < r; ++c) {
        const long double m = 0.5L * ((*inverse)[r * n + c] + (*inverse)[c * n + r]);
        (*inverse)[r * n + c] = m;
        (*inverse)[c * n + r] = m;
      }
  }
  return x;
}

}  // namespace estimation_internal

}  // namespace satastro
