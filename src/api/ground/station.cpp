/*
 * Turns positions, heights and horizon masks into what a ground station sees: directions, ranges
 * and right ascensions, and points on an ellipsoid. A station is validated once, and its Cartesian
 * position and east, north and up vectors are stored for later look angles. A satellite state
 * passes through to_terrestrial before look_of projects its offset on those vectors, while the Sun
 * and Moon go through body_look, which calls look_of and then replaces the range rate. Text
 * readers work in degrees or km and hand their numbers to the same checked mask factories. Bad
 * input is reported by throwing error with the function's name.
 */
#include <satastro/station.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <string>
#include <utility>

#include <satastro/error.h>
#include <satastro/uncontyp.h>
#include <satastro/unforfun.h>
#include <satastro/unmathfn.h>

#include "../frames/internal/earth_matrices.h"
#include "../internal/common.h"

namespace satastro {

namespace {

using internal::num;
using internal::EarthMatrices;
using internal::earth_matrices;
using internal::require_finite;
using internal::transpose;

// The angle of (x, y), rad in (-pi, pi], from the library's arctangent.
long double angle_of(long double y, long double x) {
  // The arctangent covers half a turn, so the sign of x chooses the quadrant. For y = 1, x = -1 it
  // gives -pi/4, and adding pi makes 3pi/4. With x < 0, y = 0 takes the + pi branch.
  if (x > 0.0L) return xm::atan(y / x);
  if (x < 0.0L) return y >= 0.0L ? xm::atan(y / x) + PI : xm::atan(y / x) - PI;
  if (y > 0.0L) return PI / 2.0L;
  if (y < 0.0L) return -PI / 2.0L;
  // Both arguments zero: an angle of 0 is returned instead of dividing 0 by 0.
  return 0.0L;
}

long double dot(const Vec3& a, const Vec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

Vec3 minus(const Vec3& a, const Vec3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }

// Order matters: the pef matrix is applied first and the pole after it, and earth_to_fixed undoes
// them in the opposite order. Change the two together.
Vec3 fixed_to_earth(const EarthMatrices& e, const Vec3& r) {
  const Vec3 p = satastro::apply(e.pef, r);
  return e.has_pole ? satastro::apply(e.pole, p) : p;
}

// Uses transposes as inverses, which holds because these matrices are rotations; one with scale or
// shear would break the round trip.
Vec3 earth_to_fixed(const EarthMatrices& e, const Vec3& r) {
  const Vec3 p = e.has_pole ? satastro::apply(transpose(e.pole), r) : r;
  return satastro::apply(transpose(e.pef), p);
}

void check_latitude(const std::string& who, long double lat) {
  // The finite check has to come first: a NaN fails both comparisons below and would pass as a
  // valid latitude.
  require_finite(who, "latitude_rad", lat);
  if (lat < -PI / 2.0L || lat > PI / 2.0L)
    throw error(who + ": latitude_rad = " + num(lat) + " is not in [-pi/2, pi/2]");
}

std::string lower(std::string_view s) {
  std::string r;
  // The cast to unsigned char matters: std::tolower has undefined behaviour for a negative char,
  // which bytes above 127 can be.
  for (const char c : s) r += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return r;
}

// An angle reduced into [0, 2pi).
long double reduce_turn(long double a) {
  // fmod keeps the sign of a, so a negative remainder is lifted by a turn: -pi/2 becomes 3pi/2.
  long double r = std::fmod(a, PI22);
  if (r < 0.0L) r += PI22;
  // A tiny negative remainder plus PI22 can round to PI22 itself; it is set to 0 to keep the
  // interval half open.
  if (r >= PI22) r = 0.0L;
  return r;
}

// Expects r and v in the same Earth-fixed system as the station, where the station is at rest, so
// v is already the relative velocity. who names the public caller in error messages.
LookAngles look_of(const Station& station, const Vec3& r, const Vec3& v, const char* who) {
  const Vec3 d = minus(r, station.position_km());
  const auto& enu = station.enu();
  // The three vectors are orthonormal, so these dot products are the offset's east, north and up
  // components in km.
  const long double e = dot(d, enu[0]), n = dot(d, enu[1]), u = dot(d, enu[2]);
  const long double horizontal = xm::sqrt(e * e + n * n);
  const long double range = xm::sqrt(dot(d, d));
  if (range == 0.0L)
    throw error(std::string(who) + ": the position coincides with the station: no direction exists");
  // Finite inputs can still overflow when squared or multiplied, so the results are tested before
  // the division by range.
  if (!std::isfinite(range) || !std::isfinite(dot(d, v)))
    throw error(std::string(who) + ": the range or its rate overflows: the position or velocity is too large");
  LookAngles a;
  // East comes first, so the angle runs from north through east. Straight up or down there is no
  // azimuth, and 0 is the convention.
  a.azimuth_rad = horizontal == 0.0L ? 0.0L : DATAN2(e, n);
  if (a.azimuth_rad >= PI22) a.azimuth_rad = 0.0L;
  // horizontal is not negative, so the result stays within a quarter turn either side of 0.
  a.elevation_rad = angle_of(u, horizontal);
  a.range_km = range;
  // The velocity's component along the line of sight. An offset of (3, 4, 0) km and a velocity of
  // (1, 0, 0) km/s give 3 / 5 = 0.6 km/s, receding.
  a.range_rate_km_s = dot(d, v) / range;
  return a;
}

// Shared by the Sun and the Moon, whose position functions give no velocity here. The range rate
// therefore comes from ranges at two other moments, and the orientation must serve t and the
// moments 10 s either side of it.
LookAngles body_look(const char* who, const Station& station, const Time& t, const EarthOrientation& o,
                     Vec3 (*position)(const Time&, bool, Frame), bool low) {
  constexpr long double H = 10.0L;  // s, the half step of the range rate
  // The Earth matrices are rebuilt for each moment, so the Earth's turning between the samples
  // enters the range rate. Reusing those of t would lose it.
  auto at = [&](const Time& when) {
    const EarthMatrices e = earth_matrices(who, when, o);
    return fixed_to_earth(e, position(when, low, Frame::Fixed));
  };
  const Vec3 r = at(t);
  // The zero velocity is a placeholder; the range rate it produces is overwritten below.
  LookAngles a = look_of(station, r, Vec3{}, who);
  const Vec3 rp = at(t.plus_seconds(H)), rm = at(t.plus_seconds(-H));
  const Vec3 dp = minus(rp, station.position_km()), dm = minus(rm, station.position_km());
  // Central difference over 20 s: ranges of 1000.2 km after and 1000.0 km before give 0.2 / 20 =
  // 0.01 km/s.
  a.range_rate_km_s = (xm::sqrt(dot(dp, dp)) - xm::sqrt(dot(dm, dm))) / (2.0L * H);
  return a;
}

}  // namespace

Ellipsoid Ellipsoid::reference() { return Ellipsoid{GEOR0, GEOAL, "reference"}; }

Ellipsoid Ellipsoid::wgs84() { return Ellipsoid{6378.137L, 1.0L / 298.257223563L, "wgs84"}; }

Ellipsoid Ellipsoid::from_name(std::string_view name) {
  const std::string l = lower(name);
  if (l == "reference" || l == "library") return reference();
  if (l == "wgs84" || l == "wgs-84") return wgs84();
  throw error("Ellipsoid::from_name: ellipsoid = \"" + std::string(name) +
              "\" is not one of reference, library, wgs84, wgs-84");
}

// The fields of Ellipsoid are public, so these checks cover ellipsoids made here, not ones filled
// in directly.
Ellipsoid Ellipsoid::custom(long double equatorial_radius_km, long double flattening, std::string name) {
  const std::string who = "Ellipsoid::custom";
  require_finite(who, "equatorial_radius_km", equatorial_radius_km);
  require_finite(who, "flattening", flattening);
  if (equatorial_radius_km <= 0.0L)
    throw error(who + ": equatorial_radius_km = " + num(equatorial_radius_km) + " is not positive");
  // Zero is a sphere. A flattening of 1 would make the polar radius a(1 - f) zero, and to_geodetic
  // divides by terms built from it.
  if (flattening < 0.0L || flattening >= 1.0L)
    throw error(who + ": flattening = " + num(flattening) + " is not in [0, 1)");
  return Ellipsoid{equatorial_radius_km, flattening, std::move(name)};
}

// Works in the meridian plane with (rho, |z|), finds the foot point's parametric latitude t by
// iteration, then takes latitude and height from the normal there.
Geodetic to_geodetic(const Vec3& r, const Ellipsoid& ell) {
  require_finite("to_geodetic", "position_km", r);
  for (std::size_t k = 0; k < 3; ++k)
    if (std::fabs(r[k]) > 1e30L)
      throw error("to_geodetic: position_km[" + std::to_string(k) + "] = " + num(r[k]) +
                  " is beyond 1e30 km, where the squares of the coordinates overflow");
  const long double a = ell.equatorial_radius_km;
  const long double b = a * (1.0L - ell.flattening);
  const long double rho = xm::sqrt(r[0] * r[0] + r[1] * r[1]);
  // The ellipsoid is symmetric about the equator, so the northern half is solved and the sign of z
  // is put back on the latitude at the end.
  const long double z = std::fabs(r[2]);
  Geodetic g;
  // On the axis every longitude fits, so 0 is chosen and the iteration is skipped. At the centre z
  // = 0, which gives latitude +pi/2 and height -b.
  if (rho == 0.0L) {
    g.latitude_rad = r[2] < 0.0L ? -PI / 2.0L : PI / 2.0L;
    g.longitude_rad = 0.0L;
    g.height_km = z - b;
    return g;
  }
  g.longitude_rad = angle_of(r[1], r[0]);
  // The foot point (a cos t, b sin t) in the meridian plane, t the
  // parametric latitude in [0, pi/2]: where the point's offset from it is
  // along the normal, g(t) = a rho sin t - b z cos t - (a^2 - b^2) sin t cos t
  // = 0. g(0) <= 0 <= g(pi/2), so a root lies in the bracket; Newton's steps
  // from the parametric latitude of the point's projection along its
  // radius, bisection whenever a step would leave the bracket.
  const long double c2 = (a - b) * (a + b);
  // Returns g(t) and hands back its derivative through dg, sharing one sine and cosine evaluation.
  auto gfun = [&](long double t, long double& dg) {
    long double s, c;
    xm::sincos(t, s, c);
    dg = a * rho * c + b * z * s - c2 * (c * c - s * s);
    return a * rho * s - b * z * c - c2 * s * c;
  };
  long double lo = 0.0L, hi = PI / 2.0L;
  // The radial projection has tan t = a z / (b rho). On a sphere this is already the root, and on
  // the equator t = 0 gives g = 0, so the loop ends at once.
  long double t = angle_of(a * z, b * rho);
  for (int k = 0; k < 200; ++k) {
    long double dg = 0.0L;
    const long double gv = gfun(t, dg);
    if (gv == 0.0L) break;
    // Keeps g(lo) <= 0 <= g(hi), so the root stays inside the bracket while it shrinks.
    if (gv < 0.0L)
      lo = t;
    else
      hi = t;
    long double next = t - gv / dg;
    // The negated tests also catch a NaN or infinite step from dg = 0. A slope that is not
    // positive would send Newton's step away from the root, so the midpoint is taken.
    if (!(dg > 0.0L) || !(next > lo && next < hi)) next = lo + (hi - lo) / 2.0L;
    // Ends when the step no longer changes t or the midpoint rounds onto an end of the bracket;
    // 200 passes is the upper limit.
    if (next == t || next <= lo || next >= hi) break;
    t = next;
  }
  long double s, c;
  xm::sincos(t, s, c);
  // The normal at the foot point is along (b cos t, a sin t).
  const long double nr = b * c, nz = a * s;
  const long double nn = xm::sqrt(nr * nr + nz * nz);
  const long double cl = nr / nn, sl = nz / nn;
  // Latitude is the angle of the normal, not of the line to the centre, which makes it geodetic.
  const long double lat = angle_of(nz, nr);
  g.latitude_rad = r[2] < 0.0L ? -lat : lat;
  // Projects the offset from the foot point on the unit normal, so the height is negative inside
  // the ellipsoid. No division by cos(latitude) is needed, which keeps it usable near the poles.
  g.height_km = (rho - a * c) * cl + (z - b * s) * sl;
  return g;
}

Vec3 from_geodetic(const Geodetic& g, const Ellipsoid& ell) {
  const std::string who = "from_geodetic";
  check_latitude(who, g.latitude_rad);
  require_finite(who, "longitude_rad", g.longitude_rad);
  require_finite(who, "height_km", g.height_km);
  const long double a = ell.equatorial_radius_km, f = ell.flattening;
  // The squared eccentricity, 1 - (1 - f)^2, is below 1 for f in [0, 1), so the square root below
  // stays positive.
  const long double e2 = f * (2.0L - f);
  long double sl, cl, so, co;
  xm::sincos(g.latitude_rad, sl, cl);
  xm::sincos(g.longitude_rad, so, co);
  // Distance along the normal from the surface to the polar axis. At the equator it is a, giving x
  // = a + h at longitude 0; at the pole z comes to b + h.
  const long double n = a / xm::sqrt(1.0L - e2 * sl * sl);
  return {(n + g.height_km) * cl * co, (n + g.height_km) * cl * so, (n * (1.0L - e2) + g.height_km) * sl};
}

HorizonMask HorizonMask::constant(long double elevation_rad) {
  const std::string who = "HorizonMask::constant";
  require_finite(who, "elevation_rad", elevation_rad);
  if (elevation_rad < -PI / 2.0L || elevation_rad > PI / 2.0L)
    throw error(who + ": elevation_rad = " + num(elevation_rad) + " is not in [-pi/2, pi/2]");
  HorizonMask m;
  m.points_ = {MaskPoint{0.0L, elevation_rad}};
  return m;
}

// Takes the points by value because it rewrites their azimuths and reorders them. Reduction must
// precede sorting, and sorting the duplicate test and the binary search in elevation_rad.
HorizonMask HorizonMask::by_azimuth(std::vector<MaskPoint> points) {
  const std::string who = "HorizonMask::by_azimuth";
  if (points.empty()) throw error(who + ": points is empty: a mask needs at least one point");
  for (std::size_t k = 0; k < points.size(); ++k) {
    const std::string at = "points[" + std::to_string(k) + "].";
    require_finite(who, (at + "azimuth_rad").c_str(), points[k].azimuth_rad);
    require_finite(who, (at + "elevation_rad").c_str(), points[k].elevation_rad);
    if (points[k].elevation_rad < -PI / 2.0L || points[k].elevation_rad > PI / 2.0L)
      throw error(who + ": " + at + "elevation_rad = " + num(points[k].elevation_rad) + " is not in [-pi/2, pi/2]");
    points[k].azimuth_rad = reduce_turn(points[k].azimuth_rad);
  }
  std::sort(points.begin(), points.end(),
            [](const MaskPoint& x, const MaskPoint& y) { return x.azimuth_rad < y.azimuth_rad; });
  // After sorting, equal azimuths are neighbours, so one pass finds them. Points given at 0 and
  // PI22 reduce to the same azimuth and are refused.
  for (std::size_t k = 1; k < points.size(); ++k)
    if (points[k].azimuth_rad == points[k - 1].azimuth_rad)
      throw error(who + ": two points at azimuth_rad = " + num(points[k].azimuth_rad));
  HorizonMask m;
  m.points_ = std::move(points);
  return m;
}

long double HorizonMask::elevation_rad(long double azimuth_rad) const {
  // A single point would be both ends of its segment, so its elevation is returned for every
  // azimuth.
  if (points_.size() == 1) return points_.front().elevation_rad;
  const long double az = reduce_turn(azimuth_rad);
  // The segment [p, q] that holds az, round the circle.
  const auto upper = std::upper_bound(points_.begin(), points_.end(), az,
                                      [](long double x, const MaskPoint& p) { return x < p.azimuth_rad; });
  // Past the last point or before the first, the segment crosses north and joins the last point to
  // the first.
  const MaskPoint& q = upper == points_.end() ? points_.front() : *upper;
  const MaskPoint& p = upper == points_.begin() ? points_.back() : *(upper - 1);
  long double width = q.azimuth_rad - p.azimuth_rad;
  long double along = az - p.azimuth_rad;
  // Undoes the jump at north. In degrees, with points at 10 and 350 and az = 5: width is -340 +
  // 360 = 20, along is -345 + 360 = 15, so the result lies 0.75 of the way from p to q.
  if (width <= 0.0L) width += PI22;
  if (along < 0.0L) along += PI22;
  return p.elevation_rad + (q.elevation_rad - p.elevation_rad) * (along / width);
}

Station::Station(const Geodetic& geodetic, const Ellipsoid& ellipsoid, std::string name, HorizonMask mask)
    : geodetic_(geodetic), ellipsoid_(ellipsoid), name_(std::move(name)), mask_(std::move(mask)) {
  const std::string who = "Station";
  check_latitude(who, geodetic.latitude_rad);
  require_finite(who, "longitude_rad", geodetic.longitude_rad);
  require_finite(who, "height_km", geodetic.height_km);
  if (geodetic.height_km < -1000.0L) throw error(who + ": height_km = " + num(geodetic.height_km) + " is below -1000");
  if (geodetic.height_km > STATION_HEIGHT_MOST_KM)
    throw error(who + ": height_km = " + num(geodetic.height_km) + " is above " + num(STATION_HEIGHT_MOST_KM) +
                " (four times the Moon's distance: no place of a station)");
  // Computed after the checks so that bad coordinates are reported under Station's name.
  position_ = from_geodetic(geodetic, ellipsoid);
  long double sl, cl, so, co;
  xm::sincos(geodetic.latitude_rad, sl, cl);
  xm::sincos(geodetic.longitude_rad, so, co);
  // East, north and up follow from latitude and longitude alone; up is the ellipsoid's normal. At
  // latitude 0, longitude 0 they are the y, z and x axes. At a pole the given longitude still
  // fixes which way is north.
  enu_[0] = {-so, co, 0.0L};
  enu_[1] = {-sl * co, -sl * so, cl};
  enu_[2] = {cl * co, cl * so, sl};
}

Station Station::from_degrees(long double latitude_deg, long double longitude_deg, long double height_km,
                              const Ellipsoid& ellipsoid, std::string name, HorizonMask mask) {
  const std::string who = "Station::from_degrees";
  require_finite(who, "latitude_deg", latitude_deg);
  require_finite(who, "longitude_deg", longitude_deg);
  if (latitude_deg < -90.0L || latitude_deg > 90.0L)
    throw error(who + ": latitude_deg = " + num(latitude_deg) + " is not in [-90, 90]");
  long double lat = latitude_deg * GRARAD;
  // The conversion of 90 degrees may round just past PI / 2, which the constructor would refuse;
  // the clamp keeps the poles usable.
  lat = std::clamp(lat, -PI / 2.0L, PI / 2.0L);
  return Station(Geodetic{lat, longitude_deg * GRARAD, height_km}, ellipsoid, std::move(name), std::move(mask));
}

namespace {

// A decimal number at the start of text (an optional sign, then what
// from_chars reads): its value and the rest of the text; false when there
// is none or it is not finite in 80 bits.
bool leading_number(std::string_view text, long double& value, std::string_view& rest) {
  // For "-3.5km" this gives -3.5 and leaves "km" in rest, a view into the caller's text that must
  // not outlive it.
  std::string_view body = text;
  const bool negative = !body.empty() && body[0] == '-';
  if (!body.empty() && (body[0] == '+' || body[0] == '-')) body.remove_prefix(1);
  // from_chars takes a minus sign itself, so without this test a doubled sign such as "+-5" would
  // be read as a number.
  if (body.empty() || body[0] == '+' || body[0] == '-') return false;
  // A copy ended by a NUL: libstdc++'s from_chars of a long double reads
  // its text as a C string, past the end of a view.
  const std::string own(body);
  const auto r = std::from_chars(own.data(), own.data() + own.size(), value, std::chars_format::general);
  // from_chars also accepts words such as "inf" and "nan" without an error, hence the finite test.
  if (r.ec != std::errc() || !std::isfinite(value)) return false;
  if (negative) value = -value;
  // own and body hold the same bytes, so the count consumed in the copy is valid in the view.
  rest = body.substr(static_cast<std::size_t>(r.ptr - own.data()));
  return true;
}

// Text in double quotes, for a message.
std::string quote(std::string_view text) {
  std::string q(1, '"');
  q.append(text.data(), text.size());
  q.push_back('"');
  return q;
}

}  // namespace

HeightReading read_height(std::string_view text) {
  const std::string who = "read_height";
  const std::string quoted = quote(text);
  long double x = 0.0L;
  std::string_view rest;
  if (!leading_number(text, x, rest))
    throw error(who + ": height " + quoted + " is not a finite number, with km or m or none (km)");
  while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
  // Blanks between number and unit are gone by now, but one after the unit is kept, so "144 m"
  // reads as 0.144 km while "144m " is refused.
  const std::string unit = lower(rest);
  HeightReading h;
  if (unit.empty()) {
    h.km = x;
    h.bare = true;
    // The warning leaves the value alone: "144" still gives 144 km, and the caller decides what to
    // do with the message.
    if (x > BARE_HEIGHT_WARN_KM)
      h.warning = "the height " + std::string(text) + " has no unit and is taken as " + num(x) +
                  " km, above any place on the Earth; write " + std::string(text) + "m for metres or " +
                  std::string(text) + "km to keep km";
  } else if (unit == "km") {
    h.km = x;
  } else if (unit == "m") {
    h.km = x / 1000.0L;
  } else {
    throw error(who + ": height " + quoted + ": the unit " + quote(rest) + " is not km or m");
  }
  return h;
}

HorizonMask read_mask(std::string_view text) {
  const std::string who = "read_mask";
  const std::string quoted = quote(text);
  std::vector<std::string_view> parts;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = text.find_first_of(",; \t", at);
    const std::size_t stop = end == std::string_view::npos ? text.size() : end;
    // Empty pieces between adjacent separators are dropped, so "0:5; 90:12" yields two points.
    if (stop > at) parts.push_back(text.substr(at, stop - at));
    at = stop + 1;
  }
  const auto number = [&](std::string_view t, const char* what) {
    long double v = 0.0L;
    std::string_view rest;
    // The number must fill the whole piece. "5deg" fails, and so does "1:2:3", whose elevation
    // part is "2:3".
    if (!leading_number(t, v, rest) || !rest.empty())
      throw error(who + ": mask " + quoted + ": " + what + " " + quote(t) + " is not a finite number");
    return v;
  };
  if (parts.empty()) throw error(who + ": mask " + quoted + " holds no elevation");
  // One piece without a colon is a constant mask. With several pieces, each needs a colon, so "5
  // 6" is refused below.
  if (parts.size() == 1 && parts[0].find(':') == std::string_view::npos)
    return HorizonMask::constant(number(parts[0], "elevation") * GRARAD);
  std::vector<MaskPoint> points;
  for (const std::string_view p : parts) {
    const std::size_t colon = p.find(':');
    if (colon == std::string_view::npos)
      throw error(who + ": mask " + quoted + ": " + quote(p) + " is not AZIMUTH:ELEVATION (degrees)");
    points.push_back(MaskPoint{number(p.substr(0, colon), "azimuth") * GRARAD,
                               number(p.substr(colon + 1), "elevation") * GRARAD});
  }
  return HorizonMask::by_azimuth(std::move(points));
}

TerrestrialState to_terrestrial(const State& state, const EarthOrientation& orientation) {
  require_finite("to_terrestrial", "position", state.position);
  require_finite("to_terrestrial", "velocity", state.velocity);
  // The UT1 - UTC constant is checked when there is no table. The table's presence also selects
  // the ITRF as the target frame.
  if (!orientation.eop) require_finite("to_terrestrial", "ut1_minus_utc_s", orientation.ut1_minus_utc_s);
  // The terrestrial system of the true pole, or with a table the ITRF.
  const State s = to_frame(state, orientation.eop ? Frame::ITRF : Frame::Terrestrial, orientation);
  return TerrestrialState{s.position, s.velocity};
}

LookAngles look_angles(const Station& station, const TerrestrialState& state) {
  require_finite("look_angles", "position", state.position);
  require_finite("look_angles", "velocity", state.velocity);
  return look_of(station, state.position, state.velocity, "look_angles");
}

LookAngles look_angles(const Station& station, const State& state, const EarthOrientation& orientation) {
  return look_angles(station, to_terrestrial(state, orientation));
}

LookAngles sun_look_angles(const Station& station, const Time& t, const EarthOrientation& orientation, bool low) {
  return body_look("sun_look_angles", station, t, orientation, &sun_position, low);
}

LookAngles moon_look_angles(const Station& station, const Time& t, const EarthOrientation& orientation, bool low) {
  return body_look("moon_look_angles", station, t, orientation, &moon_position, low);
}

RaDec topocentric_ra_dec(const Station& station, const State& state, const EarthOrientation& orientation,
                         Frame frame) {
  const char* who = "topocentric_ra_dec";
  if (frame == Frame::Terrestrial || frame == Frame::ITRF)
    throw error(std::string(who) + ": frame = " + frame_name(frame) +
                " is Earth-fixed: a right ascension needs the fixed, mean or true system");
  require_finite(who, "position", state.position);
  const EarthMatrices e = earth_matrices(who, state.epoch, orientation);
  // The state in the fixed system (the same state when it is there).
  const State fixed = state.frame == Frame::Fixed ? state : to_frame(state, Frame::Fixed, orientation);
  // Subtraction needs both positions in one system, so the station is carried into the fixed one
  // for the state's epoch.
  Vec3 d = minus(fixed.position, earth_to_fixed(e, station.position_km()));
  if (d[0] == 0.0L && d[1] == 0.0L && d[2] == 0.0L)
    throw error(std::string(who) + ": the position coincides with the station: no direction exists");
  // Rotating the difference gives the same direction as rotating both positions and then
  // subtracting.
  if (frame != Frame::Fixed) d = satastro::apply(frame_matrix(Frame::Fixed, frame, state.epoch), d);
  return ra_dec(d);
}

long double refraction_rad(long double elevation_rad, long double pressure_hpa, long double temperature_c) {
  const std::string who = "refraction_rad";
  require_finite(who, "elevation_rad", elevation_rad);
  require_finite(who, "pressure_hpa", pressure_hpa);
  require_finite(who, "temperature_c", temperature_c);
  if (pressure_hpa < 0.0L) throw error(who + ": pressure_hpa = " + num(pressure_hpa) + " is negative");
  if (temperature_c <= -273.15L)
    throw error(who + ": temperature_c = " + num(temperature_c) + " is not above -273.15");
  const long double h = elevation_rad * RADGRA;
  // Besides giving 0 well below the horizon, this keeps h away from -5.11, where the next line
  // would divide by zero. The result is not continuous here: at -1 degree it is about 39 arcmin at
  // the default air.
  if (h < -1.0L) return 0.0L;
  // At h = 0 the angle is 10.3 / 5.11 = 2.016 degrees, whose cotangent 28.4 leads to about 29
  // arcmin of refraction at the horizon.
  const long double arg = (h + 10.3L / (h + 5.11L)) * GRARAD;
  long double s, c;
  xm::sincos(arg, s, c);
  // Meeus's constant term makes the refraction 0 at the zenith.
  const long double arcmin = 1.02L * c / s + 0.0019279L;
  // Arcminutes to degrees to radians, then scaled for the air. Both factors are 1 at 1010 hPa and
  // 10 C, and half the pressure halves the refraction.
  return arcmin / 60.0L * GRARAD * (pressure_hpa / 1010.0L) * (283.0L / (273.0L + temperature_c));
}

// The input must hold the geometric elevation; passing a result back in would add refraction a
// second time.
LookAngles refracted(const LookAngles& look, long double pressure_hpa, long double temperature_c) {
  LookAngles r = look;
  r.elevation_rad = look.elevation_rad + refraction_rad(look.elevation_rad, pressure_hpa, temperature_c);
  return r;
}

// The returned height is that of the state's position above the ellipsoid, not 0 as for a point on
// the surface.
Geodetic sub_satellite_point(const State& state, const EarthOrientation& orientation, const Ellipsoid& ellipsoid) {
  return to_geodetic(to_terrestrial(state, orientation).position, ellipsoid);
}

}  // namespace satastro
