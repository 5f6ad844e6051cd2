/// \file
/// SGP4/SDP4 in the typed API: the TEME state of a two-line element set at a
/// Time or at minutes from its epoch, for one moment, many moments, or a
/// catalogue of sets over many moments on threads.
///
/// The model is the library's TSGP4 (unsgp4.h): the Spacetrack Report No. 3
/// equations with their 2006 revision, near-Earth (SGP4) below a period of
/// 225 minutes and deep space (SDP4) above, in 80-bit arithmetic.
///
/// States are in TEME, the frame of the elements: the true equator of date
/// with the mean equinox of date as its x axis (Frame::TEME in astro.h turns
/// them to the other frames). Positions in km, velocities in km/s.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include <satastro/propagator.h>
#include <satastro/time.h>
#include <satastro/tle.h>
#include <satastro/unsgp4.h>

namespace satastro {

/// The gravity constants of an Sgp4.
enum class Sgp4Gravity {
  WGS72,     ///< WGS-72, the constants the NORAD sets are made with (the default)
  WGS72Old,  ///< WGS-72 with the historical xke = 0.0743669161
  WGS84,     ///< WGS-84
};

/// The operation mode of an Sgp4.
enum class Sgp4Mode {
  Improved,    ///< 'i': the sidereal time of the epoch by the IAU 1982 formula (the default)
  Historical,  ///< 'a': the 1970 sidereal-time formula and the node in [0, 2pi) of the Lyddane form, as the historical programs run
};

/// The options of an Sgp4.
struct Sgp4Options {
  Sgp4Gravity gravity = Sgp4Gravity::WGS72;  ///< gravity constants
  Sgp4Mode mode = Sgp4Mode::Improved;        ///< operation mode
};

/// The gravity of a name: "wgs72", "wgs72old" or "wgs84", in any case.
///
/// Notes:
///  - Throws satastro::error quoting the text for any other name.
Sgp4Gravity sgp4_gravity_from_name(std::string_view name);

/// The name of a gravity: "wgs72", "wgs72old" or "wgs84".
const char* sgp4_gravity_name(Sgp4Gravity gravity);

/// The mode of a name: "i" (also "improved") or "a" (also "historical",
/// "afspc"), in any case.
///
/// Notes:
///  - Throws satastro::error quoting the text for any other name.
Sgp4Mode sgp4_mode_from_name(std::string_view name);

/// The meaning of an error code of the model.
///
/// Given:
///  - code: 0 to 6.
///
/// Returned:
///  - 0 "success"; 1 "the mean eccentricity is not in [-0.001, 1), or the
///    time is NaN, infinite or beyond 1E9 minutes from the epoch" (the model
///    makes no test of the mean semi-major axis); 2 "the mean motion is
///    not positive"; 3 "the eccentricity perturbed by the lunar-solar terms
///    is not in [0, 1]"; 4 "the semi-latus rectum is negative"; 5 "the epoch
///    elements are sub-orbital"; 6 "the satellite has decayed (its radius is
///    below one Earth radius)"; "unknown error code" for any other.
const char* sgp4_error_message(int code);

/// States of one set at many moments, with the model's code per moment.
///
/// Notes:
///  - position[k] and velocity[k] are NaN where error[k] is not 0.
struct Sgp4States {
  std::vector<Vec3> position;  ///< TEME, km
  std::vector<Vec3> velocity;  ///< TEME, km/s
  std::vector<int> error;      ///< the model's code, 0 for success (sgp4_error_message)
  Frame frame = Frame::TEME;   ///< the frame of position and velocity: TEME
};

/// One two-line element set prepared for SGP4/SDP4.
///
/// Notes:
///  - Immutable once made; evaluated from any number of threads at once.
///  - The model's epoch is the set's epoch as a Julian date in 64-bit
///    arithmetic (the whole days plus the fraction from the hours, minutes
///    and seconds), the form the programs that make and check the sets take;
///    it differs from the exact epoch by up to about 40 microseconds. Only the
///    deep-space terms depend on it (through the Sun's and the Moon's
///    arguments and the sidereal time): very eccentric deep-space orbits
///    move by some 1E-6 km for 1E-9 days of epoch.
///  - The moment of a Time is taken as minutes from the epoch in UTC: the
///    difference of the UTC MJDs times 1440, so a leap second within the
///    interval is not counted, as the sets are used.
class Sgp4 {
 public:
  /// A set with options.
  ///
  /// Given:
  ///  - elements: the set (its first-derivative, second-derivative, element
  ///    number and revolution fields are not used by the model);
  ///  - options: gravity and mode.
  ///
  /// Notes:
  ///  - Throws satastro::error naming the field and its value for a NaN or
  ///    infinite element, or an epoch year or day that names no moment
  ///    (outside 1900 to 2100). Elements the model refuses (an
  ///    eccentricity out of [0, 1), a mean motion that is not positive, an
  ///    orbit decayed at its epoch) give a set whose states carry the
  ///    model's error code (epoch_error()).
  explicit Sgp4(const TwoLineElements& elements, Sgp4Options options = {});

  /// The set it was made from.
  const TwoLineElements& elements() const { return elements_; }
  /// The options it was made with.
  const Sgp4Options& options() const { return options_; }
  /// The epoch of the set (UTC), as TwoLineElements::epoch.
  const Time& epoch() const { return epoch_; }
  /// Whether the set is propagated by SDP4 (period of 225 minutes or more).
  bool deep_space() const { return model_.DEEPSPACE(); }
  /// The model's error code at the epoch (0 for success).
  int epoch_error() const { return model_.EPOCHERROR(); }
  /// The prepared model.
  const TSGP4& model() const { return model_; }

  /// Minutes from the epoch to a moment: (UTC MJD of t - that of the
  /// epoch) * 1440.
  long double minutes_since_epoch(const Time& t) const;

  /// The TEME state at minutes from the epoch.
  ///
  /// Returned:
  ///  - the state; its epoch is the set's epoch plus the minutes (UTC). Its
  ///    frame is Frame::TEME (State::frame); State::in converts it, and
  ///    the routines that take a state (look angles, the Propagator's
  ///    start, elements, shadow) convert it themselves.
  ///
  /// Notes:
  ///  - Throws satastro::error for a NaN or infinite minutes, minutes beyond
  ///    1E9 in magnitude, or a model error, with the code and its meaning:
  ///    "Sgp4: satellite 28872 at 55 minutes from the epoch: error 6: the
  ///    satellite has decayed (...)".
  State at_minutes(long double minutes) const;

  /// The TEME state at a moment.
  ///
  /// Notes:
  ///  - Throws satastro::error as at_minutes.
  State at(const Time& t) const;

  /// TEME states at many minutes from the epoch.
  ///
  /// Returned:
  ///  - positions, velocities and the code of each moment; never throws for
  ///    a model error or a NaN moment (code 1 for a moment that is NaN,
  ///    infinite or beyond 1E9 minutes).
  Sgp4States at_minutes(const std::vector<long double>& minutes) const;

  /// TEME states at many moments, as at_minutes of minutes_since_epoch.
  Sgp4States at(const std::vector<Time>& times) const;

  /// The state at minutes into position and velocity, without a throw.
  ///
  /// Returned:
  ///  - the model's code; position and velocity NaN unless it is 0.
  int evaluate(long double minutes, Vec3& position, Vec3& velocity) const;

 private:
  TwoLineElements elements_;
  Sgp4Options options_;
  Time epoch_;
  long double epoch_mjd_;
  TSGP4 model_;
};

/// The model's epoch of a set: days from 1950 January 0.0 UTC as the
/// reference programs form it (the Julian date of the epoch rounded to 64
/// bits, less 2433281.5).
///
/// Notes:
///  - Throws satastro::error for a NaN or infinite epoch day.
long double sgp4_epoch_1950(const TwoLineElements& elements);

/// The mean elements of a set in the model's units: angles in radians, the
/// mean motion in radians per minute, the epoch as sgp4_epoch_1950.
TSGP4ELEMENTS sgp4_elements(const TwoLineElements& elements);

/// States of many sets at many moments.
///
/// Notes:
///  - Row-major, set by set: the entry of set i at moment k is
///    i * moments + k.
struct Sgp4Grid {
  std::size_t sets = 0;        ///< number of sets
  std::size_t moments = 0;     ///< number of moments per set
  std::vector<Vec3> position;  ///< TEME, km, sets x moments
  std::vector<Vec3> velocity;  ///< TEME, km/s, sets x moments
  std::vector<int> error;      ///< the model's code, sets x moments
  Frame frame = Frame::TEME;   ///< the frame of position and velocity: TEME
};

/// A catalogue of sets at the same moments, on threads.
///
/// Given:
///  - sets: the prepared sets; times: the moments (each set takes its own
///    minutes from its epoch); threads: at most this many threads (0 takes
///    every core, std::thread::hardware_concurrency), never more than the
///    sets nor more than 256.
///
/// Returned:
///  - the grid of states and codes; a model error is a code, never a throw.
///
/// Notes:
///  - The result does not depend on the number of threads. The threads
///    (the calling one among them) take the sets four at a time; a thread
///    that cannot be started (std::system_error) leaves its sets to the
///    others.
Sgp4Grid sgp4_catalogue(const std::vector<Sgp4>& sets, const std::vector<Time>& times, unsigned threads = 0);

/// A catalogue of sets at the same minutes from each set's epoch, on
/// threads, as sgp4_catalogue.
Sgp4Grid sgp4_catalogue_minutes(const std::vector<Sgp4>& sets, const std::vector<long double>& minutes,
                                unsigned threads = 0);

}  // namespace satastro
