#include <satastro/iau2006_frames.h>

#include <cmath>
#include <string>

#include <satastro/error.h>
#include <satastro/iau2006.h>
#include <satastro/uncontyp.h>
#include <satastro/unforfun.h>

#include "../internal/common.h"
#include "internal/earth_rotation.h"
#include "internal/iau2006.h"

namespace satastro {

namespace {

using internal::num;

// The rate of the Earth rotation angle, rad per second of UT1.
constexpr long double ERARATE = PI22 * 1.00273781191135448L / SECDAY;
constexpr long double MASRAD = SECRAD / 1000.0L;

Mat33 to_mat(const TMATR33& m) {
  Mat33 r{};
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) r[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(j - 1)] = m[i][j];
  return r;
}

TMATR33 to_lib(const Mat33& m) {
  TMATR33 r;
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) r[i][j] = m[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(j - 1)];
  return r;
}

TMATR33 product(const TMATR33& a, const TMATR33& b) {
  TMATR33 r;
  TOMULTMATR(a, b, r);
  return r;
}

TMATR33 transpose(const TMATR33& a) {
  TMATR33 r;
  TRANSPMATR(a, r);
  return r;
}

TMATR33 identity() {
  TMATR33 m;
  m[1][1] = m[2][2] = m[3][3] = 1.0L;
  return m;
}

// The matrices of one moment and one set of Earth orientation values; the
// celestial pole's series are evaluated once, when first needed.
class Moment {
 public:
  Moment(const Time& t, const EopValues& v) : t_(t), v_(v) {}

  // GCRS -> a frame of the IAU 2006 models.
  TMATR33 from_gcrs(Frame f) {
    switch (f) {
      case Frame::EME2000: {
        TMATR33 b;
        BIASMATR06(b);
        return b;
      }
      case Frame::CIRS:
        return c2i();
      case Frame::TIRS:
        return product(era_matrix(), c2i());
      case Frame::ITRS:
        return product(pom(TIOLOCSP00(pole().T)), product(era_matrix(), c2i()));
      default:
        return identity();  // the GCRS itself
    }
  }

  // TEME -> ITRS: R3(GMST 1982) to the pseudo-Earth-fixed frame, then the
  // polar motion without s'.
  TMATR33 teme_to_itrs() {
    TMATR33 r;
    FORROTMATR(3, gmst(t_, v_.ut1_minus_utc_s), r);
    return product(pom(0.0L), r);
  }

  // The fixed system (and the frames of its family) -> GCRS: the fixed
  // system is EME2000.
  TMATR33 old_to_gcrs(Frame f) {
    TMATR33 b;
    BIASMATR06(b);
    return product(transpose(b), old_to_fixed(f));
  }

  // A frame of either family -> GCRS.
  TMATR33 to_gcrs(Frame f) {
    if (iau2006_frame(f)) return transpose(from_gcrs(f));
    if (f == Frame::TEME) return product(transpose(from_gcrs(Frame::ITRS)), teme_to_itrs());
    return old_to_gcrs(f);
  }

  const TCIPMOMENT06& pole() {
    CIPMOMENT06(t_.mjd(Scale::TT), cip_);
    return cip_;
  }

  long double ut1() const { return internal::rotation_utc(t_) + v_.ut1_minus_utc_s / SECDAY; }

 private:
  TMATR33 c2i() {
    TMATR33 r;
    C2I06(pole(), v_.dx_mas * MASRAD, v_.dy_mas * MASRAD, r);
    return r;
  }

  TMATR33 era_matrix() const {
    TMATR33 r;
    FORROTMATR(3, ERA00(ut1()), r);
    return r;
  }

  TMATR33 pom(long double sp) const {
    TMATR33 r;
    POLMOTMATR00(v_.x_pole_arcsec * SECRAD, v_.y_pole_arcsec * SECRAD, sp, r);
    return r;
  }

  // A frame of the 1976/1980 family -> the fixed system, with the pole of V
  // for the ITRF (as frame_matrix with a table).
  TMATR33 old_to_fixed(Frame f) const {
    if (f == Frame::Fixed) return identity();
    if (f == Frame::ITRF) {
      const TMATR33 w = to_lib(polar_motion_matrix(v_.x_pole_arcsec, v_.y_pole_arcsec));
      return product(to_lib(frame_matrix(Frame::Terrestrial, Frame::Fixed, t_, v_.ut1_minus_utc_s)), transpose(w));
    }
    return to_lib(frame_matrix(f, Frame::Fixed, t_, v_.ut1_minus_utc_s));
  }

  const Time& t_;
  const EopValues& v_;
  TCIPMOMENT06 cip_;
};

Vec3 cross(const Vec3& a, const Vec3& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

}  // namespace

bool iau2006_frame(Frame frame) {
  return frame == Frame::GCRS || frame == Frame::CIRS || frame == Frame::TIRS || frame == Frame::ITRS ||
         frame == Frame::EME2000;
}

bool earth_fixed_frame(Frame frame) {
  return frame == Frame::Terrestrial || frame == Frame::ITRF || frame == Frame::TIRS || frame == Frame::ITRS;
}

namespace internal {

bool needs_earth_orientation(Frame from, Frame to) {
  const auto celestial = [](Frame f) {
    return f == Frame::GCRS || f == Frame::EME2000 || f == Frame::Fixed || f == Frame::Mean || f == Frame::True;
  };
  return from != to && !(celestial(from) && celestial(to));
}

void check_eop_values(const char* who, const EopValues& v) {
  const std::string w = std::string(who) + ": eop";
  require_finite(w.c_str(), "ut1_minus_utc_s", v.ut1_minus_utc_s);
  require_finite(w.c_str(), "x_pole_arcsec", v.x_pole_arcsec);
  require_finite(w.c_str(), "y_pole_arcsec", v.y_pole_arcsec);
  require_finite(w.c_str(), "dx_mas", v.dx_mas);
  require_finite(w.c_str(), "dy_mas", v.dy_mas);
}

Mat33 frame_matrix_2006(Frame from, Frame to, const Time& t, const EopValues& v) {
  if (from == to) return to_mat(identity());
  Moment m(t, v);
  // TEME and the ITRS directly, as the SGP4 users' path has it.
  if (from == Frame::TEME && to == Frame::ITRS) return to_mat(m.teme_to_itrs());
  if (from == Frame::ITRS && to == Frame::TEME) return to_mat(transpose(m.teme_to_itrs()));
  const TMATR33 in = m.to_gcrs(from);
  if (to == Frame::GCRS) return to_mat(in);
  if (from == Frame::GCRS) return to_mat(transpose(m.to_gcrs(to)));
  return to_mat(product(transpose(m.to_gcrs(to)), in));
}

}  // namespace internal

CelestialPole celestial_pole(const Time& t, const EopValues& eop) {
  internal::check_eop_values("celestial_pole", eop);
  TCIPMOMENT06 m;
  CIPMOMENT06(t.mjd(Scale::TT), m);
  CelestialPole p;
  const long double dx = eop.dx_mas * MASRAD, dy = eop.dy_mas * MASRAD;
  p.x_rad = m.X + dx;
  p.y_rad = m.Y + dy;
  p.s_rad = (dx == 0.0L && dy == 0.0L) ? m.S : m.S + m.X * m.Y / 2.0L - p.x_rad * p.y_rad / 2.0L;
  p.era_rad = ERA00(internal::rotation_utc(t) + eop.ut1_minus_utc_s / SECDAY);
  p.sp_rad = TIOLOCSP00(m.T);
  p.eo_rad = EORS06(m.RNPB, m.S);
  return p;
}

State frame_state(const State& s, Frame from, Frame to, const EopValues& eop) {
  internal::check_eop_values("frame_state", eop);
  const Mat33 m = frame_matrix(from, to, s.epoch, eop);
  State out{s.epoch, satastro::apply(m, s.position), satastro::apply(m, s.velocity)};
  const bool fixed_from = earth_fixed_frame(from), fixed_to = earth_fixed_frame(to);
  if (fixed_from == fixed_to) return out;
  // The rotation vector: ERARATE along the pole of the Earth-fixed frame,
  // the z axis of the TIRS (the terrestrial system's own for the 1980
  // family) turned into that frame.
  const Frame earth = fixed_to ? to : from;
  const Frame base = iau2006_frame(earth) ? Frame::TIRS : Frame::Terrestrial;
  const Vec3 axis = satastro::apply(frame_matrix(base, earth, s.epoch, eop), Vec3{0.0L, 0.0L, 1.0L});
  const Vec3 w = {ERARATE * axis[0], ERARATE * axis[1], ERARATE * axis[2]};
  if (fixed_to) {
    const Vec3 wr = cross(w, out.position);
    for (std::size_t k = 0; k < 3; ++k) out.velocity[k] -= wr[k];
  } else {
    // v_to = M (v + w x r), r and v in the Earth-fixed frame from.
    const Vec3 wr = cross(w, s.position);
    const Vec3 v = {s.velocity[0] + wr[0], s.velocity[1] + wr[1], s.velocity[2] + wr[2]};
    out.velocity = satastro::apply(m, v);
  }
  return out;
}

State frame_state(const State& s, Frame from, Frame to, const EopTable& eop) {
  const bool needs = internal::needs_earth_orientation(from, to);
  return frame_state(s, from, to, needs ? eop.at(s.epoch) : EopValues{});
}

}  // namespace satastro
