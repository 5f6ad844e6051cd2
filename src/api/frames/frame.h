/// \file
/// The reference frames of the library: the names of Frame, and the frame
/// of a name.
#pragma once

#include <string_view>

namespace satastro {

/// The reference systems of the library.
enum class Frame {
  Fixed,        ///< mean equator and equinox of J2000.0 (the "celestial system")
  Mean,         ///< mean equator and equinox of date
  True,         ///< true equator and equinox of date (mean plus nutation)
  Terrestrial,  ///< Earth-fixed: true pole of date, x in the Greenwich meridian, no polar motion
  TEME,         ///< true equator, mean equinox of date: the frame of SGP4 (the true system turned by the equation of the equinoxes)
  ITRF,         ///< Earth-fixed with polar motion from an EopTable (without one: as Terrestrial)
};

/// Whether a frame turns with the Earth (its velocities relative to the
/// rotating Earth): Frame::Terrestrial and Frame::ITRF. The others are
/// inertial (of J2000.0 or of date).
bool is_earth_fixed(Frame frame);

/// The name of a frame: "fixed", "mean", "true", "terrestrial", "teme" or "itrf".
const char* frame_name(Frame frame);

/// The frame of a name: "fixed" (also "j2000"), "mean", "true",
/// "terrestrial" (also "earth"), "teme", in any case.
///
/// Notes:
///  - "itrf" (also "itrs") names Frame::ITRF.
///  - Throws satastro::error quoting the text for any other name.
Frame frame_from_name(std::string_view name);

}  // namespace satastro
