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

/// The illuminated fraction of the Sun's disc seen from a state's position.
///
/// Notes:
///  - The Sun is sun_position(state.epoch): Newcomb's series, geocentric,
///    in the fixed system (light time not applied); a state of another
///    inertial frame (TEME, mean, true) is carried into the fixed system
///    first (inertial_state).
///  - Throws satastro::error for a state in an Earth-fixed frame, naming
///    it (convert it with State::in and the Earth orientation), and as
///    illuminated_fraction(sat_km, sun_km).
long double illuminated_fraction(const State& state);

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
