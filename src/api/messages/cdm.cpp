/*
 * Reads a conjunction message, written as KEYWORD = value lines or as XML, into a Cdm. Each syntax
 * has its own reader, but both give the same Fields: key, value, units, line and section (0 for
 * the header and relative metadata, 1 and 2 for the objects). interpret then checks and stores
 * them without knowing the syntax. The first breach of a rule throws with its line and keyword, so
 * a caller gets a whole Cdm or none.
 */
#include <satastro/cdm.h>

#include <charconv>
#include <cmath>
#include <fstream>
#include <set>
#include <sstream>

#include <satastro/error.h>
#include <satastro/unmathfn.h>

#include "internal/cdm_text.h"

namespace satastro {

namespace {

using namespace cdm_internal;

// XmlReader::element calls itself for each child, so this bounds the stack a text can use. The
// root is depth 0, so depths 0 to 15 pass.
constexpr int DEEPEST = 16;

// Makes one field of each line that is not blank. The section changes only at an OBJECT line, so
// all that follows one belongs to that object until the next.
Fields kvn_fields(std::string_view text) {
  Fields out;
  int line = 0, section = 0;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view raw = text.substr(at, end - at);
    // Steps over the '\n'; after a last line without one, at is past the size and the loop ends.
    at = end + 1;
    ++line;
    const std::string_view s = trim(raw);
    if (s.empty()) continue;
    Field f;
    f.line = line;
    // The word must end here: COMMENTARY = x goes on to be read as an ordinary keyword.
    if (s.substr(0, 7) == "COMMENT" && (s.size() == 7 || is_space(s[7]))) {
      f.key = "COMMENT";
      f.value = std::string(trim(s.substr(7)));
    } else {
      const std::size_t eq = s.find('=');
      if (eq == std::string_view::npos) {
        // With no blank in the line, find gives npos and min takes the whole line.
        const std::string_view word = s.substr(0, std::min(s.find(' '), s.size()));
        fail(line, is_keyword(word) ? std::string(word) : "", quoted(s) + " is not KEYWORD = value or COMMENT");
      }
      const std::string_view key = trim(s.substr(0, eq));
      if (!is_keyword(key)) fail(line, "", quoted(key) + " is not a keyword (capitals, digits and '_')");
      f.key = std::string(key);
      std::string_view value = trim(s.substr(eq + 1));
      // Units are a bracket at the very end: "7000.5 [km]" has '[' at 7 of 11 characters, so 11 -
      // 7 - 2 = 2 characters, "km", are the units and "7000.5" remains the value.
      if (!value.empty() && value.back() == ']') {
        const std::size_t open = value.rfind('[');
        if (open == std::string_view::npos) fail(line, f.key, quoted(value) + " has a ']' without its '['");
        f.units = std::string(trim(value.substr(open + 1, value.size() - open - 2)));
        value = trim(value.substr(0, open));
      }
      f.value = std::string(value);
    }
    if (f.value.size() > LONGEST_VALUE)
      fail(line, f.key, "the value has " + std::to_string(f.value.size()) + " characters, more than 1000");
    if (f.key == "OBJECT") {
      const std::string v = upper(f.value);
      const int wanted = v == "OBJECT1" ? 1 : v == "OBJECT2" ? 2 : 0;
      if (wanted == 0) fail(line, f.key, quoted(f.value) + " is not OBJECT1 or OBJECT2");
      // Only the next object in order is accepted: OBJECT1 from section 0, then OBJECT2 from
      // section 1.
      if (wanted != section + 1)
        fail(line, f.key, quoted(f.value) + (wanted <= section ? " is given twice" : " comes before OBJECT1"));
      // Set before f.section is, so the OBJECT line itself belongs to the section it opens.
      section = wanted;
    }
    f.section = section;
    // The line also goes to the sections not yet begun, so that a keyword missing from an object
    // that never appears can still be reported at a line. Once section 2 starts, section_end[1]
    // stays where it was.
    out.section_end[section] = line;
    for (int k = section + 1; k < 3; ++k) out.section_end[k] = line;
    out.list.push_back(std::move(f));
  }
  return out;
}

// ---- XML ----------------------------------------------------------------------------

// A small reader of the XML the messages use: elements, attributes, text,
// character and the five named references, comments, processing
// instructions and CDATA; no document type (and so no entities of its own).
class XmlReader {
 public:
  explicit XmlReader(std::string_view text) : s_(text) {}

  // Moves the fields out, so a reader serves for one call.
  Fields read() {
    skip_prolog();
    if (at_end() || s_[k_] != '<') fail_here("", "the text does not begin with an element");
    element(0, "");
    skip_misc();
    if (!at_end()) fail_here("", "text after the message's element (one message a text)");
    return std::move(out_);
  }

 private:
  // A view, not a copy: the text must outlive the reader.
  std::string_view s_;
  // Changed only through advance, which keeps line_ in step with it.
  std::size_t k_ = 0;
  int line_ = 1;
  // section_ is 0 until the first <segment> and then stays at the number of the last one opened.
  int segments_ = 0, section_ = 0;
  Fields out_;

  bool at_end() const { return k_ >= s_.size(); }
  [[noreturn]] void fail_here(const std::string& key, const std::string& what) const { fail(line_, key, what); }
  // Stops at the end of the text, so k_ never exceeds s_.size() and the substr in looking_at
  // cannot throw; there it gives an empty view, which matches no token.
  void advance(std::size_t n) {
    for (std::size_t j = 0; j < n && k_ < s_.size(); ++j, ++k_)
      if (s_[k_] == '\n') ++line_;
  }
  bool looking_at(std::string_view t) const { return s_.substr(k_, t.size()) == t; }
  void skip_space() {
    while (!at_end() && is_space(s_[k_])) advance(1);
  }
  void skip_until(std::string_view end, const char* what) {
    const std::size_t e = s_.find(end, k_);
    if (e == std::string_view::npos) fail_here("", std::string("an unterminated ") + what);
    advance(e + end.size() - k_);
  }
  // Also takes the <?xml ...?> declaration, which has the form of a processing instruction.
  void skip_misc() {
    for (;;) {
      skip_space();
      if (looking_at("<!--")) skip_until("-->", "comment");
      else if (looking_at("<?")) skip_until("?>", "processing instruction");
      else return;
    }
  }
  void skip_prolog() {
    if (looking_at("\xEF\xBB\xBF")) advance(3);
    skip_misc();
    if (looking_at("<!DOCTYPE")) fail_here("", "a document type declaration is not taken");
  }

  // Drops a namespace prefix, so <ns:cdm> reads as "cdm". Elements, end tags and attributes all
  // pass through here and are compared without their prefixes.
  std::string name() {
    const std::size_t start = k_;
    while (!at_end() && !is_space(s_[k_]) && s_[k_] != '>' && s_[k_] != '/' && s_[k_] != '=' && s_[k_] != '<')
      advance(1);
    if (k_ == start) fail_here("", "an element or attribute without a name");
    std::string n(s_.substr(start, k_ - start));
    const std::size_t colon = n.rfind(':');
    return colon == std::string::npos ? n : n.substr(colon + 1);
  }

  // Text with its references replaced, up to the next '<' (or the quote
  // that ends an attribute).
  void decode_to(std::string& out, char stop) {
    // Text stops at '<'. An attribute value stops at its quote, but at a '<' as well; element then
    // finds no quote at k_ and reports the attribute as not closed.
    while (!at_end() && s_[k_] != stop && !(stop != '<' && s_[k_] == '<')) {
      if (s_[k_] == '&') {
        const std::size_t semi = s_.find(';', k_);
        // The limit keeps a bare '&' from pairing with a ';' far behind it. The longest code
        // point, &#x10FFFF;, has its ';' at distance 9 and fits.
        if (semi == std::string_view::npos || semi - k_ > 12) fail_here("", "an unterminated character reference");
        const std::string_view ref = s_.substr(k_ + 1, semi - k_ - 1);
        if (ref == "amp") out += '&';
        else if (ref == "lt") out += '<';
        else if (ref == "gt") out += '>';
        else if (ref == "quot") out += '"';
        else if (ref == "apos") out += '\'';
        else if (!ref.empty() && ref[0] == '#') {
          unsigned long code = 0;
          const bool hex = ref.size() > 1 && (ref[1] == 'x' || ref[1] == 'X');
          const std::string_view digits = ref.substr(hex ? 2 : 1);
          // A number too large for code leaves it at 0, which the test for 0 below refuses.
          // Comparing r.ptr with the end refuses digits followed by anything else.
          const auto r = std::from_chars(digits.data(), digits.data() + digits.size(), code, hex ? 16 : 10);
          if (digits.empty() || r.ptr != digits.data() + digits.size() || code == 0 || code > 0x10FFFF)
            fail_here("", "the character reference &" + std::string(ref) + "; is not a character");
          // UTF-8 of the code point.
          if (code < 0x80) out += static_cast<char>(code);
          else if (code < 0x800) {
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
          } else if (code < 0x10000) {
            // For &#x20AC; the three bytes are E2 82 AC: the top 4 bits, then 6 and 6.
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
          } else {
            out += static_cast<char>(0xF0 | (code >> 18));
            out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
          }
        } else {
          fail_here("", "the reference &" + std::string(ref) + "; is not one of XML's");
        }
        advance(semi + 1 - k_);
      } else {
        out += s_[k_];
        advance(1);
      }
      // Tested after each character or reference, so an overlong text is refused before it has all
      // been gathered.
      if (out.size() > LONGEST_VALUE) fail_here("", "a text of more than 1000 characters");
    }
  }

  // One element at k_ ('<'), its children and its end tag; a leaf (no
  // child element) becomes a field.
  void element(int depth, const std::string& parent) {
    if (depth >= DEEPEST) fail_here("", "elements nested deeper than 16");
    // The line of the start tag, kept because line_ moves on; the field and the errors about the
    // element as a whole are reported there.
    const int line = line_;
    advance(1);
    const std::string tag = name();
    std::string units, version;
    for (;;) {
      skip_space();
      if (at_end()) fail_here(tag, "the element's tag is not closed");
      if (s_[k_] == '>' || s_[k_] == '/') break;
      const std::string attr = name();
      skip_space();
      if (at_end() || s_[k_] != '=') fail_here(tag, "the attribute " + attr + " has no value");
      advance(1);
      skip_space();
      if (at_end() || (s_[k_] != '"' && s_[k_] != '\'')) fail_here(tag, "the attribute " + attr + " is not quoted");
      const char q = s_[k_];
      advance(1);
      std::string value;
      decode_to(value, q);
      if (at_end() || s_[k_] != q) fail_here(tag, "the attribute " + attr + " is not closed");
      advance(1);
      // Other attributes are held to the same syntax but their values are dropped.
      if (attr == "units") units = value;
      if (attr == "version") version = value;
    }
    if (depth == 0) {
      if (tag != "cdm") fail(line, "", "the message's element is <" + tag + ">, not <cdm>");
      // The version is an attribute in XML and a keyword in the other syntax. Pushed before any
      // child is read, it comes first in the list, as interpret demands.
      if (!version.empty()) out_.list.push_back({0, "CCSDS_CDM_VERS", version, "", line});
    }
    if (tag == "segment") {
      if (parent != "body") fail(line, "", "a <segment> outside <body>");
      // Keeps section_ within 0 to 2, the range that indexes section_end here and the arrays of
      // interpret.
      if (++segments_ > 2) fail(line, "", "a third <segment>: a message has two objects");
      section_ = segments_;
    }
    bool empty = false;
    if (s_[k_] == '/') {
      advance(1);
      if (at_end() || s_[k_] != '>') fail_here(tag, "'/' not followed by '>'");
      // <X/> has no content or end tag: the loop below is skipped and, under the root, X becomes a
      // field with an empty value.
      empty = true;
    }
    advance(1);
    std::string text;
    bool children = false;
    // The order of the tests matters: comments, instructions, CDATA and end tags all begin with
    // '<', so they must be ruled out before a '<' is taken as a child.
    while (!empty) {
      if (at_end()) fail(line, tag, "the element <" + tag + "> is not closed");
      if (looking_at("<!--")) skip_until("-->", "comment");
      else if (looking_at("<?")) skip_until("?>", "processing instruction");
      else if (looking_at("<![CDATA[")) {
        advance(9);
        const std::size_t e = s_.find("]]>", k_);
        if (e == std::string_view::npos) fail_here(tag, "an unterminated CDATA section");
        // CDATA is copied as it stands: an "&amp;" within it stays five characters, where
        // decode_to would give '&'.
        text += s_.substr(k_, e - k_);
        advance(e + 3 - k_);
        if (text.size() > LONGEST_VALUE) fail_here(tag, "a text of more than 1000 characters");
      } else if (looking_at("</")) {
        advance(2);
        const std::string closing = name();
        skip_space();
        if (at_end() || s_[k_] != '>') fail_here(closing, "the end tag is not closed");
        advance(1);
        if (closing != tag) fail_here(closing, "the end tag </" + closing + "> closes <" + tag + ">");
        break;
      } else if (s_[k_] == '<') {
        children = true;
        element(depth + 1, tag);
      } else {
        decode_to(text, '<');
      }
    }
    const std::string_view value = trim(text);
    // Blanks between children are trimmed away first, so indentation is not taken for text. An
    // element with children yields no field itself; only its leaves do.
    if (children) {
      if (!value.empty()) fail(line, tag, "the element holds both text and elements");
    } else if (depth > 0) {
      out_.list.push_back({section_, tag, std::string(value), units, line});
    }
    // As in kvn_fields, the later sections get the line too, so a <segment> that never comes still
    // has one for the report. Each element rewrites it as it ends, children before their parent.
    out_.section_end[section_] = line_;
    for (int j = section_ + 1; j < 3; ++j) out_.section_end[j] = line_;
  }
};

// ---- numbers, moments and units -------------------------------------------------

long double number(const Field& f) {
  long double v = 0.0L;
  if (!read_real(f.value, v)) fail(f.line, f.key, quoted(f.value) + " is not a number");
  return v;
}

// The empty error serves only to reach the handler, which replaces it, or the message of
// Time::parse, by one with the line and keyword.
Time moment(const Field& f) {
  const std::string text = calendar_text(f.value);
  try {
    if (text.empty()) throw error("");
    return Time::parse(text);
  } catch (const error&) {
    fail(f.line, f.key, quoted(f.value) + " is not a UTC moment YYYY-MM-DDThh:mm:ss[.f] or YYYY-DDDThh:mm:ss[.f]");
  }
}

// Units left out are accepted and the number is taken in the keyword's own. Units given are only
// compared; nothing is converted.
void check_units(const Field& f, const std::string& wanted) {
  if (!f.units.empty() && !same_units(f.units, wanted))
    fail(f.line, f.key, "the units [" + f.units + "] are not the keyword's [" + wanted + "]");
}

// ---- the message from its fields -----------------------------------------------

struct Section {
  std::set<std::string> seen;
  // Applies to keywords the reader does not know as well. Each section has its own set, so X may
  // stand once in each object.
  void once(const Field& f) {
    if (f.key != "COMMENT" && !seen.insert(f.key).second) fail(f.line, f.key, "is given twice in its section");
  }
};

// Works in two passes: the loop checks and stores each field on its own and records what was
// given; the part after it uses those records to find what is missing, which cannot be known
// before the last field.
Cdm interpret(const Fields& fields) {
  Cdm cdm;
  cdm.comments.clear();
  Section sections[3];
  bool have_version = false;
  std::array<std::set<std::string>, 3> present;
  std::array<std::array<bool, 45>, 2> terms{};  // which lower-triangle terms each object has
  // 0 means the row was not given, as lines count from 1.
  std::array<std::array<int, 9>, 2> row_line{};  // the line of a row's first term
  // Sections[0].once has refused duplicates before these are counted, so 3 means R, T and N once
  // each.
  int relative_position = 0, relative_velocity = 0;
  Vec3 rel_pos{}, rel_vel{};
  for (const Field& f : fields.list) {
    sections[f.section].once(f);
    present[f.section].insert(f.key);
    if (f.section == 0) {
      // Only comments may come before the version. A text that starts with an object passes by
      // this test, and the missing keyword is then found by require.
      if (!have_version && f.key != "COMMENT" && f.key != "CCSDS_CDM_VERS")
        fail(f.line, f.key, "comes before CCSDS_CDM_VERS, the message's first keyword");
      if (f.key == "CCSDS_CDM_VERS") {
        if (f.value.substr(0, 2) != "1.") fail(f.line, f.key, quoted(f.value) + " is not a version 1.x");
        cdm.version = f.value;
        have_version = true;
      } else if (f.key == "COMMENT") {
        long double hbr = 0.0L;
        // A comment that gives a radius stays among the comments too; if several do, the last one
        // counts.
        if (hbr_comment(f, hbr)) cdm.hbr_m = hbr;
        cdm.comments.push_back(f.value);
      } else if (f.key == "CREATION_DATE") {
        (void)moment(f);
        cdm.creation_date = f.value;
      } else if (f.key == "ORIGINATOR") {
        cdm.originator = f.value;
      } else if (f.key == "MESSAGE_FOR") {
        cdm.message_for = f.value;
      } else if (f.key == "MESSAGE_ID") {
        cdm.message_id = f.value;
      } else if (f.key == "TCA") {
        (void)moment(f);
        // Stored as the message wrote it; moment was called only to refuse a text that is no UTC
        // moment, and tca_time parses it again.
        cdm.tca = f.value;
      } else if (f.key == "MISS_DISTANCE") {
        check_units(f, "m");
        cdm.miss_distance_m = number(f);
        if (cdm.miss_distance_m < 0.0L) fail(f.line, f.key, quoted(f.value) + " is negative");
      } else if (f.key == "RELATIVE_SPEED") {
        check_units(f, "m/s");
        cdm.relative_speed_mps = number(f);
      } else if (f.key.rfind("RELATIVE_POSITION_", 0) == 0 || f.key.rfind("RELATIVE_VELOCITY_", 0) == 0) {
        // "RELATIVE_" has 9 characters, so key[9] is the P or V; both prefixes have 18, so the
        // axis starts there. Another ending than R, T or N is kept in other.
        const bool pos = f.key[9] == 'P';
        const std::string axis = f.key.substr(18);
        const int k = axis == "R" ? 0 : axis == "T" ? 1 : axis == "N" ? 2 : -1;
        if (k < 0) {
          cdm.other.push_back({f.key, f.value, f.units});
          continue;
        }
        check_units(f, pos ? "m" : "m/s");
        (pos ? rel_pos : rel_vel)[k] = number(f);
        ++(pos ? relative_position : relative_velocity);
      } else if (f.key == "OBJECT") {
        // Reached from XML only: in the other syntax an OBJECT line always opens section 1 or 2.
        fail(f.line, f.key, "outside a <segment>");
      } else if (f.key == "COLLISION_PROBABILITY" || f.key == "COLLISION_PROBABILITY_METHOD") {
        // Not taken: a message's own probability is of its originator's
        // method and inputs.
      } else {
        // A keyword not known here is kept with its units, not refused.
        cdm.other.push_back({f.key, f.value, f.units});
      }
      continue;
    }
    const int n = f.section - 1;
    CdmObject& o = cdm.objects[n];
    int row = 0, col = 0;
    if (f.key == "COMMENT") {
      o.comments.push_back(f.value);
    } else if (f.key == "OBJECT") {
      o.object = upper(f.value);
      // Matters for XML, where the section comes from counting segments; kvn_fields has already
      // enforced the order.
      if (o.object != (n == 0 ? "OBJECT1" : "OBJECT2"))
        fail(f.line, f.key, quoted(f.value) + " is not " + (n == 0 ? "OBJECT1" : "OBJECT2") + ", the object of its segment");
    } else if (f.key == "OBJECT_DESIGNATOR") {
      o.designator = f.value;
    } else if (f.key == "CATALOG_NAME") {
      o.catalog_name = f.value;
    } else if (f.key == "OBJECT_NAME") {
      o.name = f.value;
    } else if (f.key == "INTERNATIONAL_DESIGNATOR") {
      o.international_designator = f.value;
    } else if (f.key == "EPHEMERIS_NAME") {
      o.ephemeris_name = f.value;
    } else if (f.key == "COVARIANCE_METHOD") {
      o.covariance_method = f.value;
    } else if (f.key == "MANEUVERABLE") {
      o.maneuverable = f.value;
    } else if (f.key == "REF_FRAME") {
      if (upper(f.value) != "EME2000")
        fail(f.line, f.key, quoted(f.value) + " is not EME2000 (the frame of the states this reader takes)");
      o.ref_frame = "EME2000";
    } else if (f.key == "X" || f.key == "Y" || f.key == "Z") {
      check_units(f, "km");
      // 'X', 'Y' and 'Z' are consecutive characters, so the difference is the index 0, 1 or 2.
      o.position_km[f.key[0] - 'X'] = number(f);
    } else if (f.key == "X_DOT" || f.key == "Y_DOT" || f.key == "Z_DOT") {
      check_units(f, "km/s");
      o.velocity_kms[f.key[0] - 'X'] = number(f);
    } else if (covariance_term(f.key, row, col)) {
      check_units(f, term_units(row, col));
      const long double v = number(f);
      if (row == col && v < 0.0L) fail(f.line, f.key, quoted(f.value) + " is a negative variance");
      // The message gives one term for each pair; writing it to both places keeps the matrix
      // symmetric, so row 1, column 0 also fills row 0, column 1.
      o.covariance[row][col] = o.covariance[col][row] = v;
      // Row by row index of the lower triangle: row 6, column 2 is 6 * 7 / 2 + 2 = 23, and the
      // last, row 8, column 8, is 44.
      terms[n][row * (row + 1) / 2 + col] = true;
      if (row_line[n][row] == 0) row_line[n][row] = f.line;
    } else {
      o.other.push_back({f.key, f.value, f.units});
    }
  }
  // What every message must hold.
  const auto require = [&](int section, const char* key) {
    // A missing keyword has no line of its own, so the last line of its section is reported.
    if (!present[section].count(key))
      fail(fields.section_end[section], key,
           std::string("is missing from ") + (section == 0 ? "the header and relative metadata" :
                                              section == 1 ? "OBJECT1's section" : "OBJECT2's section"));
  };
  for (const char* key : {"CCSDS_CDM_VERS", "CREATION_DATE", "ORIGINATOR", "MESSAGE_ID", "TCA", "MISS_DISTANCE"})
    require(0, key);
  // None of the three or all of them is accepted. With one or two, these calls find an absent one
  // and throw; the commas keep all three under the if.
  if (relative_position != 0 && relative_position != 3) require(0, "RELATIVE_POSITION_N"), require(0, "RELATIVE_POSITION_T"), require(0, "RELATIVE_POSITION_R");
  if (relative_velocity != 0 && relative_velocity != 3) require(0, "RELATIVE_VELOCITY_N"), require(0, "RELATIVE_VELOCITY_T"), require(0, "RELATIVE_VELOCITY_R");
  if (relative_position == 3) cdm.relative_position_rtn_m = rel_pos;
  if (relative_velocity == 3) cdm.relative_velocity_rtn_mps = rel_vel;
  for (int s = 1; s <= 2; ++s) {
    for (const char* key : {"OBJECT", "OBJECT_DESIGNATOR", "REF_FRAME", "X", "Y", "Z", "X_DOT", "Y_DOT", "Z_DOT"})
      require(s, key);
    // The 6 by 6 lower triangle, 1 + 2 + ... + 6 = 21 terms, is required of both objects.
    for (int row = 0; row < 6; ++row)
      for (int col = 0; col <= row; ++col) require(s, term_name(row, col).c_str());
    // The rows past the sixth: each given whole, in order.
    CdmObject& o = cdm.objects[s - 1];
    // Counts the rows given without a gap: with rows 6 and 7 present and 8 absent it ends at 8.
    o.covariance_rows = 6;
    for (int row = 6; row < 9; ++row) {
      if (row_line[s - 1][row] == 0) continue;
      // Rows must follow on: if row 7 comes without row 6, covariance_rows is still 6 and the
      // message is refused. The order of the lines in the text does not matter, only which rows
      // exist.
      if (o.covariance_rows != row)
        fail(row_line[s - 1][row], term_name(row, 0),
             std::string("the row C") + AXES[row] + "_ is given without the row C" + AXES[row - 1] + "_");
      for (int col = 0; col <= row; ++col)
        if (!terms[s - 1][row * (row + 1) / 2 + col])
          fail(row_line[s - 1][row], term_name(row, col),
               std::string("is missing from the row C") + AXES[row] + "_ (a row is given whole)");
      o.covariance_rows = row + 1;
    }
  }
  return cdm;
}

}  // namespace

// Parses the text on each call, so it follows a change of tca. The text is checked again because a
// Cdm need not come from parse_cdm.
Time Cdm::tca_time() const {
  const std::string text = calendar_text(tca);
  if (text.empty()) throw error("Cdm::tca_time: TCA = " + quoted(tca) + " is not a UTC moment");
  return Time::parse(text);
}

Cdm parse_cdm(std::string_view text, CdmFormat format) {
  if (format == CdmFormat::Auto) {
    // Looks past a byte order mark and blanks for the first character: '<' means XML. This view
    // serves the choice alone; the reader gets the text from its start, so lines are counted from
    // there.
    const std::string_view t = trim(text.substr(text.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0));
    format = !t.empty() && t[0] == '<' ? CdmFormat::Xml : CdmFormat::Kvn;
  }
  Fields fields = format == CdmFormat::Xml ? XmlReader(text).read() : kvn_fields(text);
  // Happens for a blank text, or for a root element with neither version nor leaves.
  if (fields.list.empty()) throw error("parse_cdm: no CDM in the text");
  return interpret(fields);
}

Cdm read_cdm_file(const std::string& path, CdmFormat format) {
  // Binary, so the bytes reach the parser without translation of line ends.
  std::ifstream in(path, std::ios::binary);
  if (!in) throw error("read_cdm_file: " + path + ": cannot open");
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) throw error("read_cdm_file: " + path + ": cannot read");
  // parse_cdm knows no file name, so its errors are thrown again with the path in front;
  // exceptions of other types pass unchanged.
  try {
    return parse_cdm(text.str(), format);
  } catch (const error& e) {
    throw error(path + ": " + e.what());
  }
}

}  // namespace satastro
