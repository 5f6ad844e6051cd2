/*
 * Carries a 6 x 6 state covariance from a set's epoch to later moments by linearising SGP4
 * numerically. The mean elements are turned into equinoctial form, shifted one at a time and
 * turned back, and a pair of models built from the shifted sets gives one column of partials at
 * every moment. The partials at the epoch are inverted once and chained with those of each moment,
 * so the elements cancel and a state-to-state matrix remains. That matrix maps the epoch
 * covariance in TEME axes, and each result is turned to RTN last.
 */
#include <satastro/sgp4_covariance.h>

#include <array>
#include <cmath>
#include <string>

#include <satastro/error.h>
#include <satastro/uncontyp.h>
#include <satastro/unforfun.h>
#include <satastro/unmathfn.h>

namespace satastro {

namespace {

using Equinoctial = std::array<long double, 6>;

// The equinoctial mean elements of a set (angles in radians).
Equinoctial equinoctial(const TwoLineElements& t) {
  const long double w = t.arg_perigee_deg * GRARAD, o = t.node_deg * GRARAD, half = 0.5L * t.inclination_deg * GRARAD;
  // This is tan(i/2), which grows without bound as i nears 180 degrees, so sgp4_covariance refuses
  // such a set before calling here.
  const long double ti = xm::sin(half) / xm::cos(half);
  return {t.mean_motion,          t.eccentricity * xm::cos(w + o), t.eccentricity * xm::sin(w + o),
          ti * xm::cos(o),        ti * xm::sin(o),                 (t.mean_anomaly_deg + t.arg_perigee_deg + t.node_deg) * GRARAD};
}

// The set of equinoctial elements q, the other fields of t.
TwoLineElements from_equinoctial(const TwoLineElements& t, const Equinoctial& q) {
  TwoLineElements s = t;
  s.mean_motion = q[0];
  s.eccentricity = xm::sqrt(q[1] * q[1] + q[2] * q[2]);
  const long double ti = xm::sqrt(q[3] * q[3] + q[4] * q[4]);
  s.inclination_deg = 2.0L * xm::atan(ti) * RADGRA;
  // With no inclination the node is undefined and is taken as 0; with no eccentricity w + O is
  // taken as O, so the perigee becomes 0 and the mean anomaly absorbs the rest of the longitude.
  const long double o = ti > 0.0L ? DATAN2(q[4], q[3]) : 0.0L;
  const long double wo = s.eccentricity > 0.0L ? DATAN2(q[2], q[1]) : o;
  auto deg = [](long double rad) {
    // fmod keeps the sign of its argument: -370 degrees gives -10, which then becomes 350.
    long double d = std::fmod(rad * RADGRA, 360.0L);
    return d < 0.0L ? d + 360.0L : d;
  };
  s.node_deg = deg(o);
  s.arg_perigee_deg = deg(wo - o);
  s.mean_anomaly_deg = deg(q[5] - wo);
  return s;
}

std::array<long double, 6> flat(const State& s) {
  return {s.position[0], s.position[1], s.position[2], s.velocity[0], s.velocity[1], s.velocity[2]};
}

}  // namespace

std::vector<Covariance> sgp4_covariance(const Sgp4& sgp4, const Covariance& at_epoch, std::span<const Time> at) {
  const std::string who = "sgp4_covariance";
  if (!at_epoch.parameters().empty())
    throw error(who + ": the covariance has " + std::to_string(at_epoch.parameters().size()) +
                " force parameters; SGP4 takes the state's 6 x 6 alone");
  const TwoLineElements& tle = sgp4.elements();
  if (std::fabs(tle.inclination_deg - 180.0L) < 1.0E-6L)
    throw error(who + ": inclination_deg = " + std::to_string(static_cast<double>(tle.inclination_deg)) +
                ": a retrograde equatorial set has no equinoctial elements");
  const Equinoctial q0 = equinoctial(tle);
  // A downward step from a circular orbit stays valid: q[1] = -1e-7 reads back as e = 1e-7 with w
  // + O turned by 180 degrees, never as a negative eccentricity.
  const Equinoctial dq = {1.0E-7L * q0[0], 1.0E-7L, 1.0E-7L, 1.0E-7L, 1.0E-7L, 1.0E-7L};
  // The epoch goes in front, so jac[0] is J(t0) and the caller's moment k is at index k + 1.
  std::vector<Time> moments{sgp4.epoch()};
  moments.insert(moments.end(), at.begin(), at.end());
  // J at every moment: column j the central difference by element j.
  std::vector<std::array<std::array<long double, 6>, 6>> jac(moments.size());
  for (std::size_t j = 0; j < 6; ++j) {
    Equinoctial qp = q0, qm = q0;
    qp[j] += dq[j];
    qm[j] -= dq[j];
    const Sgp4 plus(from_equinoctial(tle, qp), sgp4.options()), minus(from_equinoctial(tle, qm), sgp4.options());
    for (std::size_t k = 0; k < moments.size(); ++k) {
      const std::array<long double, 6> a = flat(plus.at(moments[k])), b = flat(minus.at(moments[k]));
      for (std::size_t i = 0; i < 6; ++i) jac[k][i][j] = (a[i] - b[i]) / (2.0L * dq[j]);
    }
  }
  // J(t0)^-1 by Gauss-Jordan elimination.
  std::array<std::array<long double, 6>, 6> a = jac[0], inv{};
  for (std::size_t i = 0; i < 6; ++i) inv[i][i] = 1.0L;
  for (std::size_t c = 0; c < 6; ++c) {
    std::size_t piv = c;
    for (std::size_t r = c + 1; r < 6; ++r)
      if (std::fabs(a[r][c]) > std::fabs(a[piv][c])) piv = r;
    // The pivot is the largest entry left in the column, and zero is refused before the division
    // by it.
    if (!(a[piv][c] != 0.0L)) throw error(who + ": the partials by the elements are singular at the epoch");
    std::swap(a[piv], a[c]);
    std::swap(inv[piv], inv[c]);
    // The pivot is copied because the loop overwrites a[c][c] while later columns still need it; f
    // below is copied for the same reason.
    const long double d = a[c][c];
    for (std::size_t j = 0; j < 6; ++j) {
      a[c][j] /= d;
      inv[c][j] /= d;
    }
    for (std::size_t r = 0; r < 6; ++r) {
      if (r == c || a[r][c] == 0.0L) continue;
      const long double f = a[r][c];
      for (std::size_t j = 0; j < 6; ++j) {
        a[r][j] -= f * a[c][j];
        inv[r][j] -= f * inv[c][j];
      }
    }
  }
  const State s0 = sgp4.at(sgp4.epoch());
  // The matrix is attached to the model's own epoch state, so an RTN input is rotated by that
  // state's axes.
  const Covariance c0 =
      Covariance(s0, at_epoch.frame(), at_epoch.matrix()).to(CovarianceFrame::Fixed);  // TEME axes
  std::vector<Covariance> out;
  out.reserve(at.size());
  for (std::size_t k = 1; k < moments.size(); ++k) {
    long double phi[6][6];
    for (std::size_t i = 0; i < 6; ++i)
      for (std::size_t j = 0; j < 6; ++j) {
        long double s = 0.0L;
        for (std::size_t m = 0; m < 6; ++m) s += jac[k][i][m] * inv[m][j];
        phi[i][j] = s;
      }
    std::vector<long double> p(36, 0.0L), tmp(36, 0.0L);
    for (std::size_t i = 0; i < 6; ++i)
      for (std::size_t j = 0; j < 6; ++j) {
        long double s = 0.0L;
        for (std::size_t m = 0; m < 6; ++m) s += phi[i][m] * c0(m, j);
        tmp[i * 6 + j] = s;
      }
    for (std::size_t i = 0; i < 6; ++i)
      for (std::size_t j = 0; j < 6; ++j) {
        long double s = 0.0L;
        // Reading phi as [j][m] multiplies by its transpose without forming it.
        for (std::size_t m = 0; m < 6; ++m) s += tmp[i * 6 + m] * phi[j][m];
        p[i * 6 + j] = s;
      }
    // Rounding leaves mirrored entries slightly different, so both take their mean and the matrix
    // is exactly symmetric.
    for (std::size_t i = 0; i < 6; ++i)
      for (std::size_t j = i + 1; j < 6; ++j) p[i * 6 + j] = p[j * 6 + i] = 0.5L * (p[i * 6 + j] + p[j * 6 + i]);
    out.push_back(Covariance(sgp4.at(moments[k]), CovarianceFrame::Fixed, std::move(p)).to(CovarianceFrame::RTN));
  }
  return out;
}

}  // namespace satastro
