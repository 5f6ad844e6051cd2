/// \file
/// Typed orbit representations beside the Cartesian state: condition vectors
/// and NORAD two-line element sets (read, written, and converted to and from
/// a state by the library's intermediate orbit of two fixed centres).
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include <satastro/propagator.h>
#include <satastro/time.h>

namespace satastro {

/// An equator (or meridian) condition vector: range, speed, the flight-path
/// angle and the orbit's plane and phase.
struct ConditionVector {
  long double range_km = 0.0L;            ///< distance from the Earth's centre, km
  long double speed_km_s = 0.0L;          ///< speed, km/s
  long double flight_path_rad = 0.0L;     ///< angle of the velocity above the local horizontal, rad
  long double inclination_rad = 0.0L;     ///< inclination, rad
  long double node_rad = 0.0L;            ///< node, rad
  long double arg_latitude_rad = 0.0L;    ///< argument of latitude, rad
};

/// The condition vector of a position and velocity (CARTTOCOND, or
/// CARTTOCONZ against the z-x plane with meridian).
///
/// Notes:
///  - Throws satastro::error naming the quantity that does not exist (a zero
///    position or velocity, motion along the radius), or the component that
///    is NaN or infinite.
ConditionVector to_condition_vector(const Vec3& position, const Vec3& velocity, bool meridian = false);

/// The position and velocity of a condition vector (CONDTOCART or
/// CONZTOCART), as {position, velocity}.
///
/// Notes:
///  - Throws satastro::error for a NaN or infinite member (named).
std::array<Vec3, 2> from_condition_vector(const ConditionVector& c, bool meridian = false);

/// The mean elements of one NORAD two-line element set, in its own units.
struct TwoLineElements {
  std::string name;                         ///< the name line, blank-trimmed ("" without one)
  long satellite_number = 0;                ///< catalogue number, columns 3-7
  char classification = 'U';                ///< column 8
  std::string international_designator;     ///< columns 10-17, blank-trimmed
  int epoch_year = 0;                       ///< four digits: 57-99 are 19xx, 00-56 20xx
  long double epoch_day = 0.0L;             ///< day of the year with its fraction, 1.0 = 1 January 0 h UTC
  long double mean_motion_dot = 0.0L;       ///< first derivative of the mean motion / 2, rev/day^2 (the field as written)
  long double mean_motion_ddot = 0.0L;      ///< second derivative / 6, rev/day^3
  long double bstar = 0.0L;                 ///< B*, 1/earth radii
  int ephemeris_type = 0;                   ///< column 63
  int element_number = 0;                   ///< columns 65-68
  long double inclination_deg = 0.0L;       ///< degrees
  long double node_deg = 0.0L;              ///< right ascension of the ascending node, degrees
  long double eccentricity = 0.0L;          ///< with the leading decimal point supplied
  long double arg_perigee_deg = 0.0L;       ///< degrees
  long double mean_anomaly_deg = 0.0L;      ///< degrees
  long double mean_motion = 0.0L;           ///< revolutions per day
  long revolution_number = 0;               ///< at the epoch

  /// The epoch (UTC).
  Time epoch() const;

  /// The position and velocity at a moment by FROMNORADTODESCART, in the
  /// frame of the elements (TEME for a NORAD set), km and km/s.
  ///
  /// Notes:
  ///  - The library's DNOB is the rate of the mean motion itself, so twice
  ///    the first-derivative field is passed. The epoch and the moment are
  ///    taken as UTC MJDs.
  ///  - Throws satastro::error naming the quantity when the conversion has no
  ///    result (an equatorial orbit, e outside [0, 1), an eccentricity near 1
  ///    for which the series do not converge, a mean motion that is not
  ///    positive, a NaN or infinite element).
  State state_at(const Time& t) const;

  /// The two lines (69 characters each, checksums computed), without the name.
  ///
  /// Notes:
  ///  - Each field rounded to the digits of its columns; the exponent fields
  ///    (second derivative, B*) write magnitudes below 1E-10 as 0.
  ///  - Throws satastro::error naming the field and its value when it does
  ///    not fit its columns (an epoch year outside 1957 to 2056, a negative
  ///    angle, an eccentricity that rounds to 1, a mean motion of 100 or
  ///    more, a first-derivative field of magnitude 1 or more, a NaN ...).
  std::array<std::string, 2> lines() const;
};

/// Reads two-line element sets from text: pairs of lines "1 ..." and
/// "2 ...", each optionally preceded by a name line (a "0 " prefix is
/// dropped).
///
/// Notes:
///  - Columns as the format defines them, each line at least 69 characters;
///    a line may end in CR LF or carry text after column 69 (ignored).
///  - The checksum (column 69: the digits plus one per '-', modulo 10) of
///    each line is verified, and both lines must carry the same catalogue
///    number.
///  - Throws satastro::error naming the line number, the column range and
///    what is wrong (a checksum that does not match, a line of the wrong
///    length, a field that is not a number, an epoch day outside 1 to the
///    days of its year, a line 2 without a line 1, a line 1 without a line
///    2, a name line not followed by a line 1).
///  - Blank lines are skipped; a line is a name line when it does not begin
///    with "1 " or "2 ".
std::vector<TwoLineElements> parse_tle(std::string_view text);

/// The mean elements of a state by FROMDESCARTTONORAD, as a two-line set.
///
/// Notes:
///  - The epoch is the state's epoch; the derivative fields and B* are 0;
///    satellite_number and name as given.
///  - Throws satastro::error naming the element that does not exist (an
///    unbound state, an equatorial orbit, e = 0 for the perigee), or the
///    component of the state that is NaN or infinite.
TwoLineElements tle_from_state(const State& state, long satellite_number = 99999, std::string name = "");

}  // namespace satastro
