/// \file
/// Stations on the Earth and topocentric geometry: geodetic coordinates on
/// an ellipsoid, a Station with its horizon mask, the azimuth, elevation,
/// range and range rate of a satellite, the Sun and the Moon from it,
/// topocentric right ascension and declination, standard refraction and the
/// sub-satellite point.
///
/// Terrestrial vectors are in the library's terrestrial system (true pole
/// of date, Frame::Terrestrial) or, with an Earth orientation table, in the
/// ITRF (Frame::ITRF, with polar motion); see EarthOrientation in eop.h.
/// Angles are radians; lengths km; velocities km/s.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <satastro/astro.h>
#include <satastro/eop.h>
#include <satastro/propagator.h>
#include <satastro/time.h>

namespace satastro {

/// An ellipsoid of revolution about the terrestrial z axis.
struct Ellipsoid {
  long double equatorial_radius_km = 0.0L;  ///< semi-major axis a, km
  long double flattening = 0.0L;            ///< flattening f = (a - b)/a
  std::string name;                         ///< "reference", "wgs84" or the name given to custom

  /// The library's reference ellipsoid: a = GEOR0 = 6378.1363 km, f = GEOAL
  /// = 1/298.257 (the ellipsoid of the propagator's heights,
  /// TOGETFLYHEIGHT, and of its geopotential).
  static Ellipsoid reference();
  /// WGS-84: a = 6378.137 km, f = 1/298.257223563.
  static Ellipsoid wgs84();
  /// The ellipsoid of a name: "reference" (also "library") or "wgs84" (also
  /// "wgs-84"), in any case.
  ///
  /// Notes:
  ///  - Throws satastro::error quoting the text for any other name.
  static Ellipsoid from_name(std::string_view name);
  /// An ellipsoid of the given a (km, finite, > 0) and f (finite, 0 <= f < 1).
  ///
  /// Notes:
  ///  - Throws satastro::error naming the argument and its value otherwise.
  static Ellipsoid custom(long double equatorial_radius_km, long double flattening, std::string name = "custom");
};

/// Geodetic coordinates on an ellipsoid.
struct Geodetic {
  long double latitude_rad = 0.0L;   ///< geodetic latitude, rad in [-pi/2, pi/2]
  long double longitude_rad = 0.0L;  ///< longitude, rad, east positive, in (-pi, pi]
  long double height_km = 0.0L;      ///< height above the ellipsoid along its normal, km
};

/// The geodetic coordinates of a terrestrial position.
///
/// Given:
///  - position_km: terrestrial Cartesian x, y, z, km.
///  - ellipsoid: the ellipsoid (the library's reference one by default).
///
/// Returned:
///  - the latitude, longitude and height of the point's foot on the
///    ellipsoid.
///
/// Notes:
///  - The foot point is found in the meridian plane as the root of the
///    normal condition in the parametric latitude, by Newton steps kept in
///    a bracket (bisection where a step leaves it), to the last bit; not an
///    approximation to any order in the flattening. Round trip with
///    from_geodetic within a few nm at the Earth's surface up to the Moon's
///    distance.
///  - On the polar axis the longitude is 0 and the latitude +-pi/2 (the
///    sign of z; +pi/2 at the centre).
///  - Throws satastro::error for a NaN or infinite component, or one beyond
///    1e30 km.
Geodetic to_geodetic(const Vec3& position_km, const Ellipsoid& ellipsoid = Ellipsoid::reference());

/// The terrestrial Cartesian position of geodetic coordinates, km.
///
/// Notes:
///  - x = (N + h) cos(lat) cos(lon), y = (N + h) cos(lat) sin(lon),
///    z = (N (1 - e^2) + h) sin(lat), N = a / sqrt(1 - e^2 sin^2(lat)).
///  - Throws satastro::error for a NaN or infinite value or a latitude
///    outside [-pi/2, pi/2].
Vec3 from_geodetic(const Geodetic& geodetic, const Ellipsoid& ellipsoid = Ellipsoid::reference());

/// One point of a horizon mask: from this azimuth on, the lowest elevation.
struct MaskPoint {
  long double azimuth_rad = 0.0L;    ///< azimuth, rad, from north through east
  long double elevation_rad = 0.0L;  ///< the lowest elevation there, rad
};

/// The lowest elevation a station sees, constant or by azimuth.
///
/// Notes:
///  - By azimuth, the elevation is interpolated linearly in azimuth between
///    the points, round the circle (from the last point to the first across
///    north).
class HorizonMask {
 public:
  /// A constant mask of 0 rad (the geometric horizon).
  HorizonMask() = default;
  /// A constant mask.
  ///
  /// Notes:
  ///  - Throws satastro::error for a NaN or infinite elevation or one
  ///    outside [-pi/2, pi/2].
  static HorizonMask constant(long double elevation_rad);
  /// A mask by azimuth from at least one point.
  ///
  /// Notes:
  ///  - The points are sorted by azimuth (reduced into [0, 2pi)).
  ///  - Throws satastro::error for no points, a NaN or infinite value, an
  ///    elevation outside [-pi/2, pi/2], or two points at the same azimuth.
  static HorizonMask by_azimuth(std::vector<MaskPoint> points);

  /// The lowest elevation at an azimuth, rad (any azimuth, reduced).
  long double elevation_rad(long double azimuth_rad) const;
  /// The points (one point at azimuth 0 for a constant mask).
  const std::vector<MaskPoint>& points() const { return points_; }
  /// Whether the mask is constant.
  bool is_constant() const { return points_.size() == 1; }

 private:
  std::vector<MaskPoint> points_{MaskPoint{}};
};

/// The greatest height of a station, km: four times the Moon's distance.
/// Topocentric geometry from a point beyond it is no station's.
inline constexpr long double STATION_HEIGHT_MOST_KM = 1.5e6L;

/// A bare height (no unit) above this is warned of by read_height, km: the
/// highest place on the Earth is 8.85 km up, so a bare 144 is more likely
/// metres meant than km.
inline constexpr long double BARE_HEIGHT_WARN_KM = 9.0L;

/// A height read from text.
struct HeightReading {
  long double km = 0.0L;  ///< the height, km
  bool bare = false;      ///< no unit was written: the number is km
  /// Why the text may not mean what it says ("" when nothing is odd): a
  /// bare height above BARE_HEIGHT_WARN_KM.
  std::string warning;
};

/// A station's height from text: a number with a unit, "0.144km" or
/// "144m" (also "144 m", any case), or a bare number of km ("0.144").
///
/// Notes:
///  - The number is decimal (an optional sign, digits with an optional
///    point and exponent), read in the C locale's way whatever the
///    process's locale.
///  - Throws satastro::error quoting the text for anything else: no number,
///    another unit, a number that is not finite in 80 bits.
HeightReading read_height(std::string_view text);

/// A horizon mask from text, in degrees: one number, a constant elevation
/// ("5"), or points AZ:EL separated by commas, semicolons or blanks
/// ("0:5;90:12;180:3"), as HorizonMask::by_azimuth.
///
/// Notes:
///  - Throws satastro::error quoting the text for a number that cannot be
///    read and as HorizonMask::constant and by_azimuth.
HorizonMask read_mask(std::string_view text);

/// A place on the Earth: geodetic coordinates on an ellipsoid, a name and a
/// horizon mask.
///
/// Notes:
///  - Immutable; cheap to copy. The terrestrial position is computed once.
class Station {
 public:
  /// A station at geodetic coordinates.
  ///
  /// Notes:
  ///  - Throws satastro::error for NaN or infinite values, a latitude
  ///    outside [-pi/2, pi/2], a height below -1000 km (inside the Earth
  ///    by more than any place on it is) or above STATION_HEIGHT_MOST_KM.
  Station(const Geodetic& geodetic, const Ellipsoid& ellipsoid = Ellipsoid::reference(), std::string name = "",
          HorizonMask mask = {});
  /// A station from latitude and longitude in degrees and height in km.
  static Station from_degrees(long double latitude_deg, long double longitude_deg, long double height_km,
                              const Ellipsoid& ellipsoid = Ellipsoid::reference(), std::string name = "",
                              HorizonMask mask = {});

  /// The geodetic coordinates (longitude as given, not reduced).
  const Geodetic& geodetic() const { return geodetic_; }
  /// The ellipsoid.
  const Ellipsoid& ellipsoid() const { return ellipsoid_; }
  /// The name ("" when none was given).
  const std::string& name() const { return name_; }
  /// The horizon mask.
  const HorizonMask& mask() const { return mask_; }
  /// The terrestrial Cartesian position, km (from_geodetic).
  const Vec3& position_km() const { return position_; }
  /// The unit vectors east, north and up at the station, terrestrial.
  const std::array<Vec3, 3>& enu() const { return enu_; }

 private:
  Geodetic geodetic_;
  Ellipsoid ellipsoid_;
  std::string name_;
  HorizonMask mask_;
  Vec3 position_{};
  std::array<Vec3, 3> enu_{};
};

/// A position and velocity in the terrestrial system (or the ITRF).
struct TerrestrialState {
  Vec3 position{};  ///< km
  Vec3 velocity{};  ///< km/s, relative to the rotating Earth
};

/// A state in the terrestrial system (or the ITRF) at its epoch.
///
/// Given:
///  - state: position and velocity in any frame (State::frame): an inertial
///    one is carried through the fixed system, an Earth-fixed one is taken
///    as it is (with a table, the terrestrial system turned by the pole).
///  - orientation: UT1 - UTC as a constant (the terrestrial system, no
///    polar motion) or a table (the ITRF, with polar motion).
///
/// Returned:
///  - position M r and velocity M v + dM/dt r, with M = W R3(GAST) N P the
///    matrix of frame_matrix(Fixed, Terrestrial or ITRF) and dM/dt from the
///    Earth's rotation alone (the sidereal rate 1.002737909350795 turns a
///    UT1 day about the true pole), the slow terms of precession, nutation
///    and polar motion left out (relative 1e-8 of the rotation's term).
///
/// Notes:
///  - Throws satastro::error for a non-finite state or UT1 - UTC, and as
///    EopTable::at for a moment outside the table.
TerrestrialState to_terrestrial(const State& state, const EarthOrientation& orientation = {});

/// Azimuth, elevation, range and range rate from a station.
struct LookAngles {
  long double azimuth_rad = 0.0L;      ///< azimuth, rad in [0, 2pi), from north through east
  long double elevation_rad = 0.0L;    ///< elevation above the plane normal to the ellipsoid, rad
  long double range_km = 0.0L;         ///< distance from the station, km
  long double range_rate_km_s = 0.0L;  ///< rate of the distance, km/s (positive receding)
};

/// The look angles of a terrestrial state from a station.
///
/// Notes:
///  - Geometric: the straight line at one moment, no light time, no
///    aberration, no refraction (see refracted).
///  - Throws satastro::error when the state coincides with the station (no
///    direction).
LookAngles look_angles(const Station& station, const TerrestrialState& state);

/// The look angles of a satellite's state, in any frame, from a station at
/// its epoch.
///
/// Notes:
///  - look_angles(station, to_terrestrial(state, orientation)): a TEME state
///    of Sgp4 and a fixed one of the Propagator give the same angles (to the
///    rounding of the conversion).
LookAngles look_angles(const Station& station, const State& state, const EarthOrientation& orientation = {});

/// The look angles of the Sun from a station at a moment.
///
/// Notes:
///  - The geocentric sun_position (full series; SIMPLESUN with low) in the
///    terrestrial system, less the station; geometric (no light time, no
///    aberration). The range rate is the central difference of the range
///    over +-10 s.
LookAngles sun_look_angles(const Station& station, const Time& t, const EarthOrientation& orientation = {},
                           bool low = false);
/// The look angles of the Moon from a station at a moment, as
/// sun_look_angles with moon_position.
LookAngles moon_look_angles(const Station& station, const Time& t, const EarthOrientation& orientation = {},
                            bool low = false);

/// The topocentric right ascension, declination and distance of a state
/// from a station at its epoch.
///
/// Given:
///  - frame: the system of the right ascension: Fixed (default), Mean or
///    True of date.
///
/// Notes:
///  - The state in the fixed system (to_frame, any frame), the station's
///    position carried there by the transpose of the terrestrial matrix and
///    subtracted from the state's,
///    the difference rotated into frame, then ra_dec. Geometric.
///  - Throws satastro::error for a terrestrial frame, and as look_angles.
RaDec topocentric_ra_dec(const Station& station, const State& state, const EarthOrientation& orientation = {},
                         Frame frame = Frame::Fixed);

/// The atmospheric refraction of a geometric (true) elevation, rad, by
/// Saemundsson's formula.
///
/// Given:
///  - elevation_rad: the true elevation.
///  - pressure_hpa, temperature_c: the air at the station (1010 hPa, 10 C
///    by default, the conditions of the formula).
///
/// Returned:
///  - R = (1.02 cot(h + 10.3/(h + 5.11)) + 0.0019279) arcmin (h in
///    degrees) times (P/1010)(283/(273 + T)), rad: what the apparent
///    elevation exceeds the true one by, for optical wavelengths.
///
/// Notes:
///  - Saemundsson (Sky and Telescope 72, 70, 1986), the inverse of
///    Bennett's formula to about 4" near the horizon; the constant term
///    (Meeus, Astronomical Algorithms, ch. 16) makes it 0 at the zenith.
///  - Below -1 degree (a body well below the horizon) the refraction is 0.
///  - Throws satastro::error for NaN or infinite values, a pressure below 0
///    or a temperature at or below -273.15 C.
long double refraction_rad(long double elevation_rad, long double pressure_hpa = 1010.0L,
                           long double temperature_c = 10.0L);

/// The look angles with the apparent elevation: elevation plus
/// refraction_rad of it (the range and the range rate unchanged).
LookAngles refracted(const LookAngles& look, long double pressure_hpa = 1010.0L, long double temperature_c = 10.0L);

/// The sub-satellite point: the geodetic coordinates of a state's position
/// (any frame) at its epoch in the terrestrial system (or the ITRF).
///
/// Notes:
///  - to_geodetic(to_terrestrial(state, orientation).position, ellipsoid).
Geodetic sub_satellite_point(const State& state, const EarthOrientation& orientation = {},
                             const Ellipsoid& ellipsoid = Ellipsoid::reference());

}  // namespace satastro
