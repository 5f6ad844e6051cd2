/*
 * Builds the rotations between reference frames and, on top of them, sidereal time, Sun and Moon
 * positions and spherical coordinates. A pair with an IAU 2006 frame goes to
 * internal::frame_matrix_2006; other pairs pass through the fixed system, fixed_to giving one leg
 * and its transpose the other. The helpers work on the library's 1-based matrices, and the public
 * functions convert to 0-based arrays at the edge. Input checks run before the library routines
 * are called.
 */
#include <satastro/astro.h>

#include <cmath>
#include <string>

#include <satastro/eop.h>
#include <satastro/iau2006_frames.h>
#include <satastro/error.h>
#include <satastro/uncontyp.h>
#include <satastro/unforcoo.h>
#include <satastro/unforfun.h>
#include <satastro/unformun.h>
#include <satastro/unformup.h>
#include <satastro/unformus.h>
#include <satastro/unfornut.h>
#include <satastro/unforrom.h>
#include <satastro/unforsit.h>
#include <satastro/unmathfn.h>

#include "../internal/common.h"
#include "internal/earth_rotation.h"
#include "internal/iau2006.h"

namespace satastro {

namespace {

using internal::from_lib;
using internal::num;
using internal::to_lib;

// The library counts rows and columns from 1 and Mat33 from 0, so m[1][1] lands in r[0][0].
Mat33 from_lib(const TMATR33& m) {
  Mat33 r{};
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) r[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(j - 1)] = m[i][j];
  return r;
}

// Only the diagonal is written; the zeros elsewhere come from TMATR33's default construction,
// which pole_matrix relies on too.
TMATR33 identity() {
  TMATR33 m;
  m[1][1] = m[2][2] = m[3][3] = 1.0L;
  return m;
}

void check_dut(const char* who, long double dut) {
  if (!std::isfinite(dut))
    throw error(std::string(who) + ": ut1_minus_utc_s = " + num(dut) + " is not a finite number");
}

using internal::rotation_utc;

// The matrix from the fixed system to FRAME at T (identity for the fixed
// system itself). POLE, when given, is the polar motion matrix of the ITRF;
// without it the ITRF is the terrestrial system.
TMATR33 fixed_to(Frame frame, const Time& t, long double dut, const TMATR33* pole = nullptr) {
  TMATR33 m = identity();
  switch (frame) {
    case Frame::Fixed:
    // The frames of the IAU 2006 models never come here (frame_matrix_2006).
    case Frame::GCRS:
    case Frame::CIRS:
    case Frame::TIRS:
    case Frame::ITRS:
    case Frame::EME2000:
      break;
    case Frame::Mean:
      // The routine gives mean to fixed, the opposite of what this function returns, hence the
      // transpose, done in place.
      FROMMEANTOFIXEQUM(t.mjd(Scale::TDB), m);
      TRANSPMATR(m, m);
      break;
    case Frame::True:
      FROMFIXTOTRUEEQUM(t.mjd(Scale::TDB), m);
      break;
    case Frame::Terrestrial:
    case Frame::ITRF: {
      TEARTHMOMENT w;
      // This branch is the only one that reads dut, so callers may pass 0 when neither frame is
      // Terrestrial or ITRF.
      FROMFIXTOTERRAMWTT(rotation_utc(t), t.mjd(Scale::TT), dut, w);
      m = w.PTM;
      if (frame == Frame::ITRF && pole != nullptr) TOMULTMATR(*pole, w.PTM, m);
      break;
    }
    case Frame::TEME: {
      // The true system turned by the equation of the equinoxes.
      const long double tt = t.mjd(Scale::TT);
      long double dpsi = 0.0L, deps = 0.0L;
      CLCNUT(tt, dpsi, deps);
      TMATR33 r, n;
      // Only the nutation in longitude enters the angle; deps is filled because CLCNUT returns
      // both. The turn about axis 3 must be the left factor below, since it acts on coordinates
      // already in the true system.
      FORROTMATR(3, dpsi * xm::cos(TOGETEPSMEAN(tt)), r);
      FROMFIXTOTRUEEQUM(t.mjd(Scale::TDB), n);
      TOMULTMATR(r, n, m);
      break;
    }
  }
  return m;
}

// The matrix from FRAME to the fixed system at T: the transpose of
// fixed_to, which is what the library's own routines for the way back
// (FROMMEANTOFIXEQUM, FROMTRUETOFIXEQUM, FROMTERRATOFIXM) give, bit for bit.
TMATR33 to_fixed(Frame frame, const Time& t, long double dut, const TMATR33* pole = nullptr) {
  TMATR33 m;
  TRANSPMATR(fixed_to(frame, t, dut, pole), m);
  return m;
}

TMATR33 lib_frame_matrix(Frame from, Frame to, const Time& t, long double dut, const TMATR33* pole = nullptr) {
  // Returning early gives an exact identity, where a matrix times its own transpose would carry
  // rounding errors.
  if (from == to) return identity();
  if (from == Frame::Fixed) return fixed_to(to, t, dut, pole);
  if (to == Frame::Fixed) return to_fixed(from, t, dut, pole);
  TMATR33 m;
  // The right factor acts first: from to fixed, then fixed to the target.
  TOMULTMATR(fixed_to(to, t, dut, pole), to_fixed(from, t, dut, pole), m);
  return m;
}

bool earth_fixed(Frame f) { return f == Frame::Terrestrial || f == Frame::ITRF; }

// R1(-y) R2(-x) of the pole coordinates in rad.
TMATR33 pole_matrix(long double x, long double y) {
  // Multiplied out, the product takes the z axis (0, 0, 1) to (sx, -sy cx, cy cx), about (x, -y,
  // 1) for small angles. That is a quick check on the signs below.
  const long double cx = xm::cos(x), sx = xm::sin(x), cy = xm::cos(y), sy = xm::sin(y);
  TMATR33 r2;  // R2(-x)
  r2[1][1] = cx;
  r2[1][3] = sx;
  r2[2][2] = 1.0L;
  r2[3][1] = -sx;
  r2[3][3] = cx;
  TMATR33 r1;  // R1(-y)
  r1[1][1] = 1.0L;
  r1[2][2] = cy;
  r1[2][3] = -sy;
  r1[3][2] = sy;
  r1[3][3] = cy;
  TMATR33 m;
  TOMULTMATR(r1, r2, m);
  return m;
}

// The fixed system is handled first because the IAU 2006 branch calls back with Frame::Fixed,
// which ends the recursion after one step.
Vec3 position_of(const Ecliptic& e, const Time& t, Frame frame) {
  TVECT3 r;
  const long double tdb = t.mjd(Scale::TDB);
  if (frame == Frame::Fixed) {
    BRMFIXPOS(tdb, e.longitude_rad, e.latitude_rad, e.distance_km, r);
    return from_lib(r);
  }
  // The call is qualified because Mat33 is a std::array: an unqualified apply would also find
  // std::apply by argument-dependent lookup.
  if (iau2006_frame(frame)) return satastro::apply(frame_matrix(Frame::Fixed, frame, t, 0.0L), position_of(e, t, Frame::Fixed));
  BRMEQUPOS(tdb, e.longitude_rad, e.latitude_rad, e.distance_km, r);
  if (frame == Frame::Mean) return from_lib(r);
  MULTMATRVEC(lib_frame_matrix(Frame::Mean, frame, t, 0.0L), r, r);
  return from_lib(r);
}

}  // namespace

Mat33 frame_matrix(Frame from, Frame to, const Time& t, long double ut1_minus_utc_s) {
  check_dut("frame_matrix", ut1_minus_utc_s);
  if (iau2006_frame(from) || iau2006_frame(to)) {
    EopValues v;
    v.ut1_minus_utc_s = ut1_minus_utc_s;
    return internal::frame_matrix_2006(from, to, t, v);
  }
  // Without a table the ITRF is the terrestrial system itself.
  const auto plain = [](Frame f) { return f == Frame::ITRF ? Frame::Terrestrial : f; };
  // Folding the ITRF into Terrestrial before the call makes that pair equal frames, so it gets the
  // exact identity and not a product.
  return from_lib(lib_frame_matrix(plain(from), plain(to), t, ut1_minus_utc_s));
}

Mat33 frame_matrix(Frame from, Frame to, const Time& t, const EopTable& eop) {
  // The table is read only when the pair depends on the Earth's orientation, so a celestial pair
  // still works at a moment the table would refuse.
  if (iau2006_frame(from) || iau2006_frame(to))
    return internal::frame_matrix_2006(from, to, t, internal::needs_earth_orientation(from, to) ? eop.at(t) : EopValues{});
  if (from == to || (!earth_fixed(from) && !earth_fixed(to))) return from_lib(lib_frame_matrix(from, to, t, 0.0L));
  const EopValues v = eop.at(t);
  const TMATR33 pole = pole_matrix(v.x_pole_arcsec * SECRAD, v.y_pole_arcsec * SECRAD);
  // With the pole passed, ITRF and Terrestrial stay distinct, and the matrix between them carries
  // the polar motion.
  return from_lib(lib_frame_matrix(from, to, t, v.ut1_minus_utc_s, &pole));
}

Mat33 frame_matrix(Frame from, Frame to, const Time& t, const EopValues& v) {
  internal::check_eop_values("frame_matrix", v);
  if (iau2006_frame(from) || iau2006_frame(to)) return internal::frame_matrix_2006(from, to, t, v);
  // Past the check the values are known to be finite, but a pair without an Earth-fixed frame
  // still ignores them.
  if (from == to || (!earth_fixed(from) && !earth_fixed(to))) return from_lib(lib_frame_matrix(from, to, t, 0.0L));
  const TMATR33 pole = pole_matrix(v.x_pole_arcsec * SECRAD, v.y_pole_arcsec * SECRAD);
  return from_lib(lib_frame_matrix(from, to, t, v.ut1_minus_utc_s, &pole));
}

Mat33 polar_motion_matrix(long double x_pole_arcsec, long double y_pole_arcsec) {
  internal::require_finite("polar_motion_matrix", "x_pole_arcsec", x_pole_arcsec);
  internal::require_finite("polar_motion_matrix", "y_pole_arcsec", y_pole_arcsec);
  return from_lib(pole_matrix(x_pole_arcsec * SECRAD, y_pole_arcsec * SECRAD));
}

Vec3 apply(const Mat33& m, const Vec3& v) {
  TMATR33 lm;
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) lm[i][j] = m[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(j - 1)];
  TVECT3 r;
  MULTMATRVEC(lm, to_lib(v), r);
  return from_lib(r);
}

long double gmst(const Time& t, long double ut1_minus_utc_s) {
  check_dut("gmst", ut1_minus_utc_s);
  return TOGETGMSTIME(rotation_utc(t), ut1_minus_utc_s);
}

long double gast(const Time& t, long double ut1_minus_utc_s) {
  check_dut("gast", ut1_minus_utc_s);
  return TOGETGASTIMETT(rotation_utc(t), t.mjd(Scale::TT), ut1_minus_utc_s);
}

Ecliptic moon_ecliptic(const Time& t, bool low) {
  Ecliptic e;
  if (low)
    SIMPLEMOON(t.mjd(Scale::TDB), e.longitude_rad, e.latitude_rad, e.distance_km);
  else
    MOONECLPOS(t.mjd(Scale::TDB), e.longitude_rad, e.latitude_rad, e.distance_km);
  return e;
}

Ecliptic sun_ecliptic(const Time& t, bool low) {
  Ecliptic e;
  long double au = 0.0L;
  if (low)
    SIMPLESUN(t.mjd(Scale::TDB), e.longitude_rad, e.latitude_rad, au);
  else
    SUNNEWCOMB(t.mjd(Scale::TDB), e.longitude_rad, e.latitude_rad, au);
  // Both solar series give the distance in astronomical units, unlike the lunar ones, which write
  // km straight into the result.
  e.distance_km = au * ASTRUNIT;
  return e;
}

Vec3 moon_position(const Time& t, bool low, Frame frame) { return position_of(moon_ecliptic(t, low), t, frame); }

Vec3 sun_position(const Time& t, bool low, Frame frame) { return position_of(sun_ecliptic(t, low), t, frame); }

// For example (3, 4, 12) has rho2 = 25 and r2 = 169, so the distance is 13, the declination
// atan(12/5) = 1.176 rad and the right ascension 0.927 rad.
RaDec ra_dec(const Vec3& v) {
  static const char* const axis[3] = {"x", "y", "z"};
  for (std::size_t k = 0; k < 3; ++k)
    if (!std::isfinite(v[k]))
      throw error(std::string("ra_dec: ") + axis[k] + " = " + num(v[k]) +
                  " is not a finite number: the direction does not exist");
  const long double rho2 = v[0] * v[0] + v[1] * v[1];
  const long double r2 = rho2 + v[2] * v[2];
  if (r2 == 0.0L) throw error("ra_dec: the vector (0, 0, 0) is zero: the direction does not exist");
  RaDec s;
  s.distance_km = xm::sqrt(r2);
  if (rho2 == 0.0L) {
    // On the pole: the right ascension is taken as 0.
    s.ra_rad = 0.0L;
    // The zero vector has already been refused, so z is not 0 here and its sign picks the pole.
    s.dec_rad = v[2] > 0.0L ? PI / 2.0L : -PI / 2.0L;
    return s;
  }
  s.ra_rad = DATAN2(v[1], v[0]);
  // Keeps the range half-open: an angle that reaches a full turn is the same direction as 0.
  if (s.ra_rad >= PI22) s.ra_rad = 0.0L;
  // The divisor is positive after the pole case, so the arctangent stays within a quarter turn of
  // 0.
  s.dec_rad = xm::atan(v[2] / xm::sqrt(rho2));
  return s;
}

// The angles need only be finite and are not held to a range. A distance of 0 is accepted here,
// though ra_dec refuses a zero vector.
Vec3 from_ra_dec(const RaDec& s) {
  auto finite = [](const char* name, long double x) {
    if (!std::isfinite(x)) throw error(std::string("from_ra_dec: ") + name + " = " + num(x) + " is not a finite number");
  };
  finite("ra_rad", s.ra_rad);
  finite("dec_rad", s.dec_rad);
  finite("distance_km", s.distance_km);
  if (s.distance_km < 0.0L) throw error("from_ra_dec: distance_km = " + num(s.distance_km) + " is negative");
  TVECT3 r;
  DESCFROMSPHERCOOR(s.ra_rad, s.dec_rad, s.distance_km, r);
  return from_lib(r);
}

}  // namespace satastro
