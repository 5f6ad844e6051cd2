/*
 * Reads KVN or XML text into a Tdm and writes a Tdm back as KVN. A read goes from read_tdm_file or
 * parse_tdm to a format reader; the KVN one turns lines into a flat list of Items, tagging them by
 * block but not judging their order. The rules of order, required keywords and value syntax sit in
 * assemble, which takes a flag for items that came from XML. Reading faults end in fail, which
 * throws with the line number. Writing runs check_for_writing first, so no text is built from a
 * message it refuses.
 */
#include <satastro/tdm.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

#include <satastro/error.h>
#include <satastro/utf8.h>

#include "internal/tdm_text.h"

namespace satastro {

// The first match wins and an absent keyword gives "". Messages built by assemble never store an
// empty value, so there "" can only mean absent.
std::string TdmSegment::meta(std::string_view keyword) const {
  for (const auto& [k, v] : metadata)
    if (k == keyword) return v;
  return "";
}

namespace tdm_internal {

namespace {

// A fixed set of characters, so the result depends neither on the C locale nor on the sign of
// char, unlike std::isspace.
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

std::string_view trim(std::string_view s) {
  while (!s.empty() && is_space(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_space(s.back())) s.remove_suffix(1);
  return s;
}

bool is_keyword(std::string_view k) {
  if (k.empty()) return false;
  for (const char c : k)
    if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return false;
  return true;
}

// Text from the input, made fit for an error message: cut to 40 bytes with "..." after it when
// longer, and control bytes turned to '?' so the message stays on one line.
std::string quoted(std::string_view v) {
  std::string s(v.substr(0, 40));
  for (char& c : s)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  return "\"" + s + (v.size() > 40 ? "...\"" : "\"");
}

bool one_of(std::string_view k, std::initializer_list<std::string_view> list) {
  return std::find(list.begin(), list.end(), k) != list.end();
}

// A keyword NAME_n with n in 1..5.
bool numbered(std::string_view k, std::string_view stem) {
  // The size test comes first, so that indexing at stem.size() stays in range. PARTICIPANT has 11
  // letters, so PARTICIPANT_3 (13) matches, while PARTICIPANT_12 (14) and PARTICIPANT_6 do not.
  return k.size() == stem.size() + 2 && k.substr(0, stem.size()) == stem && k[stem.size()] == '_' &&
         k.back() >= '1' && k.back() <= '5';
}

bool metadata_keyword(std::string_view k) {
  return one_of(k, {"TIME_SYSTEM", "START_TIME", "STOP_TIME", "MODE", "PATH", "PATH_1", "PATH_2", "EPHEMERIS_NAME_1",
                    "TRANSMIT_BAND", "RECEIVE_BAND", "TURNAROUND_NUMERATOR", "TURNAROUND_DENOMINATOR", "TIMETAG_REF",
                    "INTEGRATION_INTERVAL", "INTEGRATION_REF", "FREQ_OFFSET", "RANGE_MODE", "RANGE_MODULUS",
                    "RANGE_UNITS", "ANGLE_TYPE", "REFERENCE_FRAME", "DATA_QUALITY", "CORRECTION_ANGLE_1",
                    "CORRECTION_ANGLE_2", "CORRECTION_DOPPLER", "CORRECTION_MAG", "CORRECTION_RANGE",
                    "CORRECTION_RCS", "CORRECTION_RECEIVE", "CORRECTION_TRANSMIT", "CORRECTION_ABERRATION_YEARLY",
                    "CORRECTION_ABERRATION_DIURNAL", "CORRECTIONS_APPLIED", "TRACK_ID", "INTERPOLATION",
                    "INTERPOLATION_DEGREE", "DOPPLER_COUNT_BIAS", "DOPPLER_COUNT_SCALE", "DOPPLER_COUNT_ROLLOVER"}) ||
         numbered(k, "PARTICIPANT") || numbered(k, "TRANSMIT_DELAY") || numbered(k, "RECEIVE_DELAY") ||
         numbered(k, "EPHEMERIS_NAME");
}

// RECEIVE_FREQ is taken both bare and numbered, whereas TRANSMIT_FREQ is taken only with a number.
bool data_keyword(std::string_view k) {
  return one_of(k, {"ANGLE_1", "ANGLE_2", "CARRIER_POWER", "CLOCK_BIAS", "CLOCK_DRIFT", "DOPPLER_COUNT",
                    "DOPPLER_INSTANTANEOUS", "DOPPLER_INTEGRATED", "DOR", "MAG", "PC_N0", "PR_N0", "PRESSURE",
                    "RANGE", "RCS", "RECEIVE_FREQ", "RHUMIDITY", "STEC", "TEMPERATURE", "TROPO_DRY", "TROPO_WET",
                    "VLBI_DELAY"}) ||
         numbered(k, "RECEIVE_FREQ") || numbered(k, "RECEIVE_PHASE_CT") || numbered(k, "TRANSMIT_FREQ") ||
         numbered(k, "TRANSMIT_FREQ_RATE") || numbered(k, "TRANSMIT_PHASE_CT");
}

bool read_real(std::string_view s, long double& v) {
  s = trim(s);
  if (s.empty() || s.size() > 64) return false;
  // std::from_chars takes a minus sign but no leading plus, so the plus is removed first.
  if (s.front() == '+') s.remove_prefix(1);
  const char* end = s.data() + s.size();
  const auto r = std::from_chars(s.data(), end, v);
  // The whole text must be used up, so "12.5x" is refused. The finite test is needed because
  // from_chars accepts "inf" and "nan". After a false return v may already have been changed.
  return r.ec == std::errc() && r.ptr == end && std::isfinite(v);
}

// Turns the error of Time::parse into one that carries the line and keyword. The catch needs no
// return because fail never returns. Some callers want only the check and drop the result.
Time read_moment(int line, const std::string& key, std::string_view text) {
  try {
    return Time::parse(trim(text));
  } catch (const error& e) {
    fail(line, key, "the moment " + quoted(text) + " is not a UTC moment (" + e.what() + ")");
  }
}

}  // namespace

[[noreturn]] void fail(int line, const std::string& key, const std::string& what) {
  throw error("parse_tdm: line " + std::to_string(line) + ": " + (key.empty() ? "" : key + ": ") + what);
}

// A state machine over the items: Header, then Meta, BetweenBlocks, Data and AfterData for each
// segment, with AfterData leading back to Meta. An event that does not fit the current state
// throws, and AfterData is the only state in which the message may end.
Tdm assemble(const std::vector<Item>& items, bool xml) {
  Tdm tdm;
  bool have_version = false, have_creation = false, have_originator = false;
  enum class Where { Header, Meta, BetweenBlocks, Data, AfterData } where = Where::Header;
  // Starts at 1 so that an empty item list still reports a real line.
  int last_line = 1;
  for (const Item& it : items) {
    last_line = it.line;
    const std::string& k = it.key;
    switch (it.event) {
      case Event::Header: {
        if (where != Where::Header) fail(it.line, k, "a header keyword after the first segment began");
        // In KVN even a COMMENT before the version is refused. XML items skip this test, and a
        // missing version is then caught when the first segment begins or at the end.
        if (!have_version && k != "CCSDS_TDM_VERS" && !xml)
          fail(it.line, k, "the message must begin with CCSDS_TDM_VERS");
        if (k == "CCSDS_TDM_VERS") {
          if (have_version) fail(it.line, k, "given twice");
          const std::string_view v = trim(it.value);
          if (!(v.size() >= 3 && (v[0] == '1' || v[0] == '2') && v[1] == '.'))
            fail(it.line, k, "the version " + quoted(v) + " is not 1.x or 2.x");
          tdm.version = std::string(v);
          have_version = true;
        } else if (k == "COMMENT") {
          tdm.comments.push_back(it.value);
        } else if (k == "CREATION_DATE") {
          if (have_creation) fail(it.line, k, "given twice");
          // Called only for its check; the message keeps the date as its trimmed text, not as a
          // Time.
          read_moment(it.line, k, it.value);
          tdm.creation_date = std::string(trim(it.value));
          have_creation = true;
        } else if (k == "ORIGINATOR") {
          if (have_originator) fail(it.line, k, "given twice");
          tdm.originator = std::string(trim(it.value));
          have_originator = true;
        } else if (k == "MESSAGE_ID") {
          tdm.message_id = std::string(trim(it.value));
        } else {
          fail(it.line, k, metadata_keyword(k) || data_keyword(k) ? "outside its block"
                                                                  : "is not a keyword of the header");
        }
        break;
      }
      case Event::MetaStart:
        // The header is complete once the first segment begins, so its required keywords are
        // checked here and not again for later segments.
        if (where == Where::Header) {
          if (!have_version) fail(it.line, "CCSDS_TDM_VERS", "missing");
          if (!have_creation) fail(it.line, "CREATION_DATE", "missing from the header");
          if (!have_originator) fail(it.line, "ORIGINATOR", "missing from the header");
        } else if (where != Where::AfterData) {
          fail(it.line, k, "a segment begins before the last one's data ended");
        }
        tdm.segments.emplace_back();
        where = Where::Meta;
        break;
      case Event::Meta: {
        if (where != Where::Meta) fail(it.line, k, "a metadata keyword outside META_START ... META_STOP");
        TdmSegment& s = tdm.segments.back();
        // Handled before the keyword tests because comments may repeat and may be empty, which
        // other metadata may not.
        if (k == "COMMENT") {
          s.comments.push_back(it.value);
          break;
        }
        if (!metadata_keyword(k))
          fail(it.line, k, data_keyword(k) ? "a data keyword in the metadata" : "is not a keyword of the metadata");
        // Finding duplicates through meta works only because the next check keeps empty values out
        // of the list.
        if (!s.meta(k).empty()) fail(it.line, k, "given twice in a segment");
        const std::string v(trim(it.value));
        if (v.empty()) fail(it.line, k, "has no value");
        // Moments are read as UTC, so a segment in another time system would have its epochs
        // misread.
        if (k == "TIME_SYSTEM" && v != "UTC") fail(it.line, k, "the time system " + quoted(v) + " is not UTC");
        if (k == "START_TIME" || k == "STOP_TIME") read_moment(it.line, k, v);
        s.metadata.emplace_back(k, v);
        break;
      }
      case Event::MetaStop: {
        if (where != Where::Meta) fail(it.line, "META_STOP", "without META_START");
        // Required keywords can be checked only when the block closes, since they may stand in any
        // order inside it.
        const TdmSegment& s = tdm.segments.back();
        if (s.meta("TIME_SYSTEM").empty()) fail(it.line, "TIME_SYSTEM", "missing from the metadata");
        if (s.meta("PARTICIPANT_1").empty()) fail(it.line, "PARTICIPANT_1", "missing from the metadata");
        where = Where::BetweenBlocks;
        break;
      }
      case Event::DataStart:
        if (where != Where::BetweenBlocks) fail(it.line, "DATA_START", "not after a segment's META_STOP");
        where = Where::Data;
        break;
      case Event::Record: {
        if (where != Where::Data) fail(it.line, k, "a data record outside DATA_START ... DATA_STOP");
        TdmSegment& s = tdm.segments.back();
        if (k == "COMMENT") {
          s.data_comments.push_back(it.value);
          break;
        }
        if (!data_keyword(k))
          fail(it.line, k, metadata_keyword(k) ? "a metadata keyword in the data" : "is not a keyword of the data");
        std::string_view moment, number;
        // An XML item brings the moment and the number apart. A KVN value is split at its first
        // space or tab: "2024-01-01T00:00:00   12.5" has its gap at 19, giving the moment before
        // it and "12.5" after trimming. A third word stays in number and makes read_real fail.
        if (xml) {
          moment = it.value;
          number = it.extra;
        } else {
          const std::string_view v = trim(it.value);
          const std::size_t gap = v.find_first_of(" \t");
          if (gap == std::string_view::npos) fail(it.line, k, "the record " + quoted(v) + " is not \"moment value\"");
          moment = v.substr(0, gap);
          number = trim(v.substr(gap));
        }
        long double x = 0.0L;
        if (!read_real(number, x)) fail(it.line, k, "the value " + quoted(number) + " is not a finite number");
        s.data.push_back(TdmRecord{k, read_moment(it.line, k, moment), x, it.line});
        break;
      }
      case Event::DataStop:
        if (where != Where::Data) fail(it.line, "DATA_STOP", "without DATA_START");
        where = Where::AfterData;
        break;
    }
  }
  // The items ran out. Any state but AfterData means an unfinished message, reported at the last
  // item's line under the keyword that should have come next.
  if (where == Where::Header) {
    if (!have_version) fail(last_line, "CCSDS_TDM_VERS", "missing");
    fail(last_line, "", "the message has no segment");
  }
  if (where == Where::Meta) fail(last_line, "META_STOP", "missing at the end of the message");
  if (where == Where::BetweenBlocks) fail(last_line, "DATA_START", "missing at the end of the message");
  if (where == Where::Data) fail(last_line, "DATA_STOP", "missing at the end of the message");
  return tdm;
}

// A line break inside a value would begin a new line in KVN and be read back as another statement,
// so it is refused rather than escaped. Keywords are checked for their characters only, not
// against the lists used in reading. The who argument names the calling writer in the error.
void check_for_writing(const Tdm& tdm, const char* who) {
  auto text_ok = [&](const std::string& s, const std::string& what) {
    for (const char c : s)
      if (c == '\n' || c == '\r') throw error(std::string(who) + ": " + what + " holds a line break");
    for (std::size_t i = 0; i < s.size();) {
      // A length of 0 marks an invalid sequence; it must be caught before the step, or the loop
      // would never advance.
      const std::size_t n = utf8_sequence_length(s, i);
      if (n == 0) throw error(std::string(who) + ": " + what + " is not UTF-8");
      i += n;
    }
  };
  if (tdm.segments.empty()) throw error(std::string(who) + ": the message has no segment");
  text_ok(tdm.version, "the version");
  text_ok(tdm.originator, "the originator");
  text_ok(tdm.creation_date, "the creation date");
  text_ok(tdm.message_id, "the message id");
  for (const std::string& c : tdm.comments) text_ok(c, "a comment");
  for (const TdmSegment& s : tdm.segments) {
    for (const auto& [k, v] : s.metadata) {
      if (!is_keyword(k)) throw error(std::string(who) + ": the metadata keyword " + quoted(k) + " is not a keyword");
      text_ok(v, k);
    }
    for (const std::string& c : s.comments) text_ok(c, "a comment");
    for (const std::string& c : s.data_comments) text_ok(c, "a comment");
    for (const TdmRecord& r : s.data) {
      if (!is_keyword(r.keyword))
        throw error(std::string(who) + ": the data keyword " + quoted(r.keyword) + " is not a keyword");
      if (!std::isfinite(r.value)) throw error(std::string(who) + ": a " + r.keyword + " value is not finite");
    }
  }
}

// Without a precision, std::to_chars gives the shortest text that reads back to the same value. It
// writes no terminating NUL, so r.ptr sets the length.
std::string number_text(long double v) {
  char buf[80];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

// The Z is dropped; the text still means UTC on reading, as assemble accepts no other TIME_SYSTEM.
std::string moment_text(const Time& t) {
  std::string s = t.iso_utc(6);
  if (!s.empty() && s.back() == 'Z') s.pop_back();
  return s;
}

}  // namespace tdm_internal

using namespace tdm_internal;

namespace {

// Sorts each line by the last block marker seen. A keyword after META_STOP but before DATA_START
// thus becomes a Header event, which assemble then refuses as coming after the first segment
// began.
Tdm read_kvn(std::string_view text) {
  std::vector<Item> items;
  bool in_data = false, in_meta = false;
  int line = 0;
  std::size_t at = 0;
  while (at <= text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    ++line;
    // Trimming also removes the '\r' of CRLF line ends.
    std::string_view l = trim(text.substr(at, end - at));
    at = end + 1;
    // Blank lines are skipped but already counted, so reported line numbers match the text.
    if (l.empty()) {
      if (end == text.size()) break;
      continue;
    }
    Item it;
    it.line = line;
    // Tested before the search for '=', since a comment may contain one. The eighth character must
    // be a space, so a word such as COMMENTS is treated as an ordinary keyword.
    if (l.substr(0, 7) == "COMMENT" && (l.size() == 7 || is_space(l[7]))) {
      it.key = "COMMENT";
      it.value = std::string(trim(l.substr(7)));
      it.event = in_data ? Event::Record : in_meta ? Event::Meta : Event::Header;
      items.push_back(it);
    } else if (l == "META_START" || l == "META_STOP" || l == "DATA_START" || l == "DATA_STOP") {
      it.key = std::string(l);
      it.event = l == "META_START" ? Event::MetaStart
                 : l == "META_STOP" ? Event::MetaStop
                 : l == "DATA_START" ? Event::DataStart
                                     : Event::DataStop;
      // Every marker sets both flags, so a STOP clears them and the two are never true together.
      in_meta = l == "META_START";
      in_data = l == "DATA_START";
      items.push_back(it);
    } else {
      // Only the first '=' separates; later ones belong to the value, so "PATH = a=b" gives "a=b".
      const std::size_t eq = l.find('=');
      if (eq == std::string_view::npos) fail(line, "", "the line " + quoted(l) + " is not KEYWORD = value");
      const std::string key(trim(l.substr(0, eq)));
      if (!is_keyword(key)) fail(line, "", "the keyword " + quoted(key) + " is not upper-case letters, digits and _");
      it.key = key;
      it.value = std::string(trim(l.substr(eq + 1)));
      it.event = in_data ? Event::Record : in_meta ? Event::Meta : Event::Header;
      items.push_back(it);
    }
    if (end == text.size()) break;
  }
  return assemble(items, false);
}

}  // namespace

Tdm parse_tdm(std::string_view text, TdmFormat format) {
  {
    // The whole text is checked before either reader sees it, counting lines along the way so that
    // a bad byte can be located.
    int line = 1;
    for (std::size_t i = 0; i < text.size();) {
      const std::size_t n = utf8_sequence_length(text, i);
      if (n == 0) fail(line, "", "the text is not UTF-8");
      if (text[i] == '\n') ++line;
      if (text[i] == '\0') fail(line, "", "the text holds a NUL byte");
      i += n;
    }
  }
  if (format == TdmFormat::Auto) {
    const std::string_view t = trim(text);
    format = !t.empty() && t.front() == '<' ? TdmFormat::Xml : TdmFormat::Kvn;
  }
  if (format == TdmFormat::Xml) return read_xml(text);
  // Reached only by a value cast to the enum from outside its names.
  if (format != TdmFormat::Kvn)
    throw error("parse_tdm: format = " + std::to_string(static_cast<int>(format)) + " is not a TdmFormat");
  return read_kvn(text);
}

Tdm read_tdm_file(const std::string& path, TdmFormat format) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw error("read_tdm_file: " + path + ": cannot open");
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) throw error("read_tdm_file: " + path + ": cannot read");
  // Only parsing is inside the try, because the errors thrown above already name the path.
  try {
    return parse_tdm(text.str(), format);
  } catch (const error& e) {
    throw error(path + ": " + e.what());
  }
}

std::string tdm_kvn(const Tdm& tdm) {
  check_for_writing(tdm, "tdm_kvn");
  std::string o;
  auto kv = [&](const std::string& k, const std::string& v) {
    o += k;
    // Pads the keyword to 22 columns: ORIGINATOR (10) gets 12 spaces. A keyword of 22 or more gets
    // one space, which also keeps the unsigned subtraction from wrapping.
    o.append(k.size() < 22 ? 22 - k.size() : 1, ' ');
    o += "= " + v + "\n";
  };
  // Must come before the comments, as assemble refuses a KVN message that begins with anything
  // else.
  kv("CCSDS_TDM_VERS", tdm.version);
  for (const std::string& c : tdm.comments) o += "COMMENT " + c + "\n";
  kv("CREATION_DATE", tdm.creation_date);
  kv("ORIGINATOR", tdm.originator);
  if (!tdm.message_id.empty()) kv("MESSAGE_ID", tdm.message_id);
  for (const TdmSegment& s : tdm.segments) {
    o += "\nMETA_START\n";
    for (const std::string& c : s.comments) o += "COMMENT " + c + "\n";
    for (const auto& [k, v] : s.metadata) kv(k, v);
    // The data block is written even when the segment has no records, because reading requires one
    // after each META_STOP.
    o += "META_STOP\n\nDATA_START\n";
    for (const std::string& c : s.data_comments) o += "COMMENT " + c + "\n";
    // The single space is the gap at which assemble splits the record again.
    for (const TdmRecord& r : s.data) kv(r.keyword, moment_text(r.epoch) + " " + number_text(r.value));
    o += "DATA_STOP\n";
  }
  return o;
}

}  // namespace satastro
