/// \file
/// Conjunction Data Messages (CCSDS CDM, version 1.0): the two objects of a
/// close approach at the time of closest approach (TCA), their states and
/// RTN covariances and their metadata; read from the keyword = value
/// notation (KVN) and from XML, written as either.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <satastro/state.h>
#include <satastro/time.h>

namespace satastro {

/// The forms of a CDM text.
enum class CdmFormat {
  Auto,  ///< told from the text: XML when its first character other than a blank is '<', else KVN
  Kvn,   ///< the keyword = value notation, one keyword a line
  Xml,   ///< the XML form: a `cdm` element (header, body: relativeMetadataData and two segments)
};

/// A keyword of a message kept as its text: its name, its value and its
/// units ("" none), as the message gave them.
struct CdmField {
  std::string keyword;  ///< e.g. "ATMOSPHERIC_MODEL"
  std::string value;    ///< e.g. "JBH09"
  std::string units;    ///< e.g. "m**2/kg" ("" when none was given)
};

/// The rows and columns of a CDM covariance: R, T, N, RDOT, TDOT, NDOT, then
/// the drag coefficient's (DRG: m^2/kg, the CD A/m), the solar radiation
/// pressure coefficient's (SRP: m^2/kg, the CR A/m) and the thrust's (THR:
/// m/s^2).
using Mat99 = std::array<std::array<long double, 9>, 9>;

/// One object of a CDM.
struct CdmObject {
  std::string object = "OBJECT1";           ///< OBJECT: "OBJECT1" or "OBJECT2"
  std::string designator;                   ///< OBJECT_DESIGNATOR (the catalogue number, as given)
  std::string catalog_name = "SATCAT";      ///< CATALOG_NAME
  std::string name;                         ///< OBJECT_NAME
  std::string international_designator;     ///< INTERNATIONAL_DESIGNATOR
  std::string ephemeris_name = "NONE";      ///< EPHEMERIS_NAME
  std::string covariance_method = "CALCULATED";  ///< COVARIANCE_METHOD: CALCULATED or DEFAULT
  std::string maneuverable = "N/A";         ///< MANEUVERABLE: YES, NO or N/A
  std::string ref_frame = "EME2000";        ///< REF_FRAME of the state (EME2000 is read)
  /// The other keywords of the object's metadata and data, in their order
  /// (GRAVITY_MODEL, ATMOSPHERIC_MODEL, OBS_USED, CD_AREA_OVER_MASS, ...).
  std::vector<CdmField> other;
  std::vector<std::string> comments;        ///< the object's COMMENT lines, in their order
  Vec3 position_km{};                       ///< X, Y, Z, km (EME2000)
  Vec3 velocity_kms{};                      ///< X_DOT, Y_DOT, Z_DOT, km/s (EME2000)
  /// The covariance in the object's RTN axes: m, m/s and the units above;
  /// symmetric, from the message's lower triangle (CR_R, CT_R, CT_T, ...).
  Mat99 covariance{};
  /// The covariance's rows present: 6 (position and velocity), 7 (and
  /// CDRG_...), 8 (and CSRP_...) or 9 (and CTHR_...); the others are 0.
  int covariance_rows = 6;

};

/// A Conjunction Data Message.
struct Cdm {
  std::string version = "1.0";   ///< CCSDS_CDM_VERS
  std::string creation_date;     ///< CREATION_DATE as given (UTC, YYYY-MM-DDThh:mm:ss[.f] or YYYY-DDDThh:mm:ss[.f])
  std::string originator;        ///< ORIGINATOR
  std::string message_for;       ///< MESSAGE_FOR ("" none)
  std::string message_id;        ///< MESSAGE_ID
  std::string tca;               ///< TCA as given (UTC)
  long double miss_distance_m = 0.0L;   ///< MISS_DISTANCE, m
  /// RELATIVE_SPEED, m/s; RELATIVE_POSITION_R/T/N, m; RELATIVE_VELOCITY_R/T/N,
  /// m/s (in the primary's RTN axes), where given.
  std::optional<long double> relative_speed_mps;
  std::optional<Vec3> relative_position_rtn_m;   ///< RELATIVE_POSITION_R, _T, _N, m
  std::optional<Vec3> relative_velocity_rtn_mps; ///< RELATIVE_VELOCITY_R, _T, _N, m/s
  /// The probability and its method, written where set. The reader never
  /// takes them from a message: compute the probability with
  /// collision_probability of <satastro/probability.h> (a message's own
  /// value is of its originator's method, covariance and hard-body radius).
  std::optional<long double> collision_probability;
  std::string collision_probability_method;      ///< e.g. "FOSTER-1992" (written with the probability)
  /// The hard-body radius, m, of a "COMMENT HBR = 10 [m]" line of the
  /// relative metadata (the convention of the conjunction assessment
  /// messages); written as such a comment where set.
  std::optional<long double> hbr_m;
  /// The other keywords of the relative metadata (START_SCREEN_PERIOD,
  /// SCREEN_VOLUME_X, ...), in their order.
  std::vector<CdmField> other;
  std::vector<std::string> comments;  ///< the COMMENT lines of the header and the relative metadata (HBR's included)
  std::array<CdmObject, 2> objects;   ///< OBJECT1 (the primary) and OBJECT2

  /// The TCA as a Time (Time::parse of the text, a day of the year turned
  /// into its date); throws satastro::error quoting it when it is not a
  /// UTC moment.
  Time tca_time() const;
};

/// The message of a text.
///
/// Given:
///  - text: one CDM, in KVN or XML; format: its form (Auto tells it).
///
/// Returned:
///  - the message: its header, relative metadata and both objects.
///
/// Notes:
///  - Required: CCSDS_CDM_VERS (1.x), CREATION_DATE, ORIGINATOR, MESSAGE_ID,
///    TCA, MISS_DISTANCE; for each object OBJECT (OBJECT1, then OBJECT2),
///    OBJECT_DESIGNATOR, REF_FRAME (EME2000), X, Y, Z, X_DOT, Y_DOT, Z_DOT
///    and the 21 terms of the 6x6 lower triangle CR_R ... CNDOT_NDOT. The
///    terms CDRG_R ... CTHR_THR are read where a row of them is given whole.
///  - Units in brackets (KVN) or a units attribute (XML), where given, must
///    be those of the standard for the state, the covariance and the
///    relative metadata's distances and speeds (km, km/s, m**2, m**2/s,
///    m**2/s**2, m, m/s, ...).
///  - Numbers are read from their decimal text into 80 bits whatever the C
///    locale. Other keywords are kept as text (CdmObject::other,
///    Cdm::other); COLLISION_PROBABILITY and COLLISION_PROBABILITY_METHOD
///    are passed over.
///  - Throws satastro::error "parse_cdm: line N: KEYWORD: what is wrong"
///    (its value quoted) for the first fault: a line that is not KEYWORD =
///    value or COMMENT, a keyword given twice in a section, a number that is
///    not one, a unit that is not the keyword's, a required keyword missing
///    (named, with the line where its section ends), a covariance whose
///    diagonal is negative; XML that is not well formed names its line. A
///    text holds at most one message; nesting and values are bounded (XML
///    depth 16, values of 1000 characters).
Cdm parse_cdm(std::string_view text, CdmFormat format = CdmFormat::Auto);

/// The message of a file (parse_cdm of its text); throws satastro::error
/// naming the path when it cannot be read, and prefixes parse_cdm's message
/// with the path.
Cdm read_cdm_file(const std::string& path, CdmFormat format = CdmFormat::Auto);

/// The message as KVN: one "KEYWORD = value [units]" a line, the keywords in
/// the standard's order, the reals in the shortest decimal text that reads
/// back as the same 80-bit value.
///
/// Notes:
///  - Throws satastro::error naming the field that is NaN or infinite, or a
///    text with a line break (which a line of KVN cannot hold).
std::string cdm_kvn(const Cdm& cdm);

/// The message as XML (a `cdm` element, version 1.0), the same fields as
/// cdm_kvn, text escaped.
std::string cdm_xml(const Cdm& cdm);

/// A message of a close approach: the header, the TCA, the objects, and the
/// miss distance, relative speed and relative state in the primary's RTN
/// axes computed from the objects' states.
///
/// Given:
///  - tca: the time of closest approach; primary, secondary: the objects
///    (their states at tca, covariances RTN); originator, message_id: the
///    header's; creation: CREATION_DATE (nullptr: tca).
///
/// Notes:
///  - The probability, its method and the hard-body radius are set by
///    record_probability of <satastro/probability.h>, or by hand.
///  - Throws satastro::error for states that are not finite.
Cdm make_cdm(const Time& tca, const CdmObject& primary, const CdmObject& secondary, const std::string& originator,
             const std::string& message_id, const Time* creation = nullptr);

}  // namespace satastro
