/// \file
/// Orbit Parameter Messages (CCSDS OPM, versions 1 to 3): one state with
/// its metadata, optionally its osculating Keplerian elements, the
/// spacecraft's parameters, a covariance, manoeuvres and user-defined
/// parameters; read from KVN and XML, written as either.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <satastro/odm.h>
#include <satastro/state.h>

namespace satastro {

/// The osculating Keplerian elements of an OPM.
struct OpmKeplerian {
  long double semi_major_axis_km = 0.0L;     ///< SEMI_MAJOR_AXIS, km
  long double eccentricity = 0.0L;           ///< ECCENTRICITY
  long double inclination_deg = 0.0L;        ///< INCLINATION, deg
  long double ra_of_asc_node_deg = 0.0L;     ///< RA_OF_ASC_NODE, deg
  long double arg_of_pericenter_deg = 0.0L;  ///< ARG_OF_PERICENTER, deg
  std::optional<long double> true_anomaly_deg;  ///< TRUE_ANOMALY, deg (this or the mean anomaly)
  std::optional<long double> mean_anomaly_deg;  ///< MEAN_ANOMALY, deg
  long double gm_km3s2 = 0.0L;               ///< GM, km**3/s**2
};

/// The spacecraft's parameters of an OPM, each where given.
struct OpmSpacecraft {
  std::optional<long double> mass_kg;            ///< MASS, kg
  std::optional<long double> solar_rad_area_m2;  ///< SOLAR_RAD_AREA, m**2
  std::optional<long double> solar_rad_coeff;    ///< SOLAR_RAD_COEFF
  std::optional<long double> drag_area_m2;       ///< DRAG_AREA, m**2
  std::optional<long double> drag_coeff;         ///< DRAG_COEFF
};

/// A manoeuvre of an OPM: an impulse (or a burn of a duration) planned or
/// made, kept as the message gives it.
struct OpmManeuver {
  std::vector<std::string> comments;  ///< its COMMENT lines
  std::string epoch_ignition;         ///< MAN_EPOCH_IGNITION as given
  long double duration_s = 0.0L;      ///< MAN_DURATION, s
  long double delta_mass_kg = 0.0L;   ///< MAN_DELTA_MASS, kg (<= 0)
  std::string ref_frame;              ///< MAN_REF_FRAME: RTN, TNW, EME2000, ...
  Vec3 dv_kms{};                      ///< MAN_DV_1, MAN_DV_2, MAN_DV_3, km/s
};

/// An Orbit Parameter Message.
struct Opm {
  std::string version = "3.0";        ///< CCSDS_OPM_VERS
  std::vector<std::string> comments;  ///< the header's COMMENT lines
  std::string classification;         ///< CLASSIFICATION ("" none; version 3)
  std::string creation_date;          ///< CREATION_DATE as given
  std::string originator;             ///< ORIGINATOR
  std::string message_id;             ///< MESSAGE_ID ("" none; version 3)

  std::vector<std::string> metadata_comments;  ///< the metadata's COMMENT lines
  std::string object_name;            ///< OBJECT_NAME
  std::string object_id;              ///< OBJECT_ID
  std::string center_name = "EARTH";  ///< CENTER_NAME
  std::string ref_frame = "EME2000";  ///< REF_FRAME
  std::string ref_frame_epoch;        ///< REF_FRAME_EPOCH ("" none)
  std::string time_system = "UTC";    ///< TIME_SYSTEM

  std::vector<std::string> comments_state;  ///< the COMMENT lines of the state vector
  std::string epoch;                  ///< EPOCH of the state, as given
  Vec3 position_km{};                 ///< X, Y, Z, km
  Vec3 velocity_kms{};                ///< X_DOT, Y_DOT, Z_DOT, km/s

  std::optional<OpmKeplerian> keplerian;   ///< the Keplerian elements, where given
  std::optional<OpmSpacecraft> spacecraft; ///< the spacecraft's parameters, where given
  std::optional<OdmCovariance> covariance; ///< the covariance, where given (its epoch "": the state's)
  std::vector<OpmManeuver> maneuvers;      ///< the manoeuvres, in their order
  std::vector<OdmField> user_defined;      ///< USER_DEFINED_x keywords, in their order

  /// The state in the fixed system of J2000.0: EPOCH in TIME_SYSTEM (as
  /// odm_time), X ... Z_DOT.
  ///
  /// Notes:
  ///  - Throws satastro::error naming the keyword for a CENTER_NAME other
  ///    than EARTH, a REF_FRAME other than EME2000 or a time system
  ///    odm_time does not take.
  State state() const;
};

/// The message of a text.
///
/// Given:
///  - text: one OPM in KVN or XML; format: its form (Auto tells it).
///
/// Notes:
///  - Required: CCSDS_OPM_VERS (1.x, 2.x or 3.x), CREATION_DATE,
///    ORIGINATOR, OBJECT_NAME, OBJECT_ID, CENTER_NAME, REF_FRAME,
///    TIME_SYSTEM, EPOCH, X, Y, Z, X_DOT, Y_DOT, Z_DOT. The Keplerian
///    elements, where any is given, need SEMI_MAJOR_AXIS, ECCENTRICITY,
///    INCLINATION, RA_OF_ASC_NODE, ARG_OF_PERICENTER, one of TRUE_ANOMALY
///    and MEAN_ANOMALY, and GM; a covariance its 21 terms CX_X ...
///    CZ_DOT_Z_DOT; a manoeuvre, begun by MAN_EPOCH_IGNITION, its seven
///    keywords.
///  - Units, where given, are those of the standard; numbers are read into
///    80 bits whatever the C locale; epochs are kept as their text.
///  - Throws satastro::error "parse_opm: line N: KEYWORD: what is wrong"
///    for the first fault (as parse_oem).
Opm parse_opm(std::string_view text, OdmFormat format = OdmFormat::Auto);

/// The message of a file (parse_opm of its text); throws satastro::error
/// naming the path when it cannot be read, prefixing parse_opm's message
/// with the path.
Opm read_opm_file(const std::string& path, OdmFormat format = OdmFormat::Auto);

/// The message as KVN, "KEYWORD = value [units]" a line in the standard's
/// order, every real in the shortest decimal text that reads back as the
/// same 80-bit value (parse_opm of the text gives the message back).
///
/// Notes:
///  - Throws satastro::error naming the field for a number that is NaN or
///    infinite, or a text with a line break.
std::string opm_kvn(const Opm& opm);

/// The message as XML (an `opm` element of the message's version), the same
/// fields as opm_kvn, text escaped.
std::string opm_xml(const Opm& opm);

}  // namespace satastro
