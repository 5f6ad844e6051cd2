/// \file
/// Orbit Ephemeris Messages (CCSDS OEM, versions 1 to 3): segments of
/// states at moments, with their metadata (the object, the centre, the
/// frame, the time system, the span and the interpolation to use) and
/// covariance blocks; read from KVN and XML, written as either, and read
/// back as a trajectory interpolated between its states.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <satastro/odm.h>
#include <satastro/state.h>
#include <satastro/time.h>

namespace satastro {

/// The metadata of an OEM segment.
struct OemMetadata {
  std::vector<std::string> comments;  ///< its COMMENT lines
  std::string object_name;            ///< OBJECT_NAME
  std::string object_id;              ///< OBJECT_ID (the international designator, e.g. 1996-062A)
  std::string center_name = "EARTH";  ///< CENTER_NAME
  std::string ref_frame = "EME2000";  ///< REF_FRAME
  std::string ref_frame_epoch;        ///< REF_FRAME_EPOCH ("" none)
  std::string time_system = "UTC";    ///< TIME_SYSTEM: UTC, TT, TAI, GPS, TDB, ...
  std::string start_time;             ///< START_TIME
  std::string useable_start_time;     ///< USEABLE_START_TIME ("" none)
  std::string useable_stop_time;      ///< USEABLE_STOP_TIME ("" none)
  std::string stop_time;              ///< STOP_TIME
  std::string interpolation;          ///< INTERPOLATION ("" none): LAGRANGE, HERMITE, LINEAR, ...
  int interpolation_degree = 0;       ///< INTERPOLATION_DEGREE (0 none given)
};

/// One state of an ephemeris, in the segment's frame.
struct OemState {
  std::string epoch;                        ///< its epoch as given, in the segment's time system
  Vec3 position_km{};                       ///< X, Y, Z, km
  Vec3 velocity_kms{};                      ///< X_DOT, Y_DOT, Z_DOT, km/s
  std::optional<Vec3> acceleration_kms2;    ///< X_DDOT, Y_DDOT, Z_DDOT, km/s**2, where given
};

/// A segment: metadata, states in the order of time, covariance blocks.
struct OemSegment {
  OemMetadata metadata;                   ///< the metadata
  std::vector<std::string> comments;      ///< the COMMENT lines of the data, before its first state
  std::vector<OemState> states;           ///< the ephemeris, epochs increasing
  std::vector<OdmCovariance> covariances; ///< the covariance blocks (each with its EPOCH)
};

/// An Orbit Ephemeris Message.
struct Oem {
  std::string version = "3.0";        ///< CCSDS_OEM_VERS
  std::vector<std::string> comments;  ///< the header's COMMENT lines
  std::string classification;         ///< CLASSIFICATION ("" none; version 3)
  std::string creation_date;          ///< CREATION_DATE as given
  std::string originator;             ///< ORIGINATOR
  std::string message_id;             ///< MESSAGE_ID ("" none; version 3)
  std::vector<OemSegment> segments;   ///< at least one
};

/// The message of a text.
///
/// Given:
///  - text: one OEM in KVN or XML; format: its form (Auto tells it).
///
/// Notes:
///  - Required: CCSDS_OEM_VERS (1.x, 2.x or 3.x; the version attribute in
///    XML), CREATION_DATE, ORIGINATOR; in each segment's metadata
///    OBJECT_NAME, OBJECT_ID, CENTER_NAME, REF_FRAME, TIME_SYSTEM,
///    START_TIME, STOP_TIME; at least one state a segment. An ephemeris line
///    of KVN holds the epoch and 6 numbers (9 with the accelerations); a
///    covariance block (COVARIANCE_START ... COVARIANCE_STOP) EPOCH,
///    optionally COV_REF_FRAME, then 6 rows of the lower triangle (1 to 6
///    numbers).
///  - Epochs increase within a segment and lie within START_TIME and
///    STOP_TIME (compared in the segment's time system);
///    INTERPOLATION_DEGREE is a whole number >= 1; variances are >= 0.
///    Units, where given, are those of the standard (km, km/s, km/s**2,
///    km**2, km**2/s, km**2/s**2).
///  - Numbers are read from their decimal text into 80 bits whatever the C
///    locale; epochs are kept as their text.
///  - Throws satastro::error "parse_oem: line N: KEYWORD: what is wrong"
///    for the first fault: a line that is not KEYWORD = value, COMMENT, a
///    structural keyword or a data line where one belongs, an unknown or
///    repeated keyword, a number or moment that is not one, a unit that is
///    not the keyword's, a missing keyword (named, with the line where its
///    block ends); XML that is not well formed names its line.
Oem parse_oem(std::string_view text, OdmFormat format = OdmFormat::Auto);

/// The message of a file (parse_oem of its text); throws satastro::error
/// naming the path when it cannot be read, prefixing parse_oem's message
/// with the path.
Oem read_oem_file(const std::string& path, OdmFormat format = OdmFormat::Auto);

/// The message as KVN: the header, then each segment's META_START ...
/// META_STOP, its ephemeris lines and its covariance blocks.
///
/// Notes:
///  - Every real is written in the shortest decimal text that reads back as
///    the same 80-bit value (up to 21 significant digits), epochs and other
///    texts as they are: parse_oem of the text gives the message back.
///  - Throws satastro::error naming the field for a number that is NaN or
///    infinite, a text with a line break, or a message without a segment
///    or a segment without a state.
std::string oem_kvn(const Oem& oem);

/// The message as XML (an `oem` element of the message's version), the same
/// fields as oem_kvn, text escaped.
std::string oem_xml(const Oem& oem);

/// The interpolations of an ephemeris.
enum class OemInterpolation {
  Lagrange,  ///< each of the six components by the polynomial through degree + 1 states
  Hermite,   ///< the position by the polynomial through the positions and velocities of (degree + 1) / 2 states (rounded up), the velocity its derivative
};

/// The trajectory of an OEM: the state at any moment within its segments,
/// interpolated between the states given, as the events and passes accept
/// it (a callable from Time to State: a TrajectoryFunction).
///
/// Notes:
///  - Each segment is interpolated within itself, never across its ends
///    (segments are often split at manoeuvres); a moment within two
///    segments takes the later one's.
///  - Of each segment: INTERPOLATION LAGRANGE or HERMITE of
///    INTERPOLATION_DEGREE (LINEAR is Lagrange of degree 1); none given,
///    Lagrange of degree 7. The states used are the degree + 1 (Lagrange)
///    or (degree + 1) / 2 rounded up (Hermite) nearest the moment, a
///    window centred on it as the ends allow; a segment of fewer states
///    uses them all.
///  - Segments must be about the Earth (CENTER_NAME EARTH) in EME2000 (the
///    fixed system of J2000.0) and of a time system odm_time takes; the
///    states are the message's, km and km/s.
class OemTrajectory {
 public:
  /// The trajectory of a message.
  ///
  /// Notes:
  ///  - Throws satastro::error naming the segment and the keyword for a
  ///    centre, frame, time system or interpolation that cannot be taken,
  ///    and for a message without states.
  explicit OemTrajectory(const Oem& oem);

  /// The state at a moment within a segment (between its first and last
  /// state), in the fixed system of J2000.0, km and km/s.
  ///
  /// Notes:
  ///  - Throws satastro::error quoting the moment when no segment holds it.
  State operator()(const Time& t) const;
  /// The state at a moment (as operator()).
  State state_at(const Time& t) const { return (*this)(t); }

  /// The first state's moment.
  const Time& start() const;
  /// The last state's moment.
  const Time& end() const;

 private:
  struct Piece {
    std::vector<Time> at;
    std::vector<State> states;
    OemInterpolation method = OemInterpolation::Lagrange;
    int points = 8;
  };
  std::vector<Piece> pieces_;
};

}  // namespace satastro
