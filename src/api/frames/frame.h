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
  // The frames of the IAU 2006/2000A models (iau2006_frames.h).
  GCRS,         ///< geocentric celestial reference system: the axes of the ICRS at the geocentre
  CIRS,         ///< celestial intermediate: the CIP as pole, the CIO as origin of right ascension (IAU 2006/2000A)
  TIRS,         ///< terrestrial intermediate: the CIRS turned by the Earth rotation angle (the CIP and the TIO)
  ITRS,         ///< international terrestrial reference system: the TIRS with polar motion and s'
  EME2000,      ///< mean equator and equinox of J2000.0 of the IAU 2006 models: the GCRS turned by the frame bias
};

/// The name of a frame: "fixed", "mean", "true", "terrestrial", "teme",
/// "itrf", "gcrs", "cirs", "tirs", "itrs" or "eme2000".
const char* frame_name(Frame frame);

/// The frame of a name: "fixed" (also "j2000"), "mean", "true",
/// "terrestrial" (also "earth"), "teme", "itrf", "gcrs", "cirs", "tirs",
/// "itrs", "eme2000", in any case.
///
/// Notes:
///  - "itrs" names the ITRS of the IAU 2006/2000A chain (Frame::ITRS),
///    "itrf" the terrestrial system of the 1980 models with polar motion
///    (Frame::ITRF).
///  - Throws satastro::error quoting the text for any other name.
Frame frame_from_name(std::string_view name);

}  // namespace satastro
