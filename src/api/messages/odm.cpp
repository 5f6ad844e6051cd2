// The shared parts of the orbit data messages: the XML and KVN readers into
// a tree of elements, numbers, epochs and covariance blocks, and the moments
// of the time systems.
#include <satastro/odm.h>

#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>

#include <satastro/error.h>

#include "internal/odm_text.h"

namespace satastro {

namespace odm_internal {

namespace {

// Counts the levels with the message's own element as the first, since read starts element at
// depth 0. The element function calls itself for each level, so this also bounds the stack a
// nested text can use.
constexpr int DEEPEST = 16;


// A small reader of the XML the messages use: elements, attributes, text,
// character and the five named references, comments, processing
// instructions and CDATA; no document type.
class Xml {
 public:
  // Keeps a reference to the Reader and a view of the text, so both must outlive the parser. The
  // Node tree it returns owns its strings and may outlive the text.
  Xml(const Reader& r, std::string_view text) : r_(r), s_(text) {}

  // Takes exactly one element between optional comments, processing instructions and blanks. The
  // XML declaration is passed over as a processing instruction, so an encoding named there has no
  // effect.
  Node read(const char* root) {
    if (s_.substr(0, 3) == "\xEF\xBB\xBF") advance(3);
    skip_misc();
    if (looking_at("<!DOCTYPE")) fail_here("", "a document type declaration is not taken");
    if (at_end() || s_[k_] != '<') fail_here("", "the text does not begin with an element");
    Node n = element(0);
    if (n.tag != root) r_.fail(n.line, "", "the message's element is <" + n.tag + ">, not <" + root + ">");
    skip_misc();
    if (!at_end()) fail_here("", "text after the message's element (one message a text)");
    return n;
  }

 private:
  const Reader& r_;
  std::string_view s_;
  // The offset of the next unread byte. It changes only in advance, which keeps line_ in step with
  // it; moving it directly would make the lines in later faults wrong.
  std::size_t k_ = 0;
  int line_ = 1;

  bool at_end() const { return k_ >= s_.size(); }
  [[noreturn]] void fail_here(const std::string& key, const std::string& what) const { r_.fail(line_, key, what); }
  // Steps byte by byte because newlines must be counted even inside skipped comments and CDATA. It
  // stops at the end of the text, so k_ never passes s_.size().
  void advance(std::size_t n) {
    for (std::size_t j = 0; j < n && k_ < s_.size(); ++j, ++k_)
      if (s_[k_] == '\n') ++line_;
  }
  // At the end of the text the substring is empty and matches no marker. It relies on k_ <=
  // s_.size(), as substr throws beyond that.
  bool looking_at(std::string_view t) const { return s_.substr(k_, t.size()) == t; }
  void skip_space() {
    while (!at_end() && is_space(s_[k_])) advance(1);
  }
  void skip_until(std::string_view end, const char* what) {
    const std::size_t e = s_.find(end, k_);
    if (e == std::string_view::npos) fail_here("", std::string("an unterminated ") + what);
    advance(e + end.size() - k_);
  }
  void skip_misc() {
    for (;;) {
      skip_space();
      if (looking_at("<!--")) skip_until("-->", "comment");
      else if (looking_at("<?")) skip_until("?>", "processing instruction");
      else return;
    }
  }
  // Drops a namespace prefix, so ndm:oem gives "oem". Start tags, end tags and attributes all pass
  // through here, so prefixes play no part when tags are compared.
  std::string name() {
    const std::size_t start = k_;
    while (!at_end() && !is_space(s_[k_]) && s_[k_] != '>' && s_[k_] != '/' && s_[k_] != '=' && s_[k_] != '<')
      advance(1);
    if (k_ == start) fail_here("", "an element or attribute without a name");
    std::string n(s_.substr(start, k_ - start));
    const std::size_t colon = n.rfind(':');
    return colon == std::string::npos ? n : n.substr(colon + 1);
  }
  // Splits the code into groups of six bits behind a lead byte that tells the length: 0x20AC
  // becomes E2 82 AC. Four bytes are enough because decode_to refuses codes above 0x10FFFF.
  static void put_utf8(std::string& out, unsigned long code) {
    if (code < 0x80) {
      out += static_cast<char>(code);
    } else if (code < 0x800) {
      out += static_cast<char>(0xC0 | (code >> 6));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      out += static_cast<char>(0xE0 | (code >> 12));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (code >> 18));
      out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    }
  }
  // Text with its references replaced, up to the next '<' (or the quote
  // that ends an attribute).
  void decode_to(std::string& out, char stop) {
    // Within an attribute a '<' also ends the loop. The caller then finds no closing quote at that
    // place and reports the attribute as not closed.
    while (!at_end() && s_[k_] != stop && !(stop != '<' && s_[k_] == '<')) {
      if (s_[k_] == '&') {
        const std::size_t semi = s_.find(';', k_);
        // The distance is bounded so that a bare '&' is reported where it stands, instead of being
        // paired with a ';' much further on.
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
          // A number too large for the type leaves code at 0, so the test for 0 below refuses it
          // as well. Comparing r.ptr with the end refuses trailing characters, as in &#12x;.
          const auto r = std::from_chars(digits.data(), digits.data() + digits.size(), code, hex ? 16 : 10);
          if (digits.empty() || r.ptr != digits.data() + digits.size() || code == 0 || code > 0x10FFFF)
            fail_here("", "the character reference &" + std::string(ref) + "; is not a character");
          put_utf8(out, code);
        } else {
          fail_here("", "the reference &" + std::string(ref) + "; is not one of XML's");
        }
        advance(semi + 1 - k_);
      } else {
        out += s_[k_];
        advance(1);
      }
      if (out.size() > LONGEST_VALUE) fail_here("", "a text of more than 1000 characters");
    }
  }

  // Expects k_ at the '<' of a start tag and leaves it just past the element's end. Reads the tag
  // and attributes first, then text and child elements until the matching end tag.
  Node element(int depth) {
    if (depth >= DEEPEST) fail_here("", "elements nested deeper than 16");
    Node n;
    n.line = line_;
    advance(1);
    n.tag = name();
    // The tag before a parameter attribute lengthens it. The end tag is still </USER_DEFINED> when
    // n.tag has become USER_DEFINED_X, so the closing check must use this copy.
    const std::string base = n.tag;
    for (;;) {
      skip_space();
      if (at_end()) fail_here(n.tag, "the element's tag is not closed");
      if (s_[k_] == '>' || s_[k_] == '/') break;
      const std::string attr = name();
      skip_space();
      if (at_end() || s_[k_] != '=') fail_here(n.tag, "the attribute " + attr + " has no value");
      advance(1);
      skip_space();
      if (at_end() || (s_[k_] != '"' && s_[k_] != '\'')) fail_here(n.tag, "the attribute " + attr + " is not quoted");
      const char q = s_[k_];
      advance(1);
      std::string value;
      decode_to(value, q);
      if (at_end() || s_[k_] != q) fail_here(n.tag, "the attribute " + attr + " is not closed");
      advance(1);
      // Other attributes, such as namespace declarations, are parsed for their form and then
      // dropped.
      if (attr == "units") n.units = value;
      else if (attr == "version") n.version = value;
      else if (attr == "parameter") n.tag += "_" + value;  // USER_DEFINED parameter="X": USER_DEFINED_X
    }
    bool empty = false;
    if (s_[k_] == '/') {
      advance(1);
      if (at_end() || s_[k_] != '>') fail_here(n.tag, "'/' not followed by '>'");
      empty = true;
    }
    advance(1);
    std::string text;
    while (!empty) {
      // Reported at the line where the element began, because the current line is by now the end
      // of the text and would not help to find it.
      if (at_end()) r_.fail(n.line, n.tag, "the element <" + n.tag + "> is not closed");
      if (looking_at("<!--")) {
        skip_until("-->", "comment");
      } else if (looking_at("<?")) {
        skip_until("?>", "processing instruction");
      } else if (looking_at("<![CDATA[")) {
        advance(9);
        const std::size_t e = s_.find("]]>", k_);
        if (e == std::string_view::npos) fail_here(n.tag, "an unterminated CDATA section");
        // CDATA is appended as it stands, without decoding references. Text on both sides of a
        // comment or CDATA section joins into one value.
        text += s_.substr(k_, e - k_);
        advance(e + 3 - k_);
        if (text.size() > LONGEST_VALUE) fail_here(n.tag, "a text of more than 1000 characters");
      } else if (looking_at("</")) {
        advance(2);
        const std::string closing = name();
        skip_space();
        if (at_end() || s_[k_] != '>') fail_here(closing, "the end tag is not closed");
        advance(1);
        if (closing != base) fail_here(closing, "the end tag </" + closing + "> closes <" + base + ">");
        break;
      } else if (s_[k_] == '<') {
        // An element with no child stays a leaf even when it is empty, so <A/> is a leaf with the
        // value "".
        n.leaf = false;
        n.children.push_back(element(depth + 1));
      } else {
        decode_to(text, '<');
      }
    }
    // Trimming comes before the check for mixed content, so that line breaks and indentation
    // between child elements do not count as text.
    const std::string_view value = trim(text);
    if (!n.leaf && !value.empty()) r_.fail(n.line, n.tag, "the element holds both text and elements");
    n.value = std::string(value);
    n.end_line = line_;
    return n;
  }
};

}  // namespace

void Reader::fail(int line, const std::string& key, const std::string& what) const {
  throw error(std::string(who) + ": line " + std::to_string(line) + ": " + (key.empty() ? "" : key + ": ") + what);
}

Node Reader::xml(std::string_view text, const char* root) const { return Xml(*this, text).read(root); }

long double Reader::number(const Node& leaf, const char* units) const {
  if (!leaf.leaf) fail(leaf.line, leaf.tag, "a block where a number is wanted");
  // Units are optional on a leaf: when left out, the number is taken to be in the units wanted.
  // When given they are checked, not converted.
  if (!leaf.units.empty() && !same_units(leaf.units, units))
    fail(leaf.line, leaf.tag, "the units " + quoted(leaf.units) + " are not " + (*units ? units : "none"));
  long double v = 0.0L;
  if (!cdm_internal::read_real(leaf.value, v)) fail(leaf.line, leaf.tag, quoted(leaf.value) + " is not a number");
  return v;
}

// The whole value must be consumed, so "7.0" and "+7" are refused, as are 0, negative numbers and
// anything too large for an int.
int Reader::whole(const Node& leaf) const {
  int v = 0;
  const std::string& s = leaf.value;
  const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  if (s.empty() || r.ptr != s.data() + s.size() || r.ec != std::errc() || v < 1)
    fail(leaf.line, leaf.tag, quoted(s) + " is not a whole number >= 1");
  return v;
}

// Returns the text as the message gave it, not the calendar form used for the check, so the caller
// keeps the original spelling.
std::string Reader::epoch(const Node& leaf) const {
  const std::string text = calendar_text(leaf.value);
  try {
    // An empty calendar text means the form was not recognised. Throwing here leads to the same
    // handler as a failed parse, so both give one message with line and keyword.
    if (text.empty()) throw error("");
    (void)Time::parse(text);
  } catch (const error&) {
    fail(leaf.line, leaf.tag, quoted(leaf.value) + " is not a moment YYYY-MM-DDThh:mm:ss[.f] or YYYY-DDDThh:mm:ss[.f]");
  }
  return leaf.value;
}

Time Reader::moment(const Node& leaf) const {
  // Called for its check alone, so that a bad epoch is reported with its line before the parse
  // below.
  epoch(leaf);
  return Time::parse(calendar_text(leaf.value));
}

std::string file_text(const char* who, const std::string& path) {
  // Binary mode keeps the bytes as they are in the file. An empty file is not an error here and
  // gives an empty text.
  std::ifstream in(path, std::ios::binary);
  if (!in) throw error(std::string(who) + ": cannot read " + quoted(path));
  std::ostringstream s;
  s << in.rdbuf();
  if (in.bad()) throw error(std::string(who) + ": cannot read " + quoted(path));
  return s.str();
}

// Compares each leaf with all children before it, so the time grows with the square of their
// number. COMMENT and blocks may repeat.
void Reader::unique(const Node& block) const {
  for (std::size_t i = 0; i < block.children.size(); ++i) {
    const Node& c = block.children[i];
    if (c.tag == "COMMENT" || !c.leaf) continue;
    for (std::size_t j = 0; j < i; ++j)
      if (block.children[j].tag == c.tag) fail(c.line, c.tag, "given twice (first on line " + std::to_string(block.children[j].line) + ")");
  }
}

// The fault points at the block's end, since a missing keyword has no line of its own. The
// reference returned points into block and is valid only while its children stay unchanged.
const Node& Reader::need(const Node& block, const char* tag) const {
  const Node* n = block.find(tag);
  if (n == nullptr)
    fail(block.end_line, tag, std::string("missing (a required keyword of ") +
                                  (block.tag.empty() ? "the message" : block.tag) + ")");
  return *n;
}

// Built once, at the first call. The term of row i, column j (j <= i) stands at i(i+1)/2 + j: row
// 3, column 0 is number 6, CX_DOT_X.
const std::array<std::string, 21>& covariance_terms() {
  static const std::array<std::string, 21> terms = [] {
    const char* axes[6] = {"X", "Y", "Z", "X_DOT", "Y_DOT", "Z_DOT"};
    std::array<std::string, 21> t;
    int k = 0;
    for (int i = 0; i < 6; ++i)
      for (int j = 0; j <= i; ++j) t[k++] = std::string("C") + axes[i] + "_" + axes[j];
    return t;
  }();
  return terms;
}

const char* covariance_units(int i, int j) {
  // Counts how many of the two axes are rates, as indices 3 to 5 are the _DOT axes. Row 4, column
  // 1 gives 1, so km**2/s.
  const int v = (i >= 3) + (j >= 3);
  return v == 0 ? "km**2" : (v == 1 ? "km**2/s" : "km**2/s**2");
}

// k runs through the terms in the order covariance_terms built them, so the two pairs of loops
// must keep the same order. All 21 terms are required.
std::array<long double, 36> Reader::covariance(const Node& block) const {
  std::array<long double, 36> m{};
  const auto& terms = covariance_terms();
  int k = 0;
  for (int i = 0; i < 6; ++i)
    for (int j = 0; j <= i; ++j, ++k) {
      const long double v = number(need(block, terms[k].c_str()), covariance_units(i, j));
      // Only the diagonal is tested, since covariances off it may well be negative; a variance of
      // 0 passes. The find cannot give nullptr, because need has already found the term.
      if (i == j && v < 0.0L) fail(block.find(terms[k])->line, terms[k], "a variance below 0");
      // Fills both halves of the matrix: CY_X, row 1 and column 0, goes to m[6] and m[1].
      m[i * 6 + j] = m[j * 6 + i] = v;
    }
  return m;
}

// Does not throw for a malformed line but stores the fault in its place, so the caller meets
// faults in the order of the text. Blank lines give no entry but are counted, which keeps the
// numbers true.
std::vector<KvnLine> kvn_lines(std::string_view text) {
  std::vector<KvnLine> out;
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  std::size_t start = 0;
  int number = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view l = text.substr(start, end - start);
    start = end + 1;
    ++number;
    if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
    l = trim(l);
    if (l.empty()) continue;
    if (l.size() > LONGEST_VALUE + 100) {
      out.push_back({"", "", "", number, "a line of more than 1100 characters"});
      continue;
    }
    // Tested before the search for '=', so a comment such as "COMMENT a = b" stays whole. The
    // character after the word is checked so that a longer keyword beginning with COMMENT is not
    // taken for one.
    if (l.substr(0, 7) == "COMMENT" && (l.size() == 7 || is_space(l[7]))) {
      out.push_back({"COMMENT", std::string(trim(l.substr(7))), "", number, ""});
      continue;
    }
    // The first '=' divides the line; later ones belong to the value.
    const std::size_t eq = l.find('=');
    if (eq == std::string_view::npos) {
      // A structural keyword alone on its line, or a data line.
      if (is_keyword(l) && !is_digit(l[0])) out.push_back({std::string(l), "", "", number, ""});
      else out.push_back({"", std::string(l), "", number, ""});
      continue;
    }
    const std::string key(trim(l.substr(0, eq)));
    if (!is_keyword(key)) {
      out.push_back({"", "", "", number, quoted(key) + " is not a keyword (KEYWORD = value)"});
      continue;
    }
    std::string_view value = trim(l.substr(eq + 1));
    std::string units;
    if (!value.empty() && value.back() == ']') {
      // Takes the last '[', so earlier brackets stay in the value. For "12.5 [km]" open is 5 and
      // the length 9 - 5 - 2 = 2, which gives the units "km" and the value "12.5".
      const std::size_t open = value.rfind('[');
      if (open == std::string_view::npos) {
        out.push_back({key, "", "", number, "units without their '['"});
        continue;
      }
      units = std::string(trim(value.substr(open + 1, value.size() - open - 2)));
      value = trim(value.substr(0, open));
    }
    out.push_back({key, std::string(value), units, number, ""});
  }
  return out;
}

std::string real_text(const char* who, const std::string& key, long double x) {
  if (!std::isfinite(x)) throw error(std::string(who) + ": " + key + " is not finite");
  return shortest(x);
}

// Refuses rather than replaces a line break, because the rest of the value would land on a line of
// its own and be read as another entry.
std::string kvn_text(const char* who, const std::string& key, const std::string& value) {
  for (const char c : value)
    if (c == '\n' || c == '\r') throw error(std::string(who) + ": " + key + ": " + quoted(value) + " holds a line break");
  return value;
}

// A carriage return is written as a reference because XML parsers turn a bare one into a line
// feed. Apostrophes are left alone, so attribute values written with this need double quotes.
std::string xml_escape(std::string_view s) {
  std::string out;
  for (const char c : s) {
    if (c == '&') out += "&amp;";
    else if (c == '<') out += "&lt;";
    else if (c == '>') out += "&gt;";
    else if (c == '"') out += "&quot;";
    else if (c == '\r') out += "&#13;";
    else out += c;
  }
  return out;
}

}  // namespace odm_internal

// Reads the calendar text in the named time system, ignoring letter case and outer blanks in the
// name.
Time odm_time(std::string_view text, std::string_view time_system) {
  const std::string cal = odm_internal::calendar_text(odm_internal::trim(text));
  if (cal.empty()) throw error("odm_time: " + odm_internal::quoted(text) + " is not a moment YYYY-MM-DDThh:mm:ss[.f] or YYYY-DDDThh:mm:ss[.f]");
  const std::string ts = odm_internal::upper(odm_internal::trim(time_system));
  // UTC is parsed directly, without passing through a day number, so the label of a leap second
  // keeps its meaning.
  if (ts == "UTC") return Time::parse(cal);
  // The calendar of the text as a day number and fraction: its MJD read as
  // if it were UTC, which is the calendar's MJD for any moment other than
  // a leap second.
  const long double mjd = Time::parse(cal).mjd(Scale::UTC);
  if (ts == "TT") return Time::from_mjd(mjd, Scale::TT);
  if (ts == "TDB") return Time::from_mjd(mjd, Scale::TDB);
  // TT runs 32.184 s ahead of TAI, so 12:00:00 TAI is 12:00:32.184 TT. Reading the label as TT
  // gives a moment that much too early, which the added seconds make good.
  if (ts == "TAI") return Time::from_mjd(mjd, Scale::TT).plus_seconds(32.184L);
  // GPS time is 19 s behind TAI, so its offset to TT is 51.184 s: 12:00:00 GPS is 12:00:51.184 TT.
  if (ts == "GPS") return Time::from_mjd(mjd, Scale::TT).plus_seconds(32.184L + 19.0L);
  throw error("odm_time: the time system " + odm_internal::quoted(time_system) + " is not UTC, TT, TAI, GPS or TDB");
}

// The text is in UTC but no longer says so once the Z is removed. It reads back to the right
// moment only with the time system UTC.
std::string odm_epoch(const Time& t, int decimals) {
  std::string s = t.iso_utc(decimals);
  if (!s.empty() && s.back() == 'Z') s.pop_back();
  return s;
}

Covariance odm_covariance(const OdmCovariance& block, const State& reference, std::string_view metadata_frame) {
  // The block's own frame takes precedence, and the metadata's is used when the block names none.
  const std::string frame = odm_internal::upper(std::string(block.ref_frame.empty() ? metadata_frame : block.ref_frame));
  CovarianceFrame f = CovarianceFrame::Fixed;
  if (frame == "EME2000") f = CovarianceFrame::Fixed;
  else if (frame == "RTN" || frame == "RSW" || frame == "RIC" || frame == "QSW") f = CovarianceFrame::RTN;
  else throw error("odm_covariance: the frame " + odm_internal::quoted(frame) + " is not EME2000 or RTN (RSW, RIC, QSW)");
  // The 36 terms go over row by row in the block's units, without conversion. The frame tells how
  // they are to be read; nothing is rotated here.
  return Covariance(reference, f, std::vector<long double>(block.matrix.begin(), block.matrix.end()));
}

OdmCovariance odm_covariance_block(const Covariance& covariance, const std::string& epoch) {
  OdmCovariance b;
  b.epoch = epoch;
  // The frame is written even where it might equal the metadata's, so odm_covariance does not fall
  // back on the metadata when reading the block. Any frame but RTN is written as EME2000.
  b.ref_frame = covariance.frame() == CovarianceFrame::RTN ? "RTN" : "EME2000";
  // Uses the same row-by-row layout, i * 6 + j, that Reader::covariance fills, with both halves of
  // the matrix stored.
  for (std::size_t i = 0; i < 6; ++i)
    for (std::size_t j = 0; j < 6; ++j) b.matrix[i * 6 + j] = covariance(i, j);
  return b;
}

}  // namespace satastro
