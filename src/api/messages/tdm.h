/// \file
/// The CCSDS tracking data message (TDM, 503.0-B-2) in KVN and XML: a
/// header and segments of metadata (the participants, the mode, the path,
/// the angle type, the units) and data records (a keyword, a moment and a
/// value). The records are kept as written; the orbit determination turns
/// them into its measurement models (measurements_from_tdm in
/// tdm_measurements.h).
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <satastro/time.h>

namespace satastro {

/// The form of a tracking data message.
enum class TdmFormat {
  Auto,  ///< by its first character: '<' XML, else KVN
  Kvn,   ///< keyword = value lines
  Xml,   ///< the XML schema's elements
};

/// One observation of a segment: DATA keyword = moment value.
struct TdmRecord {
  std::string keyword;      ///< RANGE, DOPPLER_INSTANTANEOUS, ANGLE_1, ANGLE_2, ... (upper case)
  Time epoch;               ///< the moment (UTC)
  long double value = 0.0L; ///< the value in the units of the keyword and the metadata
  int line = 0;             ///< the line it was read from (0 when made)
};

/// One segment: its metadata, in the order written, and its records.
struct TdmSegment {
  std::vector<std::string> comments;                          ///< the metadata's COMMENT lines
  std::vector<std::pair<std::string, std::string>> metadata;  ///< keyword, value (TIME_SYSTEM first)
  std::vector<TdmRecord> data;                                ///< the observations
  std::vector<std::string> data_comments;                     ///< the data's COMMENT lines

  /// The value of a metadata keyword, or "" when absent.
  std::string meta(std::string_view keyword) const;
};

/// A tracking data message.
struct Tdm {
  std::string version = "2.0";          ///< CCSDS_TDM_VERS
  std::vector<std::string> comments;    ///< the header's COMMENT lines
  std::string creation_date;            ///< CREATION_DATE as written (ISO UTC)
  std::string originator;               ///< ORIGINATOR
  std::string message_id;               ///< MESSAGE_ID ("" when absent)
  std::vector<TdmSegment> segments;     ///< at least one
};

/// Reads a tracking data message.
///
/// Notes:
///  - KVN: the header (CCSDS_TDM_VERS first, CREATION_DATE, ORIGINATOR,
///    optional MESSAGE_ID and COMMENT), then for each segment META_START
///    ... META_STOP and DATA_START ... DATA_STOP; a data line is "KEYWORD =
///    moment value". XML: the element tdm with header and body of
///    segment elements, each with metadata and data of observation
///    elements (EPOCH and one keyword element).
///  - TIME_SYSTEM must be UTC; every moment must read as Time::parse reads
///    it; every value must be a finite number.
///  - Throws satastro::error "parse_tdm: line N: KEYWORD: what" for the
///    first fault: an unknown or misplaced keyword, a missing mandatory
///    keyword (CCSDS_TDM_VERS, CREATION_DATE, ORIGINATOR, TIME_SYSTEM,
///    PARTICIPANT_1), a version other than 1.x or 2.x, a record without a
///    moment or value, an unclosed block or element, no segment, text that
///    is not UTF-8.
Tdm parse_tdm(std::string_view text, TdmFormat format = TdmFormat::Auto);

/// Reads the message of a file (as parse_tdm; throws naming the file when
/// it cannot be read).
Tdm read_tdm_file(const std::string& path, TdmFormat format = TdmFormat::Auto);

/// The message in KVN; values with the fewest digits that read back to the
/// same bits, moments to the microsecond.
///
/// Notes:
///  - Throws satastro::error for a message parse_tdm would refuse (no
///    segment, a keyword that is not upper-case letters, digits and '_',
///    a value that is not finite, a text with a line break).
std::string tdm_kvn(const Tdm& tdm);

/// The message in XML (as tdm_kvn).
std::string tdm_xml(const Tdm& tdm);

}  // namespace satastro
