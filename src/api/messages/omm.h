/// \file
/// Orbit Mean-elements Messages (CCSDS OMM) of SGP4 mean elements: read from
/// their XML and KVN forms and from the CSV and JSON forms of the same
/// fields, into the TwoLineElements of a two-line set; written in each form.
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
///    (UTC, YYYY-MM-DDThh:mm:ss[.f] or YYYY-DDDThh:mm:ss[.f], at most 18
///    decimals of the second, a final Z taken; the last instant of a year
///    that rounds to its end is day 1 of the next), MEAN_MOTION (rev/day), ECCENTRICITY, INCLINATION,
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
///    bounded (an XML or JSON depth of 16, values of 1000 characters, each
///    UTF-8 sequence and each byte that is not part of one counted as one).
///  - A keyword given twice in a message is an error naming both lines. A
///    KVN message begins at CCSDS_OMM_VERS or, in a text without version
///    lines, where the keyword the message began with comes again. A KVN
///    value's "[unit]" is dropped but for the text keywords (OBJECT_NAME,
///    OBJECT_ID, CLASSIFICATION_TYPE). An empty or blank
///    CLASSIFICATION_TYPE is the blank classification.
///  - A UTF-8 byte-order mark is dropped; UTF-16 text (a byte-order mark
///    FF FE or FE FF, or without one an ASCII first character beside a NUL)
///    is read as the UTF-8 it stands for, a lone surrogate as U+FFFD; UTF-16
///    of an odd number of bytes is one CatalogueError.
///  - Time and memory linear in the text: each message becomes a set as it
///    is read, and the keywords of a message are found by an index.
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
///  - What read_omm reads, the writers (omm_json, omm_xml, omm_kvn,
///    omm_csv) write so that read_omm gives it back bit for bit: the reals
///    in the shortest decimal text that reads back as the same 80-bit
///    value; the EPOCH (UTC) as YYYY-MM-DDThh:mm:ss with the fewest
///    decimals of the second, six at least, that read back as the same
///    epoch_day (the microsecond for a day of two-line columns, the digits
///    it was read with for an EPOCH read); OBJECT_ID from a designator such
///    as 58002B as 1958-002B (another designator as it is); a blank
///    classification as " " (read back as blank).
///  - Text as valid UTF-8: each byte of a name that is not part of it (a
///    Latin-1 name line) is written as one U+FFFD, so a name comes back
///    with as many characters as it had (the reader's bound counts
///    characters: a name of at most 1000 always comes back). Blanks around
///    a name are not kept (the readers trim values).
///  - Throws satastro::error naming the member that is NaN or infinite, an
///    epoch outside 1957 to 2056 or its year's days, or a name or
///    designator of more than the 1000 characters an OMM value holds.
std::string omm_json(const TwoLineElements& set);

/// Sets as an OMM JSON array: "[", one object a line (omm_json), "]", each
/// line ended by a line feed; "[]\n" for none.
std::string omm_json(const std::vector<TwoLineElements>& sets);

/// Sets as OMM XML: an `ndm` element of one `omm` element per set, each
/// with CelesTrak's structure (header, metadata of OBJECT_NAME, OBJECT_ID,
/// CENTER_NAME EARTH, REF_FRAME TEME, TIME_SYSTEM UTC, MEAN_ELEMENT_THEORY
/// SGP4; meanElements; tleParameters), indented, UTF-8.
///
/// Notes:
///  - The values as omm_json writes them; text escaped for XML, a control
///    character other than the tab (which XML 1.0 cannot carry) and a byte
///    that is not part of valid UTF-8 written as U+FFFD.
///  - Throws satastro::error as omm_json ("omm_xml: ...").
std::string omm_xml(const std::vector<TwoLineElements>& sets);

/// Sets as OMM KVN: for each set CCSDS_OMM_VERS = 2.0, the metadata and
/// the keywords of omm_json, one "KEYWORD = value" a line, a blank line
/// between the messages; "" for none.
///
/// Notes:
///  - The values as omm_json writes them, without units; a control
///    character other than the tab and a byte that is not part of valid
///    UTF-8 written as U+FFFD.
///  - Throws satastro::error as omm_json ("omm_kvn: ...").
std::string omm_kvn(const std::vector<TwoLineElements>& sets);

/// Sets as OMM CSV: a header of omm_json's keywords, then one line per
/// set, a field quoted (a quote doubled) where it holds a comma, a quote or
/// blanks at its ends.
///
/// Notes:
///  - The values as omm_json writes them; a control character other than
///    the tab and a byte that is not part of valid UTF-8 written as U+FFFD.
///  - Throws satastro::error as omm_json ("omm_csv: ...").
std::string omm_csv(const std::vector<TwoLineElements>& sets);

/// Sets in one of the forms: omm_xml, omm_kvn, omm_csv, or omm_json for
/// OmmFormat::Json and OmmFormat::Auto.
std::string write_omm(const std::vector<TwoLineElements>& sets, OmmFormat format);

}  // namespace satastro
