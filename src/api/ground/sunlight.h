/// \file
/// Sunlight on a satellite: the fraction of the Sun's disc it sees past the
/// Earth (the conical shadow of SHADOWFRACTION), with the library's Sun.
#pragma once

#include <satastro/propagator.h>

namespace satastro {

/// The illuminated fraction of the Sun's disc seen from a satellite.
///
/// Given:
///  - sat_km: the satellite, km, geocentric.
///  - sun_km: the Sun, km, geocentric, in the frame of sat_km.
///
/// Returned:
///  - 1 in full sunlight, 0 in the Earth's umbra, between them in the
///    penumbra (SHADOWFRACTION: the Earth a sphere of the equatorial radius
///    GEOR0, the Sun one of SUNR0).
///
/// Notes:
///  - Throws satastro::error for a NaN or infinite component, or a
///    satellite on or inside the Earth's sphere, naming the argument.
long double illuminated_fraction(const Vec3& sat_km, const Vec3& sun_km);

/// Which place of the Sun casts the Earth's shadow.
enum class ShadowSun {
  /// The Sun where the light reaching the Earth at t left it: the
  /// geocentric sun_position at t - r/c, r the Sun's distance at t (about
  /// 499 s earlier, 20.5 arcsec along the ecliptic): the Sun as seen from
  /// the Earth. The default of every shadow of the library's searches.
  Apparent,
  /// The geometric Sun, sun_position(t) (light time not applied): the
  /// shadow's boundaries about 20 arcsec ahead, a GEO umbra entry or exit
  /// 1 to 1.5 s off.
  Geometric,
};

/// The Sun that casts the Earth's shadow at a moment, km, geocentric, in
/// the fixed system (Newcomb's series).
///
/// Notes:
///  - Apparent: sun_position(t - tau) with tau = |sun_position(t)| / c; the
///    distance changes by at most 0.5 km/s, so tau formed at t is within
///    2e-6 s of the light time of the place returned.
Vec3 shadow_sun_position(const Time& t, ShadowSun sun = ShadowSun::Apparent);

/// The illuminated fraction of the Sun's disc seen from a state's position.
///
/// Notes:
///  - The Sun is shadow_sun_position(state.epoch, sun): Newcomb's series,
///    geocentric, in the fixed system, apparent (light time applied) unless
///    told; a state of another inertial frame (TEME, mean, true, GCRS) is
///    carried into the fixed system first (inertial_state).
///  - Throws satastro::error for a state whose frame needs the Earth
///    orientation to reach the fixed system (an Earth-fixed one), naming it
///    (convert it with State::in and the Earth orientation data), and as
///    illuminated_fraction(sat_km, sun_km).
long double illuminated_fraction(const State& state, ShadowSun sun = ShadowSun::Apparent);

/// The penumbra and umbra functions of a position: their signs tell the
/// shadow, they change sign smoothly at its boundaries.
struct ShadowFunctions {
  long double penumbra_rad = 0.0L;  ///< C - (A + B): < 0 within the penumbra (or the umbra), rad
  long double umbra_rad = 0.0L;     ///< C - (B - A): < 0 within the umbra, rad
};

/// The shadow functions of a satellite and the Sun (SHADOWANGLES: A and B
/// the apparent radii of the Sun and the Earth, C their centres' angle).
///
/// Notes:
///  - Throws as illuminated_fraction(sat_km, sun_km).
ShadowFunctions shadow_functions(const Vec3& sat_km, const Vec3& sun_km);

}  // namespace satastro
