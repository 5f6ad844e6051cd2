/// \file
/// Orbit Mean-elements Messages (CCSDS OMM) of SGP4 mean elements: read from
/// their XML and KVN forms and from the CSV and JSON forms of the same
/// fields, into the TwoLineElements of a two-line set; written as OMM JSON.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <satastro/tle.h>

namespace satastro {

/// The forms of an OMM text.
enum class OmmFormat {
  Auto,  ///< told from the text: '<' XML, '[' or '{' JSON, "KEY = value" KVN, else CSV
  Xml,   ///< the CCSDS XML (an `ndm` element of `omm` elements, or one `omm`)
  Kvn,   ///< the CCSDS keyword = value notation, one message after another
  Csv,   ///< a header line of the keywords, then one line per set
  Json,  ///< an array of objects keyed by the keywords (or one object)
};

/// The form of a name: "auto", "xml", "kvn", "csv" or "json", in any case.
///
/// Notes:
///  - Throws satastro::error quoting the text for any other name.
OmmFormat omm_format_from_name(std::string_view name);

/// Reads the OMMs of a text, keeping on past a bad one.
///
/// Given:
///  - text: the messages; format: their form (Auto tells it from the text).
///
/// Returned:
///  - a CatalogueEntry for each message that could be read (line: the line
///    on which it begins: the `omm` element, the KVN message, the CSV row,
///    the JSON object), and a CatalogueError for each that could not,
///    naming the keyword and its value.
///
/// Notes:
///  - The keywords are those of the OMM standard's mean elements and TLE
///    parameters, as CelesTrak and Space-Track write them: OBJECT_NAME,
///    OBJECT_ID (1958-002B, written back as the designator 58002B), EPOCH
///    (UTC, YYYY-MM-DDThh:mm:ss[.f] or YYYY-DDDThh:mm:ss[.f], a final Z
///    taken), MEAN_MOTION (rev/day), ECCENTRICITY, INCLINATION,
///    RA_OF_ASC_NODE, ARG_OF_PERICENTER, MEAN_ANOMALY (deg), EPHEMERIS_TYPE,
///    CLASSIFICATION_TYPE, NORAD_CAT_ID, ELEMENT_SET_NO, REV_AT_EPOCH,
///    BSTAR (1/earth radii), MEAN_MOTION_DOT (rev/day^2) and
///    MEAN_MOTION_DDOT (rev/day^3), each the value of the two-line field
///    of the same name (the first derivative halved, the second divided by
///    6, as the sets carry them). The seven mean elements are required; the
///    others default to the TwoLineElements defaults. Other keywords are
///    ignored; CENTER_NAME, REF_FRAME, TIME_SYSTEM and MEAN_ELEMENT_THEORY,
///    where given, must be EARTH, TEME, UTC and SGP4 (the sets SGP4 runs
///    on). A JSON value may be a number or a string (Space-Track writes
///    strings); null is taken as absent.
///  - Numbers are read from their decimal text into 80 bits independently
///    of the C locale, and the epoch's day of the year exactly from its
///    digits, so that a set and its OMM give the same TwoLineElements
///    where the OMM's digits are the set's.
///  - Bounds as parse_tle's (eccentricity in [0, 1), the angles, the mean
///    motion above 0, the epoch in 1957 to 2056); a value may carry more
///    digits than the two-line columns hold. Nesting, names and values are
///    bounded (an XML or JSON depth of 16, values of 1000 characters).
///  - Never throws for any text (short of memory): a text that is not of
///    its form is one CatalogueError at the line where the form breaks.
Catalogue read_omm(std::string_view text, OmmFormat format = OmmFormat::Auto);

/// Reads the OMMs of a text, every message good or none returned.
///
/// Notes:
///  - As read_omm; throws satastro::error "parse_omm: line N: ..." for the
///    first bad message, and "parse_omm: no OMM in the text" for a text
///    without one.
std::vector<TwoLineElements> parse_omm(std::string_view text, OmmFormat format = OmmFormat::Auto);

/// A set as one OMM JSON object in CelesTrak's keywords and order
/// (OBJECT_NAME ... MEAN_MOTION_DDOT), on one line without a line end.
///
/// Notes:
///  - The reals in the shortest decimal text that reads back as the same
///    80-bit value; the EPOCH to the microsecond, YYYY-MM-DDThh:mm:ss.ffffff
///    (UTC); OBJECT_ID from a designator such as 58002B as 1958-002B
///    (another designator as it is); text as valid UTF-8, a byte of a name
///    that is not part of it (a Latin-1 name line) written as U+FFFD.
///  - Throws satastro::error naming the member that is NaN or infinite, or
///    an epoch outside 1957 to 2056 or its year's days.
std::string omm_json(const TwoLineElements& set);

/// Sets as an OMM JSON array: "[", one object a line (omm_json), "]", each
/// line ended by a line feed; "[]\n" for none.
std::string omm_json(const std::vector<TwoLineElements>& sets);

}  // namespace satastro
