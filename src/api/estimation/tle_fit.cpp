/*
 * Fits a two-line element set to a series of positions by damped least squares, with SGP4 as the
 * model. Positions are first turned into TEME, and the elements into equinoctial parameters, which
 * the iteration adjusts and set_of turns back into a set for each SGP4 run. An iteration builds a
 * numerical Jacobian, forms the normal equations and raises lambda until a step does not increase
 * the RMS. The overload without a guess derives one from the state nearest the wanted epoch and
 * hands it to the main fit.
 */
#include <satastro/tle_fit.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include <satastro/astro.h>
#include <satastro/batch.h>
#include <satastro/elements.h>
#include <satastro/error.h>
#include <satastro/uncontyp.h>
#include <satastro/unforfun.h>
#include <satastro/unmathfn.h>

#include "../internal/common.h"
#include "internal/normal.h"

namespace satastro {

using internal::num;

namespace {

constexpr std::size_t MAXP = 7;

// The fitted parameters of a set, equinoctial so that neither a circular
// nor an equatorial orbit is singular: n (rev/day), e cos(w + node),
// e sin(w + node), tan(i/2) cos(node), tan(i/2) sin(node), the mean
// longitude M + w + node (degrees), B*.
std::array<long double, MAXP> parameters_of(const TwoLineElements& t) {
  long double sw = 0.0L, cw = 0.0L, sn = 0.0L, cn = 0.0L;
  xm::sincos((t.arg_perigee_deg + t.node_deg) * GRARAD, sw, cw);
  xm::sincos(t.node_deg * GRARAD, sn, cn);
  long double si = 0.0L, ci = 0.0L;
  xm::sincos(0.5L * t.inclination_deg * GRARAD, si, ci);
  const long double ti = si / ci;
  return {t.mean_motion, t.eccentricity * cw, t.eccentricity * sw, ti * cn, ti * sn,
          t.mean_anomaly_deg + t.arg_perigee_deg + t.node_deg, t.bstar};
}

// Brings an angle into one turn. fmod keeps the sign of its argument, so -370 becomes -10 and then
// 350.
long double reduce_deg(long double a) {
  a = std::fmod(a, 360.0L);
  return a < 0.0L ? a + 360.0L : a;
}

// The inverse of parameters_of; what is not fitted, such as the epoch, comes from base. For p[1] =
// 0 and p[2] = 0.001 the eccentricity is 0.001 and the longitude of perigee 90 degrees; with the
// node at 30, the argument of perigee is 60. Without inclination the node is set to 0, and without
// eccentricity perigee is put at the node, so the angles stay defined.
TwoLineElements set_of(const TwoLineElements& base, const std::array<long double, MAXP>& p) {
  TwoLineElements t = base;
  t.mean_motion = p[0];
  const long double e = xm::sqrt(p[1] * p[1] + p[2] * p[2]);
  const long double ti = xm::sqrt(p[3] * p[3] + p[4] * p[4]);
  const long double node = ti > 0.0L ? DATAN2(p[4], p[3]) * RADGRA : 0.0L;
  const long double peri = e > 0.0L ? DATAN2(p[2], p[1]) * RADGRA : node;
  t.eccentricity = e;
  t.inclination_deg = 2.0L * xm::atan(ti) * RADGRA;
  t.node_deg = reduce_deg(node);
  t.arg_perigee_deg = reduce_deg(peri - node);
  t.mean_anomaly_deg = reduce_deg(p[5] - peri);
  t.bstar = p[6];
  return t;
}

struct Fit {
  std::vector<Time> at;
  std::vector<Vec3> target;  // TEME, km

  // The position differences (3 per moment) of a set; false where SGP4
  // refuses it (an eccentricity out of range, a decayed orbit).
  bool residuals(const TwoLineElements& t, const Sgp4Options& o, std::vector<long double>& out) const {
    // The comparisons are negated so that a NaN is refused too.
    if (!(t.eccentricity < 0.999L) || !(t.mean_motion > 0.0L) || !(t.inclination_deg >= 0.0L) ||
        !(t.inclination_deg <= 180.0L))
      return false;
    const Sgp4 model(t, o);
    if (model.epoch_error() != 0) return false;
    // From here a false return can leave out partly overwritten, so callers must not read it after
    // a failure.
    out.resize(3 * at.size());
    for (std::size_t k = 0; k < at.size(); ++k) {
      Vec3 r{}, v{};
      if (model.evaluate(model.minutes_since_epoch(at[k]), r, v) != 0) return false;
      for (std::size_t i = 0; i < 3; ++i) out[3 * k + i] = target[k][i] - r[i];
    }
    return true;
  }
};

// The mean is taken over moments, not components: differences (3, 4, 0) and (0, 0, 0) give a
// maximum of 5 and an RMS of sqrt(25 / 2), about 3.54. r must not be empty.
long double rms_of(const std::vector<long double>& r, long double* max_km) {
  long double s = 0.0L, mx = 0.0L;
  for (std::size_t k = 0; k + 2 < r.size(); k += 3) {
    const long double d2 = r[k] * r[k] + r[k + 1] * r[k + 1] + r[k + 2] * r[k + 2];
    s += d2;
    mx = std::max(mx, d2);
  }
  if (max_km) *max_km = xm::sqrt(mx);
  return xm::sqrt(s / static_cast<long double>(r.size() / 3));
}

}  // namespace

TleFitResult fit_tle(std::span<const State> states, const TwoLineElements& guess, Frame frame,
                     const TleFitOptions& options) {
  const std::string who = "fit_tle";
  // Four states give 12 residuals for at most 7 parameters.
  if (states.size() < 4) throw error(who + ": " + std::to_string(states.size()) + " states; at least 4 are needed");
  if (options.max_iterations < 1)
    throw error(who + ": max_iterations = " + std::to_string(options.max_iterations) + " is below 1");
  if (!std::isfinite(options.rms_tolerance) || !(options.rms_tolerance > 0.0L))
    throw error(who + ": rms_tolerance = " + num(options.rms_tolerance) + " is not a finite positive number");
  if (frame == Frame::Terrestrial || frame == Frame::ITRF || frame == Frame::TIRS || frame == Frame::ITRS)
    throw error(who + ": the frame " + frame_name(frame) + " turns with the Earth; give TEME or a celestial frame");
  Fit fit;
  for (std::size_t k = 0; k < states.size(); ++k) {
    internal::require_finite(who, "states position", states[k].position);
    fit.at.push_back(states[k].epoch);
    fit.target.push_back(frame == Frame::TEME ? states[k].position
                                              : satastro::apply(frame_matrix(frame, Frame::TEME, states[k].epoch),
                                                      states[k].position));
  }
  // B* is the last parameter, so leaving it out shifts no other index and p[6] keeps the guess's
  // value.
  const std::size_t np = options.fit_bstar ? 7 : 6;
  const std::vector<std::string> names = {"mean motion", "e cos(w + node)", "e sin(w + node)",
                                          "tan(i/2) cos(node)", "tan(i/2) sin(node)", "mean longitude", "bstar"};
  const std::vector<std::string> used(names.begin(), names.begin() + static_cast<long>(np));
  std::array<long double, MAXP> p = parameters_of(guess);
  std::vector<long double> res, plus, minus;
  if (!fit.residuals(guess, options.sgp4, res))
    throw error(who + ": SGP4 refuses the first guess (" + std::to_string(Sgp4(guess, options.sgp4).epoch_error()) +
                ") or one of its moments");
  long double rms = rms_of(res, nullptr);
  TleFitResult out{guess, rms, 0.0L, 0, false, ""};
  long double lambda = 1.0E-3L;
  const std::size_t m = res.size();
  std::vector<std::array<long double, MAXP>> jac(m);
  int it = 1;
  for (; it < options.max_iterations; ++it) {
    // The Jacobian of the residuals by central differences.
    for (std::size_t j = 0; j < np; ++j) {
      long double h = 0.0L;
      // Steps suit each parameter's unit. The mean longitude, the default case, is in degrees:
      // 1e-6 of one moves a satellite at 7000 km radius by about 0.12 m.
      switch (j) {
        case 0: h = 1.0E-7L * p[0]; break;
        case 1:
        case 2:
        case 3:
        case 4:
        case 6: h = 1.0E-7L; break;
        default: h = 1.0E-6L; break;
      }
      std::array<long double, MAXP> q = p;
      q[j] = p[j] + h;
      const bool okp = fit.residuals(set_of(guess, q), options.sgp4, plus);
      q[j] = p[j] - h;
      const bool okm = fit.residuals(set_of(guess, q), options.sgp4, minus);
      for (std::size_t r = 0; r < m; ++r) {
        // Residuals are target minus model, so the minus sign makes jac the derivative of the
        // modelled position, and the solved step is added to p. Where SGP4 refuses one side, a
        // one-sided difference against res serves; where it refuses both, the column is zero.
        if (okp && okm)
          jac[r][j] = -(plus[r] - minus[r]) / (2.0L * h);
        else if (okp)
          jac[r][j] = -(plus[r] - res[r]) / h;
        else if (okm)
          jac[r][j] = -(res[r] - minus[r]) / h;
        else
          jac[r][j] = 0.0L;
      }
    }
    estimation_internal::Normal ne(np);
    for (std::size_t r = 0; r < m; ++r)
      for (std::size_t i = 0; i < np; ++i) {
        ne.b[i] += jac[r][i] * res[r];
        for (std::size_t j = 0; j < np; ++j) ne.a[i * np + j] += jac[r][i] * jac[r][j];
      }
    bool improved = false;
    // The normal equations stay the same here and only lambda changes. A step that SGP4 refuses
    // counts like one that raises the RMS: lambda grows tenfold and another is tried.
    while (lambda <= 1.0E10L) {
      const std::vector<long double> dx = estimation_internal::solve(ne, lambda, used, nullptr, who);
      std::array<long double, MAXP> q = p;
      for (std::size_t i = 0; i < np; ++i) q[i] += dx[i];
      std::vector<long double> trial;
      if (fit.residuals(set_of(guess, q), options.sgp4, trial)) {
        const long double r2 = rms_of(trial, nullptr);
        if (r2 <= rms) {
          // Must be computed before rms and lambda are replaced. With a tolerance of 1e-3, a fall
          // from 1.0 to 0.9995 km is small enough. The limit on lambda keeps a short, heavily
          // damped step from passing for convergence.
          const bool done = (rms - r2 <= options.rms_tolerance * r2 && lambda <= 1.0E-3L) || r2 < 1.0E-7L;
          p = q;
          res = std::move(trial);
          rms = r2;
          lambda = std::max(lambda / 10.0L, 1.0E-9L);
          improved = true;
          if (done) out.converged = true;
          break;
        }
      }
      lambda *= 10.0L;
    }
    // With no acceptable step up to the largest lambda, the fit counts as converged only if the
    // RMS is already under 1e-6 km, which is 1 mm.
    if (!improved) {
      out.converged = rms < 1.0E-6L;
      out.message = "no step lowers the RMS below " + num(rms) + " km";
      break;
    }
    if (out.converged) {
      out.message = "the RMS changed by less than " + num(options.rms_tolerance) + " of itself";
      break;
    }
  }
  out.elements = set_of(guess, p);
  // res, p and rms were replaced together, so these residuals belong to the elements returned.
  out.rms_km = rms_of(res, &out.max_km);
  // Evaluating the guess counts as the first iteration: a break at it = 3 reports 4, and a loop
  // run to its end reports max_iterations.
  out.iterations = std::min(it + 1, options.max_iterations);
  if (!out.converged && out.message.empty())
    out.message = "not converged in " + std::to_string(options.max_iterations) + " iterations (RMS " + num(rms) +
                  " km)";
  return out;
}

TleFitResult fit_tle(std::span<const State> states, const Time& epoch, long satellite_number, const std::string& name,
                     Frame frame, const TleFitOptions& options) {
  const std::string who = "fit_tle";
  if (states.empty()) throw error(who + ": no states are given");
  // The epoch as the format writes it: the day of the year to 1e-8.
  const std::string iso = epoch.iso_utc(0);
  const int year = std::stoi(iso.substr(0, 4));
  const Time jan1 = Time::from_utc(year, 1, 1, 0, 0, 0.0L, epoch.table());
  // Days count from 1.0 at 0h on 1 January, so noon on 2 January is 2.5. The rounding step of 1e-8
  // day is 0.864 ms.
  const long double day = std::round((epoch.mjd(Scale::UTC) - jan1.mjd(Scale::UTC) + 1.0L) * 1.0E8L) / 1.0E8L;
  // The nearest state keeps the two-body shift of the mean anomaly below short. On a tie the
  // earlier index stays.
  std::size_t nearest = 0;
  for (std::size_t k = 1; k < states.size(); ++k)
    if (std::fabs(states[k].epoch.seconds_since(epoch)) < std::fabs(states[nearest].epoch.seconds_since(epoch)))
      nearest = k;
  State s = states[nearest];
  if (frame != Frame::TEME) {
    // One matrix serves both vectors, with no term for a turning frame; the main fit refuses
    // Earth-fixed frames.
    const Mat33 m = frame_matrix(frame, Frame::TEME, s.epoch);
    s.position = satastro::apply(m, s.position);
    s.velocity = satastro::apply(m, s.velocity);
  }
  // The elements on TEME's own axes: the vectors taken as they stand
  // (to_elements would carry a TEME state into the fixed system first).
  const Elements el = to_elements(State{s.epoch, s.position, s.velocity});
  // These are elements of a single state used as if they were SGP4's mean elements, which is
  // enough for a start that the fit then corrects.
  TwoLineElements guess;
  guess.name = name;
  guess.satellite_number = satellite_number;
  guess.epoch_year = year;
  guess.epoch_day = day;
  guess.inclination_deg = el.i_deg;
  guess.node_deg = reduce_deg(el.node_deg);
  // The cap keeps the guess under the 0.999 limit in Fit::residuals.
  guess.eccentricity = std::min(el.e, 0.99L);
  guess.arg_perigee_deg = reduce_deg(el.argp_deg);
  // Kepler's third law: a semi-major axis of 7000 km gives about 0.001078 rad/s, or 14.82
  // revolutions a day.
  const long double n_rad_s = xm::sqrt(GEOFM / (el.a_km * el.a_km * el.a_km));
  guess.mean_motion = n_rad_s * SECDAY / PI22;
  // Measured to the rounded epoch of the set, not the one asked for. At 0.001078 rad/s, 60 s adds
  // about 3.7 degrees of mean anomaly.
  const long double dt = guess.epoch().seconds_since(s.epoch);
  guess.mean_anomaly_deg = reduce_deg(el.mean_anomaly_deg + n_rad_s * dt * RADGRA);
  return fit_tle(states, guess, frame, options);
}

}  // namespace satastro
