/// \file
/// Observations of a satellite and their models: two-way range and range
/// rate, azimuth and elevation, and right ascension and declination from a
/// station, and positions or positions and velocities in a frame; each model
/// with its partial derivatives with respect to the state at the
/// observation's moment. A simulator makes the observations a set of
/// stations would see of a trajectory, with Gaussian noise from a seed.
///
/// Units: km, km/s and radians; states in the fixed system of J2000.0.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <satastro/eop.h>
#include <satastro/frame.h>
#include <satastro/state.h>
#include <satastro/station.h>
#include <satastro/time.h>

namespace satastro {

/// The kind of an observation, and so the meaning of its components.
enum class MeasurementType {
  Range,             ///< two-way range, km: half the light's path from the station to the satellite and back
  RangeRate,         ///< two-way range rate, km/s: the rate of the two-way range (positive receding)
  AzEl,              ///< azimuth (from north through east) and elevation, rad
  RaDec,             ///< topocentric right ascension and declination, rad
  Position,          ///< position x, y, z, km, in the measurement's frame
  PositionVelocity,  ///< position and velocity, km and km/s, in the measurement's frame
};

/// The name of a kind: "range", "range-rate", "azel", "radec", "position"
/// or "position-velocity".
const char* measurement_type_name(MeasurementType type);

/// The kind of a name of measurement_type_name (any case; also "rr",
/// "range_rate", "az-el", "ra-dec", "pv").
///
/// Notes:
///  - Throws satastro::error naming the text for an unknown name.
MeasurementType measurement_type_from_name(std::string_view name);

/// The number of components of a kind: 1 (range, range rate), 2 (angles),
/// 3 (position) or 6 (position and velocity).
std::size_t measurement_dimension(MeasurementType type);

/// One observation: its kind, its moment, its values with their standard
/// deviations and biases, and where it was made.
///
/// Notes:
///  - epoch is the moment of reception at the station (for ground kinds)
///    or of the position (for Position and PositionVelocity).
///  - value, sigma and bias have measurement_dimension(type) components
///    (bias may be empty: no known bias). The model of an observation is
///    the geometric value plus bias (plus the estimated bias of its
///    bias_name, in the estimator).
///  - bias_name names an unknown constant bias that the estimator solves
///    for, one per component, shared by every observation of that name
///    (which must then be of one kind); "" for none.
///  - station is required for the ground kinds and ignored for the others;
///    frame is the system of Position, PositionVelocity (any frame) and
///    RaDec (a celestial frame: Fixed, Mean, True, TEME, GCRS, CIRS or
///    EME2000).
struct Measurement {
  MeasurementType type = MeasurementType::Range;  ///< the kind
  Time epoch;                                     ///< the moment of the observation
  std::vector<long double> value;                 ///< the observed components, km, km/s, rad
  std::vector<long double> sigma;                 ///< their standard deviations (> 0), same units
  std::vector<long double> bias;                  ///< a known bias of each component (empty: none)
  std::string bias_name;                          ///< the name of an estimated bias ("" none)
  std::optional<Station> station;                 ///< the station of a ground kind
  Frame frame = Frame::Fixed;                     ///< the frame of Position, PositionVelocity, RaDec

  /// A two-way range, km, with its sigma, km.
  static Measurement range(const Station& station, const Time& t, long double range_km, long double sigma_km);
  /// A two-way range rate, km/s, with its sigma, km/s.
  static Measurement range_rate(const Station& station, const Time& t, long double rate_km_s,
                                long double sigma_km_s);
  /// An azimuth and elevation, rad, each with the same sigma, rad.
  static Measurement az_el(const Station& station, const Time& t, long double azimuth_rad,
                           long double elevation_rad, long double sigma_rad);
  /// A right ascension and declination, rad, each with the same sigma, rad,
  /// in a celestial frame (Fixed by default).
  static Measurement ra_dec(const Station& station, const Time& t, long double ra_rad, long double dec_rad,
                            long double sigma_rad, Frame frame = Frame::Fixed);
  /// A position, km, with one sigma per axis, km, in a frame.
  static Measurement position(const Time& t, const Vec3& position_km, long double sigma_km,
                              Frame frame = Frame::Fixed);
  /// A position and velocity with one sigma for the position, km, and one
  /// for the velocity, km/s, in a frame.
  static Measurement position_velocity(const Time& t, const Vec3& position_km, const Vec3& velocity_km_s,
                                       long double sigma_km, long double sigma_km_s, Frame frame = Frame::Fixed);
};

/// What a model gives of an observation from a state.
struct Prediction {
  std::vector<long double> value;                     ///< the modelled components (with the known bias)
  std::vector<std::array<long double, 6>> partials;   ///< d value_i / d (x, y, z, vx, vy, vz) of the state
};

/// Checks an observation: its components' count, finite values, positive
/// sigmas, a station where its kind needs one, and a frame its kind takes.
///
/// Notes:
///  - Throws satastro::error naming the field and its value (who is the
///    caller's name, put first).
void check_measurement(const Measurement& m, const std::string& who = "Measurement");

/// The model of an observation from the satellite's state at its moment.
///
/// Given:
///  - m: the observation (its value is not used).
///  - state: the satellite at m.epoch (within 1 ms), fixed system.
///  - orientation: the Earth's orientation for the stations (UT1 - UTC, or
///    a table with the pole: the stations then sit in the ITRF).
///
/// Returned:
///  - the modelled components and their partial derivatives with respect
///    to the state at m.epoch.
///
/// Notes:
///  - Two-way range: the signal leaves the station at t - tau_u - tau_d,
///    meets the satellite at t - tau_d and returns at t; both light times
///    are iterated to 1e-15 s in the fixed system, the satellite carried
///    back by its velocity and its Kepler acceleration, the station by the
///    Earth's rotation. The value is c (tau_u + tau_d) / 2.
///  - Two-way range rate: the mean of the up and down legs' instantaneous
///    rates (line of sight times the relative velocity) at the same
///    moments; terms of order (v/c) v (below 0.2 mm/s in low orbit) are
///    left out, as is the averaging of a Doppler count.
///  - Azimuth, elevation and right ascension, declination: the direction
///    from the station at t to the satellite at t - tau_d (one-way light
///    time); no aberration (the diurnal aberration is below 0.32 arcsec),
///    no refraction (observations must be corrected for it, see
///    refraction_rad), no troposphere or ionosphere delay for ranges.
///  - Position, PositionVelocity: the state rotated into the frame (with
///    the Earth's rotation for the velocity in a terrestrial frame).
///  - The partials leave out the light time's own dependence on the state
///    (relative v/c, 2.5e-5 in low orbit), which changes the step of an
///    estimator, not where it converges.
///  - Throws satastro::error as check_measurement, for a state at another
///    moment, and for a satellite at the station (no direction).
Prediction predict(const Measurement& m, const State& state, const EarthOrientation& orientation = {});

/// The residuals of an observation: value - predicted, with azimuth and
/// right ascension differences turned into [-pi, pi).
std::vector<long double> residuals(const Measurement& m, const Prediction& p);

/// What to simulate and with how much noise.
struct SimulationOptions {
  std::vector<MeasurementType> types{MeasurementType::Range};  ///< the ground kinds each station makes
  long double sigma_range_km = 0.010L;            ///< range sigma, km (10 m)
  long double sigma_range_rate_km_s = 1.0E-5L;    ///< range-rate sigma, km/s (1 cm/s)
  long double sigma_angle_rad = 0.01L * 3.14159265358979323846264338327950288L / 180.0L;  ///< angles, rad (0.01 deg)
  std::optional<std::uint64_t> noise_seed;        ///< the seed of the Gaussian noise (none: exact values)
  EarthOrientation orientation;                   ///< the Earth's orientation for the stations
  /// For RaDec: only while the station's Sun is below this elevation, rad
  /// (NaN: day and night alike). -12 degrees is nautical twilight's end.
  long double sun_below_rad = std::numeric_limits<long double>::quiet_NaN();
};

/// The observations a set of stations makes of a trajectory.
///
/// Given:
///  - trajectory: the satellite's states at the moments of observation
///    (in time order).
///  - stations: the stations; each observes when the satellite's
///    geometric elevation is at or above its horizon mask at the azimuth
///    (and, for RaDec with sun_below_rad, while the station is dark).
///  - options: the kinds, their sigmas, the noise and the orientation.
///
/// Returned:
///  - for each state in order and each station in order, one observation
///    of each kind of options.types that is visible: the model's value
///    plus, with a seed, Gaussian noise of the kind's sigma (Box-Muller on
///    a 64-bit Mersenne twister: the same seed gives the same bits).
///
/// Notes:
///  - Position and PositionVelocity in types are made for every state
///    (no station), with sigma_range_km and sigma_range_rate_km_s.
///  - Throws satastro::error for a sigma that is not finite and positive,
///    an empty list of types, or as predict.
std::vector<Measurement> simulate(std::span<const State> trajectory, std::span<const Station> stations,
                                  const SimulationOptions& options);

}  // namespace satastro
