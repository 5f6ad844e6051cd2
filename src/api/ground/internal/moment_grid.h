// The slowly varying quantities of a moment that the event functions need
// at every evaluation (the Sun, the precession and nutation of the Earth's
// pole, the equation of the equinoxes), formed at the nodes of a 6 h grid
// of the TT clock and interpolated between them, and the geodetic height on
// the library's ellipsoid. Each grid keeps the nodes last used: an event
// search runs along the trajectory, so a node is formed about once.
#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <functional>
#include <memory>
#include <unordered_map>

#include <satastro/astro.h>
#include <satastro/sunlight.h>
#include <satastro/time.h>
#include <satastro/uncontyp.h>
#include <satastro/unforfun.h>
#include <satastro/unforrom.h>
#include <satastro/unforsit.h>
#include <satastro/unfornut.h>
#include <satastro/unmathfn.h>

namespace satastro::internal {

// N values of a moment, interpolated by four-point Lagrange polynomials on
// the nodes of a grid of STEP seconds of TT (the interval's two nodes and
// one either side). For a term of period P the error is about
// 0.023 (2 pi STEP / P)^4 of its amplitude: 4e-12 rad for the nutation's
// fortnightly term at 6 h, less for the Sun.
template <std::size_t N>
class LagrangeGrid {
 public:
  using Values = std::array<long double, N>;
  static constexpr long double STEP = 21600.0L;

  // The values at the node moment t (a Time on the grid).
  using NodeFunction = Values (*)(const Time& t);
  explicit LagrangeGrid(NodeFunction f) : f_(f) {}

  Values at(const Time& t) {
    const long double s = t.mjd(Scale::TT) * (SECDAY / STEP);
    const long double j = std::floor(s);
    const long double u = s - j;
    if (!(have_ && j == j_)) {
      for (int k = 0; k < 4; ++k) near_[static_cast<std::size_t>(k)] = node(j - 1.0L + k, t);
      j_ = j;
      have_ = true;
    }
    const long double la = -u * (u - 1.0L) * (u - 2.0L) / 6.0L;
    const long double lb = (u + 1.0L) * (u - 1.0L) * (u - 2.0L) / 2.0L;
    const long double lc = -(u + 1.0L) * u * (u - 2.0L) / 2.0L;
    const long double ld = (u + 1.0L) * u * (u - 1.0L) / 6.0L;
    Values r;
    for (std::size_t k = 0; k < N; ++k)
      r[k] = la * near_[0][k] + lb * near_[1][k] + lc * near_[2][k] + ld * near_[3][k];
    return r;
  }

 private:
  // The nodes formed so far (at most MOST, then formed afresh).
  static constexpr std::size_t MOST = 4096;
  Values node(long double j, const Time& t) {
    const long long key = static_cast<long long>(j);
    const auto it = nodes_.find(key);
    if (it != nodes_.end()) return it->second;
    if (nodes_.size() >= MOST) nodes_.clear();
    const Values v = f_(Time::from_mjd(j * (STEP / SECDAY), Scale::TT, t.table()));
    nodes_.emplace(key, v);
    return v;
  }
  NodeFunction f_;
  std::unordered_map<long long, Values> nodes_;
  bool have_ = false;
  long double j_ = 0.0L;
  std::array<Values, 4> near_{};
};

// The Sun, geocentric, km, fixed system: sun_position, or the apparent
// Sun of the Earth's shadow (shadow_sun_position).
class SunGrid {
 public:
  explicit SunGrid(bool apparent = false) : grid_(apparent ? &SunGrid::apparent_node : &SunGrid::node) {}
  Vec3 at(const Time& t) { return grid_.at(t); }

 private:
  static std::array<long double, 3> node(const Time& t) { return sun_position(t); }
  static std::array<long double, 3> apparent_node(const Time& t) {
    return shadow_sun_position(t, ShadowSun::Apparent);
  }
  LagrangeGrid<3> grid_;
};

// The matrix from the fixed system to the true system of date
// (FROMFIXTOTRUEEQUM at TDB) and the equation of the equinoxes (the
// nutation in longitude times the cosine of the mean obliquity at TT, as
// TOGETGASTIMETT adds it to the mean sidereal time).
class TrueGrid {
 public:
  // The matrix at t.
  TMATR33 matrix(const Time& t) {
    const auto v = grid_.at(t);
    TMATR33 m;
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) m[i][j] = v[static_cast<std::size_t>((i - 1) * 3 + (j - 1))];
    ee_ = v[9];
    return m;
  }
  // The equation of the equinoxes at the moment of the last matrix, rad.
  long double equation_of_equinoxes() const { return ee_; }

  // A fixed-system position in the true system of t.
  TVECT3 to_true(const Time& t, const Vec3& p) {
    TVECT3 r;
    const TMATR33 m = matrix(t);
    for (int i = 1; i <= 3; ++i) r[i] = m[i][1] * p[0] + m[i][2] * p[1] + m[i][3] * p[2];
    return r;
  }

  // The matrix from the fixed to the terrestrial system at t (the true pole,
  // no polar motion): R3(GAST) times the true system's, GAST the mean
  // sidereal time of UTC and UT1 - UTC (TOGETGMSTIME) plus the equation of
  // the equinoxes.
  TMATR33 terrestrial(const Time& t, long double ut1_minus_utc_s) {
    const TMATR33 pn = matrix(t);
    TMATR33 rz, ptm;
    FORROTMATR(3, TOGETGMSTIME(t.mjd(Scale::UTC), ut1_minus_utc_s) + ee_, rz);
    TOMULTMATR(rz, pn, ptm);
    return ptm;
  }

 private:
  static std::array<long double, 10> node(const Time& t) {
    TMATR33 m;
    FROMFIXTOTRUEEQUM(t.mjd(Scale::TDB), m);
    std::array<long double, 10> v{};
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) v[static_cast<std::size_t>((i - 1) * 3 + (j - 1))] = m[i][j];
    const long double tt = t.mjd(Scale::TT);
    long double dpsi, deps;
    CLCNUT(tt, dpsi, deps);
    v[9] = dpsi * xm::cos(TOGETEPSMEAN(tt));
    return v;
  }
  LagrangeGrid<10> grid_{&TrueGrid::node};
  long double ee_ = 0.0L;
};

// The grids of an event function: its own (copies independent: one
// thread each), or shared by the functions of one search on one thread, so
// that each node is formed once for all of them.
struct Moments {
  TrueGrid earth;
  SunGrid sun;
  SunGrid apparent_sun{true};
};
class Grids {
 public:
  Grids() = default;
  explicit Grids(std::shared_ptr<Moments> shared) : shared_(std::move(shared)) {}
  TrueGrid& earth() { return shared_ ? shared_->earth : own_.earth; }
  SunGrid& sun() { return shared_ ? shared_->sun : own_.sun; }
  // The Sun of the Earth's shadow.
  SunGrid& shadow_sun(ShadowSun s) {
    if (s == ShadowSun::Geometric) return sun();
    return shared_ ? shared_->apparent_sun : own_.apparent_sun;
  }

 private:
  Moments own_;
  std::shared_ptr<Moments> shared_;
};

// atan2(y, x) in (-pi, pi] by the library's arctangent.
inline long double atan2_of(long double y, long double x) {
  if (x > 0.0L) return xm::atan(y / x);
  if (x < 0.0L) return y >= 0.0L ? xm::atan(y / x) + PI : xm::atan(y / x) - PI;
  return y > 0.0L ? PI / 2.0L : (y < 0.0L ? -PI / 2.0L : 0.0L);
}

// The geodetic latitude (rad) and height (km) of a position in a system
// whose z axis is the ellipsoid's polar axis, on the ellipsoid of
// equatorial radius A and flattening F: Bowring's parametric iteration to
// convergence, the height as p cos(phi) + z sin(phi) - A sqrt(1 - e^2
// sin^2(phi)), well conditioned at every latitude.
inline void ellipsoid_coordinates(const TVECT3& r, long double A, long double F, long double& lat, long double& h) {
  const long double e2 = F * (2.0L - F);
  const long double b = A * (1.0L - F);
  const long double ep2 = e2 / ((1.0L - F) * (1.0L - F));
  const long double p = xm::sqrt(r[1] * r[1] + r[2] * r[2]);
  const long double z = r[3];
  long double beta = atan2_of(z, (1.0L - F) * p);
  long double phi = beta;
  for (int k = 0; k < 8; ++k) {
    long double sb, cb;
    xm::sincos(beta, sb, cb);
    const long double next = atan2_of(z + ep2 * b * sb * sb * sb, p - e2 * A * cb * cb * cb);
    const bool done = std::fabs(next - phi) < 1.0e-18L;
    phi = next;
    long double sp, cp;
    xm::sincos(phi, sp, cp);
    beta = atan2_of((1.0L - F) * sp, cp);
    if (done) break;
  }
  long double sp, cp;
  xm::sincos(phi, sp, cp);
  lat = phi;
  h = p * cp + z * sp - A * xm::sqrt(1.0L - e2 * sp * sp);
}

// The height above the library's ellipsoid (GEOR0, GEOAL), km.
inline long double ellipsoid_height(const TVECT3& r) {
  long double lat, h;
  ellipsoid_coordinates(r, GEOR0, GEOAL, lat, h);
  return h;
}

}  // namespace satastro::internal
