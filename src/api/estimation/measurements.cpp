/*
 * Turns satellite states into the values that tracking observations would show, with their
 * derivatives by the state, and compares or fabricates observations from them. The named
 * constructors fill a Measurement and pass it through check_measurement; predict repeats that
 * check, has geometry work out the Earth-dependent rotations and station motion, and hands both to
 * predict_with, where the physics is. An estimator can keep a Geometry and call predict_with again
 * for each new state, since nothing in it depends on the satellite. residuals then subtracts a
 * prediction from its observation. simulate uses the same predict_with, so its noiseless values
 * agree with the model an estimator fits.
 */
#include <satastro/measurements.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <random>
#include <string>

#include <satastro/astro.h>
#include <satastro/error.h>
#include <satastro/uncontyp.h>
#include <satastro/unforfun.h>
#include <satastro/unmathfn.h>

#include "../internal/common.h"
#include "internal/geometry.h"

namespace satastro {

using internal::num;

const char* measurement_type_name(MeasurementType type) {
  switch (type) {
    case MeasurementType::Range: return "range";
    case MeasurementType::RangeRate: return "range-rate";
    case MeasurementType::AzEl: return "azel";
    case MeasurementType::RaDec: return "radec";
    case MeasurementType::Position: return "position";
    case MeasurementType::PositionVelocity: return "position-velocity";
  }
  // Reached only by a number cast to the enum that matches no enumerator.
  return "?";
}

MeasurementType measurement_type_from_name(std::string_view name) {
  std::string s(name);
  // The cast to unsigned char matters: std::tolower is undefined for a negative char, which a
  // non-ASCII byte can be. Case and underscores are both folded, so "Range_Rate" is read as
  // "range-rate".
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  std::replace(s.begin(), s.end(), '_', '-');
  if (s == "range") return MeasurementType::Range;
  if (s == "range-rate" || s == "rr" || s == "doppler") return MeasurementType::RangeRate;
  if (s == "azel" || s == "az-el") return MeasurementType::AzEl;
  if (s == "radec" || s == "ra-dec") return MeasurementType::RaDec;
  if (s == "position") return MeasurementType::Position;
  if (s == "position-velocity" || s == "pv") return MeasurementType::PositionVelocity;
  throw error("measurement_type_from_name: \"" + std::string(name) +
              "\" is not a kind (range, range-rate, azel, radec, position, position-velocity)");
}

std::size_t measurement_dimension(MeasurementType type) {
  switch (type) {
    case MeasurementType::Range:
    case MeasurementType::RangeRate: return 1;
    case MeasurementType::AzEl:
    case MeasurementType::RaDec: return 2;
    case MeasurementType::Position: return 3;
    case MeasurementType::PositionVelocity: return 6;
  }
  // Zero marks an invalid kind; check_measurement relies on it to refuse one before it sizes or
  // indexes anything by the dimension.
  return 0;
}

namespace {

bool ground_kind(MeasurementType t) {
  return t == MeasurementType::Range || t == MeasurementType::RangeRate || t == MeasurementType::AzEl ||
         t == MeasurementType::RaDec;
}

bool celestial_frame(Frame f) {
  return f == Frame::Fixed || f == Frame::Mean || f == Frame::True || f == Frame::TEME || f == Frame::GCRS ||
         f == Frame::CIRS || f == Frame::EME2000;
}

// The initializer is positional and must follow the order of the fields in Measurement. Station
// and biases start out absent and the frame is Fixed; the callers set what their kind needs before
// they check the result.
Measurement make(MeasurementType type, const Time& t, std::vector<long double> value,
                 std::vector<long double> sigma) {
  return Measurement{type, t, std::move(value), std::move(sigma), {}, {}, std::nullopt, Frame::Fixed};
}

}  // namespace

// The station is set before the check because the check refuses a ground observation without one.
// The other constructors keep the same order: fill, complete, check, return.
Measurement Measurement::range(const Station& station, const Time& t, long double range_km, long double sigma_km) {
  Measurement m = make(MeasurementType::Range, t, {range_km}, {sigma_km});
  m.station = station;
  check_measurement(m, "Measurement::range");
  return m;
}

Measurement Measurement::range_rate(const Station& station, const Time& t, long double rate_km_s,
                                    long double sigma_km_s) {
  Measurement m = make(MeasurementType::RangeRate, t, {rate_km_s}, {sigma_km_s});
  m.station = station;
  check_measurement(m, "Measurement::range_rate");
  return m;
}

// One sigma serves both angles. It applies to the azimuth angle itself, not to the arc on the sky,
// so it is not scaled by the cosine of the elevation.
Measurement Measurement::az_el(const Station& station, const Time& t, long double azimuth_rad,
                               long double elevation_rad, long double sigma_rad) {
  Measurement m = make(MeasurementType::AzEl, t, {azimuth_rad, elevation_rad}, {sigma_rad, sigma_rad});
  m.station = station;
  check_measurement(m, "Measurement::az_el");
  return m;
}

Measurement Measurement::ra_dec(const Station& station, const Time& t, long double ra_rad, long double dec_rad,
                                long double sigma_rad, Frame frame) {
  Measurement m = make(MeasurementType::RaDec, t, {ra_rad, dec_rad}, {sigma_rad, sigma_rad});
  m.station = station;
  m.frame = frame;
  check_measurement(m, "Measurement::ra_dec");
  return m;
}

Measurement Measurement::position(const Time& t, const Vec3& position_km, long double sigma_km, Frame frame) {
  Measurement m = make(MeasurementType::Position, t, {position_km[0], position_km[1], position_km[2]},
                       {sigma_km, sigma_km, sigma_km});
  m.frame = frame;
  check_measurement(m, "Measurement::position");
  return m;
}

Measurement Measurement::position_velocity(const Time& t, const Vec3& position_km, const Vec3& velocity_km_s,
                                           long double sigma_km, long double sigma_km_s, Frame frame) {
  Measurement m = make(MeasurementType::PositionVelocity, t,
                       {position_km[0], position_km[1], position_km[2], velocity_km_s[0], velocity_km_s[1],
                        velocity_km_s[2]},
                       {sigma_km, sigma_km, sigma_km, sigma_km_s, sigma_km_s, sigma_km_s});
  m.frame = frame;
  check_measurement(m, "Measurement::position_velocity");
  return m;
}

// The order of the tests counts: the dimension first, then the lengths of the vectors, and only
// then their elements, so that no index passes an end. The argument who opens each message, so the
// user sees the function that was called. Biases are either absent or one per component.
void check_measurement(const Measurement& m, const std::string& who) {
  const std::size_t n = measurement_dimension(m.type);
  if (n == 0) throw error(who + ": the kind " + std::to_string(static_cast<int>(m.type)) + " is not a kind");
  const std::string kind = measurement_type_name(m.type);
  if (m.value.size() != n)
    throw error(who + ": a " + kind + " observation has " + std::to_string(n) + " values, not " +
                std::to_string(m.value.size()));
  if (m.sigma.size() != n)
    throw error(who + ": a " + kind + " observation has " + std::to_string(n) + " sigmas, not " +
                std::to_string(m.sigma.size()));
  if (!m.bias.empty() && m.bias.size() != n)
    throw error(who + ": a " + kind + " observation has " + std::to_string(n) + " biases (or none), not " +
                std::to_string(m.bias.size()));
  for (std::size_t i = 0; i < n; ++i) {
    if (!std::isfinite(m.value[i]))
      throw error(who + ": value[" + std::to_string(i) + "] = " + num(m.value[i]) + " is not a finite number");
    // A sigma of zero is refused as well as a negative one, since residuals are weighted by
    // dividing by it.
    if (!std::isfinite(m.sigma[i]) || !(m.sigma[i] > 0.0L))
      throw error(who + ": sigma[" + std::to_string(i) + "] = " + num(m.sigma[i]) +
                  " is not a finite positive number");
    if (!m.bias.empty() && !std::isfinite(m.bias[i]))
      throw error(who + ": bias[" + std::to_string(i) + "] = " + num(m.bias[i]) + " is not a finite number");
  }
  // geometry and predict_with dereference the station without testing it, so this is the condition
  // that lets them do so.
  if (ground_kind(m.type) && !m.station)
    throw error(who + ": a " + kind + " observation needs its station");
  if (m.type == MeasurementType::RaDec && !celestial_frame(m.frame))
    throw error(who + ": the frame " + frame_name(m.frame) + " of a radec observation is not celestial");
}

namespace estimation_internal {

Vec3 sub(const Vec3& a, const Vec3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
long double dot(const Vec3& a, const Vec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
long double norm(const Vec3& a) { return xm::sqrt(dot(a, a)); }

// A table of Earth orientation takes precedence; the single UT1 - UTC value is used only when
// there is none.
Mat33 earth_matrix(Frame to, const Time& t, const EarthOrientation& orientation) {
  if (orientation.eop) return frame_matrix(Frame::Fixed, to, t, *orientation.eop);
  return frame_matrix(Frame::Fixed, to, t, orientation.ut1_minus_utc_s);
}

// The station is constant in the terrestrial system, so its velocity there is the cross product of
// the Earth's rotation with its position, w = (-rate y, rate x, 0). On the equator at x = 6378 km
// that is about 0.465 km/s towards y. Both vectors then go to the fixed system.
SiteGeometry site_geometry(const Station& station, const Time& t, const EarthOrientation& orientation) {
  SiteGeometry g;
  g.to_terrestrial = earth_matrix(orientation.eop ? Frame::ITRF : Frame::Terrestrial, t, orientation);
  const Vec3& s = station.position_km();
  const Vec3 w{-EARTH_RATE * s[1], EARTH_RATE * s[0], 0.0L};
  const Mat33& m = g.to_terrestrial;
  // The first index of m runs over the sum, which multiplies by the transpose. For a rotation this
  // is the inverse, so it leads from terrestrial back to fixed.
  for (std::size_t i = 0; i < 3; ++i) {
    g.position[i] = m[0][i] * s[0] + m[1][i] * s[1] + m[2][i] * s[2];
    g.velocity[i] = m[0][i] * w[0] + m[1][i] * w[1] + m[2][i] * w[2];
  }
  return g;
}

namespace {

// The satellite tau seconds before the state: its velocity and its Kepler
// acceleration carried back (the next term, the jerk, is below a micrometre
// for tau under 0.15 s).
void back_in_time(const State& s, long double tau, Vec3& r, Vec3& v) {
  // A Taylor series with a negative step: the velocity term changes sign, the acceleration term
  // does not. For a low orbit and tau = 0.003 s the velocity term is some 23 m and the
  // acceleration term about 0.04 mm. The state must not be at the Earth's centre, where k would
  // divide by zero.
  const long double rr = norm(s.position);
  const long double k = -GEOFM / (rr * rr * rr);
  for (std::size_t i = 0; i < 3; ++i) {
    const long double a = k * s.position[i];
    r[i] = s.position[i] - s.velocity[i] * tau + 0.5L * a * tau * tau;
    v[i] = s.velocity[i] - a * tau;
  }
}

// The downlink: the light time tau_d with |r(t - tau_d) - p(t)| = c tau_d.
long double downlink(const State& s, const Vec3& site, Vec3& r, Vec3& v) {
  // Fixed-point iteration from the light time of the uncorrected distance. Each pass shrinks the
  // error by about the satellite's speed over that of light, some 2.5e-5 in low orbit: at 1000 km
  // the changes are near 8e-8 s, 2e-12 s and 5e-17 s, so the third pass ends it. The station stays
  // where it is at the observation's moment, which is that of reception.
  long double tau = norm(sub(s.position, site)) / VELOFLIGHT;
  for (int k = 0; k < 6; ++k) {
    back_in_time(s, tau, r, v);
    const long double next = norm(sub(r, site)) / VELOFLIGHT;
    const bool done = std::fabs(next - tau) < 1.0E-15L;
    tau = next;
    if (done) break;
  }
  // Repeated with the final tau so that r and v belong to the light time returned.
  back_in_time(s, tau, r, v);
  return tau;
}

void direction_partials(const Vec3& rho, const Mat33* rotate, Prediction& p, long double tau,
                        const std::array<Vec3, 3>* enu) {
  // rho in the measuring frame; the derivatives d(angle)/d(rho), then
  // carried to the fixed system's state by rotate (rho_frame = R rho_fixed);
  // the velocity's through r(t - tau) = r - v tau.
  Vec3 a{}, b{};
  if (enu) {
    const Vec3& E = (*enu)[0];
    const Vec3& N = (*enu)[1];
    const Vec3& U = (*enu)[2];
    const long double e = dot(E, rho), n = dot(N, rho), u = dot(U, rho);
    // With e = 0, n = 3, u = 4: h2 = 9, r2 = 25, h = 3, hence a = E/3 and b = 0.12 U - 0.16 N, of
    // length 1/5, the inverse of the distance. Straight overhead h is zero and the azimuth has no
    // derivative; both rows are then set to zero, so such an observation does not pull on the
    // state.
    const long double h2 = e * e + n * n, r2 = h2 + u * u, h = xm::sqrt(h2);
    for (std::size_t i = 0; i < 3; ++i) {
      a[i] = h2 > 0.0L ? (n * E[i] - e * N[i]) / h2 : 0.0L;
      b[i] = h > 0.0L ? (U[i] * r2 - u * rho[i]) / (r2 * h) : 0.0L;
    }
  } else {
    const long double h2 = rho[0] * rho[0] + rho[1] * rho[1], r2 = h2 + rho[2] * rho[2], h = xm::sqrt(h2);
    if (h2 > 0.0L) {
      a = {-rho[1] / h2, rho[0] / h2, 0.0L};
      b = {-rho[0] * rho[2] / (r2 * h), -rho[1] * rho[2] / (r2 * h), h / r2};
    }
  }
  // Chain rule: the row of derivatives is multiplied from the right by the rotation. A null rotate
  // stands for the identity.
  for (std::size_t j = 0; j < 3; ++j) {
    long double da = 0.0L, db = 0.0L;
    for (std::size_t i = 0; i < 3; ++i) {
      const long double rij = rotate ? (*rotate)[i][j] : (i == j ? 1.0L : 0.0L);
      da += a[i] * rij;
      db += b[i] * rij;
    }
    p.partials[0][j] = da;
    p.partials[1][j] = db;
    p.partials[0][j + 3] = -tau * da;
    p.partials[1][j + 3] = -tau * db;
  }
}

Vec3 apply_m(const Mat33& m, const Vec3& v) {
  return {m[0][0] * v[0] + m[0][1] * v[1] + m[0][2] * v[2], m[1][0] * v[0] + m[1][1] * v[1] + m[1][2] * v[2],
          m[2][0] * v[0] + m[2][1] * v[1] + m[2][2] * v[2]};
}

// The frames that turn with the Earth, in which a velocity needs more than a rotation.
bool rotating_frame(Frame f) {
  return f == Frame::Terrestrial || f == Frame::ITRF || f == Frame::TIRS || f == Frame::ITRS;
}

}  // namespace

// The caller must have checked the observation and built g for its kind: site for the ground
// kinds, to_frame for RaDec and the position kinds. A default to_frame is all zeros and would give
// a zero vector without an error. The partials have one row per component and six columns,
// position then velocity, in the fixed system.
Prediction predict_with(const Measurement& m, const State& s, const Geometry& g) {
  Prediction p;
  const std::size_t n = measurement_dimension(m.type);
  p.value.assign(n, 0.0L);
  p.partials.assign(n, std::array<long double, 6>{});
  switch (m.type) {
    case MeasurementType::Range:
    case MeasurementType::RangeRate: {
      Vec3 r{}, v{};
      const long double tau_d = downlink(s, g.site.position, r, v);
      const Vec3 down = sub(r, g.site.position);
      // The uplink: the station at t - tau_d - tau_u.
      long double tau_u = tau_d;
      Vec3 up{};
      // The satellite is held at the point r where the signal turned round, and the station is
      // moved back along a straight line by both light times. At 1000 km these total about 0.0067
      // s, in which a station on the equator moves about 3 m. The downlink time is a close first
      // guess.
      for (int k = 0; k < 6; ++k) {
        const long double back = tau_d + tau_u;
        for (std::size_t i = 0; i < 3; ++i) up[i] = r[i] - (g.site.position[i] - g.site.velocity[i] * back);
        const long double next = norm(up) / VELOFLIGHT;
        const bool done = std::fabs(next - tau_u) < 1.0E-15L;
        tau_u = next;
        if (done) break;
      }
      const long double rd = norm(down), ru = norm(up);
      // Tested before the unit vectors are formed, which divide by both lengths.
      if (rd == 0.0L || ru == 0.0L)
        throw error("predict: the satellite is at the station at " + m.epoch.iso_utc() + ": no direction");
      Vec3 ud{}, uu{};
      for (std::size_t i = 0; i < 3; ++i) {
        ud[i] = down[i] / rd;
        uu[i] = up[i] / ru;
      }
      // The station's velocity at reception serves for both legs.
      const Vec3 dv = sub(v, g.site.velocity);
      if (m.type == MeasurementType::Range) {
        // The range is the mean of the two legs: 1000 km down and 1000.002 km up give 1000.001 km.
        p.value[0] = 0.5L * (rd + ru);
        for (std::size_t i = 0; i < 3; ++i) {
          p.partials[0][i] = 0.5L * (ud[i] + uu[i]);
          // Both legs use tau_d, not tau_u for the uplink: each ends at the same turnaround point
          // r(t - tau_d), and that point moves by -tau_d for a unit change of velocity.
          p.partials[0][i + 3] = -0.5L * (tau_d * ud[i] + tau_d * uu[i]);
        }
      } else {
        const long double rate_d = dot(ud, dv), rate_u = dot(uu, dv);
        p.value[0] = 0.5L * (rate_d + rate_u);
        for (std::size_t i = 0; i < 3; ++i) {
          // The derivative of a projection on a unit vector: what remains of the relative velocity
          // across the line of sight, divided by the distance. It vanishes when the satellite
          // moves straight along that line.
          p.partials[0][i] = 0.5L * ((dv[i] - rate_d * ud[i]) / rd + (dv[i] - rate_u * uu[i]) / ru);
          p.partials[0][i + 3] = 0.5L * (ud[i] + uu[i]);
        }
      }
      break;
    }
    case MeasurementType::AzEl: {
      Vec3 r{}, v{};
      const long double tau = downlink(s, g.site.position, r, v);
      // Rotated to the terrestrial system first because the station's east, north and up vectors
      // are given there.
      const Vec3 rho = apply_m(g.site.to_terrestrial, sub(r, g.site.position));
      const auto& enu = m.station->enu();
      const long double e = dot(enu[0], rho), n = dot(enu[1], rho), u = dot(enu[2], rho);
      const long double h = xm::sqrt(e * e + n * n);
      if (h == 0.0L && u == 0.0L)
        throw error("predict: the satellite is at the station at " + m.epoch.iso_utc() + ": no direction");
      // Azimuth counts from north through east, hence e before n. Straight overhead it is
      // undefined and set to 0. A result that reaches a full turn becomes 0, so that north has one
      // value and not two.
      long double az = h == 0.0L ? 0.0L : DATAN2(e, n);
      if (az >= PI22) az = 0.0L;
      p.value[0] = az;
      p.value[1] = h == 0.0L ? (u > 0.0L ? PI / 2.0L : -PI / 2.0L) : xm::atan(u / h);
      direction_partials(rho, &g.site.to_terrestrial, p, tau, &enu);
      break;
    }
    case MeasurementType::RaDec: {
      Vec3 r{}, v{};
      const long double tau = downlink(s, g.site.position, r, v);
      const Vec3 rho = apply_m(g.to_frame, sub(r, g.site.position));
      const RaDec rd = ra_dec(rho);
      p.value[0] = rd.ra_rad;
      p.value[1] = rd.dec_rad;
      direction_partials(rho, &g.to_frame, p, tau, nullptr);
      break;
    }
    case MeasurementType::Position:
    case MeasurementType::PositionVelocity: {
      const Mat33& f = g.to_frame;
      const Vec3 pos = apply_m(f, s.position);
      Vec3 vel = apply_m(f, s.velocity);
      const bool rot = rotating_frame(m.frame);
      // In a turning frame the velocity loses the cross product of the Earth's rotation with the
      // position, (-rate y, rate x, 0), hence plus on x and minus on y. A geostationary satellite
      // at x = 42164 km with 3.0747 km/s along y comes out at rest. The position needs only the
      // matrix.
      if (rot) {
        vel[0] += EARTH_RATE * pos[1];
        vel[1] -= EARTH_RATE * pos[0];
      }
      for (std::size_t i = 0; i < 3; ++i) {
        p.value[i] = pos[i];
        for (std::size_t j = 0; j < 3; ++j) p.partials[i][j] = f[i][j];
      }
      if (m.type == MeasurementType::PositionVelocity) {
        for (std::size_t i = 0; i < 3; ++i) {
          p.value[i + 3] = vel[i];
          for (std::size_t j = 0; j < 3; ++j) p.partials[i + 3][j + 3] = f[i][j];
        }
        // The rotation term depends on the position, so the x and y velocity rows also get
        // derivatives by position. In the other frames those blocks stay zero.
        if (rot)
          for (std::size_t j = 0; j < 3; ++j) {
            p.partials[3][j] += EARTH_RATE * f[1][j];
            p.partials[4][j] -= EARTH_RATE * f[0][j];
          }
      }
      break;
    }
  }
  // The bias is added to the prediction, not taken from the observation, so an instrument that
  // reads 0.05 km too long has a bias of +0.05. An angle is not folded again here; residuals folds
  // the difference instead.
  if (!m.bias.empty())
    for (std::size_t i = 0; i < n; ++i) p.value[i] += m.bias[i];
  return p;
}

// RaDec needs both parts, the station for the line of sight and the frame for its direction. Parts
// that a kind does not use keep their default values.
Geometry geometry(const Measurement& m, const EarthOrientation& orientation) {
  Geometry g;
  if (ground_kind(m.type)) g.site = site_geometry(*m.station, m.epoch, orientation);
  if (m.type == MeasurementType::RaDec || m.type == MeasurementType::Position ||
      m.type == MeasurementType::PositionVelocity)
    g.to_frame = earth_matrix(m.frame, m.epoch, orientation);
  return g;
}

}  // namespace estimation_internal

Prediction predict(const Measurement& m, const State& state, const EarthOrientation& orientation) {
  check_measurement(m, "predict");
  internal::require_finite("predict", "state.position", state.position);
  internal::require_finite("predict", "state.velocity", state.velocity);
  // The state is used as it stands and not propagated over dt: at 7.5 km/s the largest difference
  // allowed is 7.5 m of motion. The negated comparison also refuses a NaN.
  const long double dt = state.epoch.seconds_since(m.epoch);
  if (!(std::fabs(dt) <= 1.0E-3L))
    throw error("predict: the state at " + state.epoch.iso_utc(6) + " is not at the observation's moment " +
                m.epoch.iso_utc(6));
  return estimation_internal::predict_with(m, state, estimation_internal::geometry(m, orientation));
}

std::vector<long double> residuals(const Measurement& m, const Prediction& p) {
  const std::size_t n = measurement_dimension(m.type);
  if (m.value.size() != n || p.value.size() != n)
    throw error("residuals: the observation and the prediction do not have " + std::to_string(n) + " components");
  std::vector<long double> r(n);
  for (std::size_t i = 0; i < n; ++i) r[i] = m.value[i] - p.value[i];
  if (m.type == MeasurementType::AzEl || m.type == MeasurementType::RaDec) {
    // Folds the difference of the first angle into [-pi, pi), so that directions on either side of
    // zero compare as neighbours. Observed 0.01 and predicted 6.27 differ by -6.26; the floor
    // gives -1, and adding a turn leaves 0.0232. Elevation and declination do not wrap and are
    // left alone.
    long double& d = r[0];
    d = d - PI22 * std::floor((d + PI) / PI22);
  }
  return r;
}

namespace {

// Standard normal deviates by Box-Muller on 53-bit uniforms of a 64-bit
// Mersenne twister (the same bits on every platform).
class Gaussian {
 public:
  explicit Gaussian(std::uint64_t seed) : engine_(seed) {}
  long double next() {
    // Each pair of uniforms yields two independent deviates; the second is kept for the following
    // call, so the engine advances only on every other one.
    if (have_) {
      have_ = false;
      return spare_;
    }
    // Zero is drawn again because its logarithm is infinite. The shift by 11 keeps the upper 53 of
    // 64 bits, so the smallest value accepted is 2^-53 and no deviate exceeds about 8.57.
    long double u1 = 0.0L;
    while (u1 == 0.0L) u1 = static_cast<long double>(engine_() >> 11) * 0x1.0p-53L;
    const long double u2 = static_cast<long double>(engine_() >> 11) * 0x1.0p-53L;
    const long double rad = xm::sqrt(-2.0L * xm::ln(u1));
    long double sn = 0.0L, cs = 0.0L;
    xm::sincos(PI22 * u2, sn, cs);
    spare_ = rad * sn;
    have_ = true;
    return rad * cs;
  }

 private:
  std::mt19937_64 engine_;
  bool have_ = false;
  long double spare_ = 0.0L;
};

void require_sigma(const char* name, long double v) {
  if (!std::isfinite(v) || !(v > 0.0L))
    throw error(std::string("simulate: ") + name + " = " + num(v) + " is not a finite positive number");
}

}  // namespace

// The output runs by state, then station, then kind, with the station-free kinds last for each
// state. Noise is drawn in that same order from one generator, so a seed repeats a result only for
// the same trajectory, stations and kinds in the same order. Without a seed the values are exact.
std::vector<Measurement> simulate(std::span<const State> trajectory, std::span<const Station> stations,
                                  const SimulationOptions& options) {
  if (options.types.empty()) throw error("simulate: no kind of observation is asked for");
  // All three sigmas must be valid, even those of kinds that are not asked for.
  require_sigma("sigma_range_km", options.sigma_range_km);
  require_sigma("sigma_range_rate_km_s", options.sigma_range_rate_km_s);
  require_sigma("sigma_angle_rad", options.sigma_angle_rad);
  // NaN means that no darkness is required; an infinite limit is refused.
  const bool night = !std::isnan(options.sun_below_rad);
  if (night && !std::isfinite(options.sun_below_rad))
    throw error("simulate: sun_below_rad = " + num(options.sun_below_rad) + " is not a finite number");
  std::optional<Gaussian> noise;
  if (options.noise_seed) noise.emplace(*options.noise_seed);
  std::vector<Measurement> out;
  auto add = [&](Measurement m, const State& s, const estimation_internal::Geometry& g) {
    const Prediction p = estimation_internal::predict_with(m, s, g);
    // The caller has already sized value and sigma for the kind, as they are indexed here by the
    // components of the prediction. Noise can carry the first angle past the ends of its turn, so
    // it is folded into [0, 2 pi): -0.001 becomes 6.2822.
    for (std::size_t i = 0; i < p.value.size(); ++i) {
      m.value[i] = p.value[i] + (noise ? noise->next() * m.sigma[i] : 0.0L);
      if (i == 0 && (m.type == MeasurementType::AzEl || m.type == MeasurementType::RaDec))
        m.value[0] -= PI22 * std::floor(m.value[0] / PI22);
    }
    out.push_back(std::move(m));
  };
  const long double sa = options.sigma_angle_rad, sr = options.sigma_range_km, sv = options.sigma_range_rate_km_s;
  for (const State& s : trajectory) {
    internal::require_finite("simulate", "trajectory position", s.position);
    internal::require_finite("simulate", "trajectory velocity", s.velocity);
    for (const Station& st : stations) {
      // Built once for each station and state and shared by all the kinds.
      estimation_internal::Geometry g;
      g.site = estimation_internal::site_geometry(st, s.epoch, options.orientation);
      const LookAngles look = look_angles(st, s, options.orientation);
      // The mask depends on the azimuth. Below it the station gives no observation of any kind for
      // this state; exactly on it, it does.
      if (look.elevation_rad < st.mask().elevation_rad(look.azimuth_rad)) continue;
      bool dark = true;
      if (night) dark = sun_look_angles(st, s.epoch, options.orientation).elevation_rad < options.sun_below_rad;
      for (const MeasurementType type : options.types) {
        Measurement m{type, s.epoch, {}, {}, {}, {}, st, Frame::Fixed};
        switch (type) {
          case MeasurementType::Range: m.value = {0.0L}; m.sigma = {sr}; break;
          case MeasurementType::RangeRate: m.value = {0.0L}; m.sigma = {sv}; break;
          case MeasurementType::AzEl: m.value = {0.0L, 0.0L}; m.sigma = {sa, sa}; break;
          case MeasurementType::RaDec:
            // Inside the switch, continue goes on to the next kind of the loop, so nothing is
            // added. Darkness limits only this kind; ranges and azimuth-elevation are given by day
            // too.
            if (!dark) continue;
            m.value = {0.0L, 0.0L};
            m.sigma = {sa, sa};
            g.to_frame = estimation_internal::earth_matrix(Frame::Fixed, s.epoch, options.orientation);
            break;
          case MeasurementType::Position:
          case MeasurementType::PositionVelocity: continue;
        }
        add(std::move(m), s, g);
      }
    }
    // Outside the loop over the stations: these kinds come once per state, whether or not a
    // station sees the satellite, and even with no stations at all. Positions take the range's
    // sigma and velocities that of the range-rate.
    for (const MeasurementType type : options.types) {
      if (type != MeasurementType::Position && type != MeasurementType::PositionVelocity) continue;
      Measurement m{type, s.epoch, {}, {}, {}, {}, std::nullopt, Frame::Fixed};
      if (type == MeasurementType::Position) {
        m.value.assign(3, 0.0L);
        m.sigma.assign(3, sr);
      } else {
        m.value.assign(6, 0.0L);
        m.sigma = {sr, sr, sr, sv, sv, sv};
      }
      estimation_internal::Geometry g;
      g.to_frame = estimation_internal::earth_matrix(Frame::Fixed, s.epoch, options.orientation);
      add(std::move(m), s, g);
    }
  }
  return out;
}

}  // namespace satastro
