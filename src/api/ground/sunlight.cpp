/*
 * Checks a satellite and a Sun vector, hands both to the library's shadow routines and turns a NaN
 * from them into satastro::error. The State overload first brings the state to an inertial frame,
 * takes the Sun at its epoch, then goes through the vector overload and so through the same
 * checks.
 */
#include <satastro/sunlight.h>

#include <cmath>
#include <string>

#include <satastro/astro.h>
#include <satastro/shadow.h>
#include <satastro/uncontyp.h>

#include "../internal/common.h"

namespace satastro {

namespace {

using internal::num;
using internal::require_finite;
using internal::to_lib;

void check(const char* who, const Vec3& sat_km, const Vec3& sun_km) {
  require_finite(who, "sat_km", sat_km);
  require_finite(who, "sun_km", sun_km);
  const long double r = std::hypot(std::hypot(sat_km[0], sat_km[1]), sat_km[2]);
  // A position exactly at GEOR0 is refused too.
  if (!(r > GEOR0))
    throw error(std::string(who) + ": sat_km is " + num(r) + " km from the Earth's centre, not above its radius " +
                num(GEOR0) + " km");
}

}  // namespace

long double illuminated_fraction(const Vec3& sat_km, const Vec3& sun_km) {
  check("illuminated_fraction", sat_km, sun_km);
  const long double f = SHADOWFRACTION(to_lib(sat_km), to_lib(sun_km));
  if (std::isnan(f)) throw error("illuminated_fraction: sat_km lies within the Sun");
  return f;
}

Vec3 shadow_sun_position(const Time& t, ShadowSun sun) {
  const Vec3 now = sun_position(t);
  if (sun == ShadowSun::Geometric) return now;
  const long double tau = std::hypot(std::hypot(now[0], now[1]), now[2]) / VELOFLIGHT;
  return sun_position(t.plus_seconds(-tau));
}

long double illuminated_fraction(const State& state, ShadowSun sun) {
  const State s = inertial_state("illuminated_fraction", state);
  return illuminated_fraction(s.position, shadow_sun_position(s.epoch, sun));
}

ShadowFunctions shadow_functions(const Vec3& sat_km, const Vec3& sun_km) {
  check("shadow_functions", sat_km, sun_km);
  long double a, b, c;
  SHADOWANGLES(to_lib(sat_km), to_lib(sun_km), a, b, c);
  if (std::isnan(a) || std::isnan(c)) throw error("shadow_functions: sat_km lies within the Sun");
  // With a = 0.005, b = 0.15 and c = 0.150 this gives -0.005 and +0.005: past the penumbra's edge
  // at c = 0.155, not yet at the umbra's edge at 0.145.
  return {c - (a + b), c - (b - a)};
}

}  // namespace satastro
