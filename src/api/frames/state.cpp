#include <satastro/state.h>

#include <string>

#include <satastro/astro.h>
#include <satastro/error.h>
#include <satastro/iau2006_frames.h>
#include <satastro/uncontyp.h>

#include "../internal/common.h"
#include "internal/earth_matrices.h"
#include "internal/iau2006.h"

namespace satastro {

namespace {

using internal::EarthMatrices;
using internal::earth_matrices;
using internal::require_finite;
using internal::transpose;

// The sidereal angle's rate per second of UT1, rad/s: 1.002737909350795
// turns per day, the rate of the 1982 expression of the mean sidereal time
// at J2000.0 (its change over a century is 6e-11 relative).
constexpr long double EARTHROTRATE = PI22 * 1.002737909350795L / SECDAY;

// Fixed system -> Earth-fixed frame `to` (the ITRF with the pole when there
// is one).
State fixed_to_earth(const State& s, Frame to, const EarthMatrices& e) {
  const Vec3 r = satastro::apply(e.pef, s.position);
  Vec3 v = satastro::apply(e.pef, s.velocity);
  // dR3(theta)/dt u = omega (u_y, -u_x, 0) for u in the rotating system.
  v[0] += EARTHROTRATE * r[1];
  v[1] -= EARTHROTRATE * r[0];
  if (to == Frame::ITRF && e.has_pole) return State{s.epoch, satastro::apply(e.pole, r), satastro::apply(e.pole, v), to};
  return State{s.epoch, r, v, to};
}

// Earth-fixed state -> fixed system: the inverse of fixed_to_earth.
State earth_to_fixed(const State& s, const EarthMatrices& e) {
  Vec3 r = s.position, v = s.velocity;
  if (s.frame == Frame::ITRF && e.has_pole) {
    const Mat33 back = transpose(e.pole);
    r = satastro::apply(back, r);
    v = satastro::apply(back, v);
  }
  v[0] -= EARTHROTRATE * r[1];
  v[1] += EARTHROTRATE * r[0];
  const Mat33 back = transpose(e.pef);
  return State{s.epoch, satastro::apply(back, r), satastro::apply(back, v), Frame::Fixed};
}

// Between two inertial frames.
State rotate(const State& s, Frame to) {
  const Mat33 m = frame_matrix(s.frame, to, s.epoch);
  return State{s.epoch, satastro::apply(m, s.position), satastro::apply(m, s.velocity), to};
}

bool legacy_inertial(Frame f) { return f == Frame::Fixed || f == Frame::Mean || f == Frame::True || f == Frame::TEME; }

}  // namespace

bool conversion_needs_orientation(Frame from, Frame to) {
  if (from == to) return false;
  if (earth_fixed_frame(from) || earth_fixed_frame(to)) return true;
  if (legacy_inertial(from) && legacy_inertial(to)) return false;
  return internal::needs_earth_orientation(from, to);
}

State to_frame(const State& state, Frame to, const EarthOrientation& orientation) {
  const std::string who = "to_frame";
  require_finite(who, "state.position", state.position);
  require_finite(who, "state.velocity", state.velocity);
  if (state.frame == to) return state;
  if (iau2006_frame(state.frame) || iau2006_frame(to)) {
    // The frames of the IAU 2006 models, and their links to the others.
    EopValues v;
    if (orientation.eop) {
      if (internal::needs_earth_orientation(state.frame, to)) v = orientation.eop->at(state.epoch);
    } else {
      require_finite(who, "ut1_minus_utc_s", orientation.ut1_minus_utc_s);
      v.ut1_minus_utc_s = orientation.ut1_minus_utc_s;
    }
    State out = frame_state(state, state.frame, to, v);
    out.frame = to;
    return out;
  }
  const bool from_earth = earth_fixed_frame(state.frame), to_earth = earth_fixed_frame(to);
  if (!from_earth && !to_earth) return rotate(state, to);
  const EarthMatrices e = earth_matrices(who, state.epoch, orientation);
  if (from_earth && to_earth) {
    // Between the terrestrial system and the ITRF: the polar motion alone
    // (none without a table).
    if (!e.has_pole) return State{state.epoch, state.position, state.velocity, to};
    const Mat33 m = to == Frame::ITRF ? e.pole : transpose(e.pole);
    return State{state.epoch, satastro::apply(m, state.position), satastro::apply(m, state.velocity), to};
  }
  if (to_earth) {
    const State fixed = state.frame == Frame::Fixed ? state : rotate(state, Frame::Fixed);
    return fixed_to_earth(fixed, to, e);
  }
  const State fixed = earth_to_fixed(state, e);
  return to == Frame::Fixed ? fixed : rotate(fixed, to);
}

State inertial_state(const char* who, const State& state, Frame to) {
  if (state.frame == to) return state;
  if (conversion_needs_orientation(state.frame, to))
    throw error(std::string(who) + ": the state is in the " + frame_name(state.frame) + " frame" +
                (earth_fixed_frame(state.frame) ? " (Earth-fixed)" : "") + "; it wants the " + frame_name(to) +
                " frame, a conversion that takes the Earth orientation (UT1, the pole): convert the state first "
                "with State::in (to_frame) and the Earth orientation data");
  return to_frame(state, to);
}

}  // namespace satastro
