#include <satastro/cdm.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>

#include <satastro/error.h>
#include <satastro/unmathfn.h>

namespace satastro {

namespace {

constexpr std::size_t LONGEST_VALUE = 1000;
constexpr int DEEPEST = 16;

// ---- text -------------------------------------------------------------------------

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

std::string_view trim(std::string_view s) {
  while (!s.empty() && is_space(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_space(s.back())) s.remove_suffix(1);
  return s;
}

std::string upper(std::string_view s) {
  std::string u(s);
  for (char& c : u)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return u;
}

// A value in a message: quoted, cut after 40 characters, its control
// bytes shown as '?'.
std::string quoted(std::string_view v) {
  std::string s(v.substr(0, 40));
  for (char& c : s)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  return "\"" + s + (v.size() > 40 ? "...\"" : "\"");
}

// The shortest decimal text that reads back as the same 80-bit value.
std::string shortest(long double x) {
  char buf[80];
  const auto r = std::to_chars(buf, buf + sizeof buf, x);
  return std::string(buf, r.ptr);
}

// ---- the fields of a message, from either form --------------------------------

// A keyword of the message: the section it is in (0 the header and the
// relative metadata, 1 and 2 the objects), its value and units, its line.
struct Field {
  int section = 0;
  std::string key, value, units;
  int line = 0;
};

struct Fields {
  std::vector<Field> list;
  int section_end[3] = {1, 1, 1};  // the last line of each section
};

[[noreturn]] void fail(int line, const std::string& key, const std::string& what) {
  throw error("parse_cdm: line " + std::to_string(line) + ": " + (key.empty() ? "" : key + ": ") + what);
}

bool is_keyword(std::string_view k) {
  if (k.empty()) return false;
  for (const char c : k)
    if (!((c >= 'A' && c <= 'Z') || is_digit(c) || c == '_')) return false;
  return true;
}

Fields kvn_fields(std::string_view text) {
  Fields out;
  int line = 0, section = 0;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view raw = text.substr(at, end - at);
    at = end + 1;
    ++line;
    const std::string_view s = trim(raw);
    if (s.empty()) continue;
    Field f;
    f.line = line;
    if (s.substr(0, 7) == "COMMENT" && (s.size() == 7 || is_space(s[7]))) {
      f.key = "COMMENT";
      f.value = std::string(trim(s.substr(7)));
    } else {
      const std::size_t eq = s.find('=');
      if (eq == std::string_view::npos) {
        const std::string_view word = s.substr(0, std::min(s.find(' '), s.size()));
        fail(line, is_keyword(word) ? std::string(word) : "", quoted(s) + " is not KEYWORD = value or COMMENT");
      }
      const std::string_view key = trim(s.substr(0, eq));
      if (!is_keyword(key)) fail(line, "", quoted(key) + " is not a keyword (capitals, digits and '_')");
      f.key = std::string(key);
      std::string_view value = trim(s.substr(eq + 1));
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
      if (wanted != section + 1)
        fail(line, f.key, quoted(f.value) + (wanted <= section ? " is given twice" : " comes before OBJECT1"));
      section = wanted;
    }
    f.section = section;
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

  Fields read() {
    skip_prolog();
    if (at_end() || s_[k_] != '<') fail_here("", "the text does not begin with an element");
    element(0, "");
    skip_misc();
    if (!at_end()) fail_here("", "text after the message's element (one message a text)");
    return std::move(out_);
  }

 private:
  std::string_view s_;
  std::size_t k_ = 0;
  int line_ = 1;
  int segments_ = 0, section_ = 0;
  Fields out_;

  bool at_end() const { return k_ >= s_.size(); }
  [[noreturn]] void fail_here(const std::string& key, const std::string& what) const { fail(line_, key, what); }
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
    while (!at_end() && s_[k_] != stop && !(stop != '<' && s_[k_] == '<')) {
      if (s_[k_] == '&') {
        const std::size_t semi = s_.find(';', k_);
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
          const auto r = std::from_chars(digits.data(), digits.data() + digits.size(), code, hex ? 16 : 10);
          if (digits.empty() || r.ptr != digits.data() + digits.size() || code == 0 || code > 0x10FFFF)
            fail_here("", "the character reference &" + std::string(ref) + "; is not a character");
          // UTF-8 of the code point.
          if (code < 0x80) out += static_cast<char>(code);
          else if (code < 0x800) {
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

  // One element at k_ ('<'), its children and its end tag; a leaf (no
  // child element) becomes a field.
  void element(int depth, const std::string& parent) {
    if (depth >= DEEPEST) fail_here("", "elements nested deeper than 16");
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
      if (attr == "units") units = value;
      if (attr == "version") version = value;
    }
    if (depth == 0) {
      if (tag != "cdm") fail(line, "", "the message's element is <" + tag + ">, not <cdm>");
      if (!version.empty()) out_.list.push_back({0, "CCSDS_CDM_VERS", version, "", line});
    }
    if (tag == "segment") {
      if (parent != "body") fail(line, "", "a <segment> outside <body>");
      if (++segments_ > 2) fail(line, "", "a third <segment>: a message has two objects");
      section_ = segments_;
    }
    bool empty = false;
    if (s_[k_] == '/') {
      advance(1);
      if (at_end() || s_[k_] != '>') fail_here(tag, "'/' not followed by '>'");
      empty = true;
    }
    advance(1);
    std::string text;
    bool children = false;
    while (!empty) {
      if (at_end()) fail(line, tag, "the element <" + tag + "> is not closed");
      if (looking_at("<!--")) skip_until("-->", "comment");
      else if (looking_at("<?")) skip_until("?>", "processing instruction");
      else if (looking_at("<![CDATA[")) {
        advance(9);
        const std::size_t e = s_.find("]]>", k_);
        if (e == std::string_view::npos) fail_here(tag, "an unterminated CDATA section");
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
    if (children) {
      if (!value.empty()) fail(line, tag, "the element holds both text and elements");
    } else if (depth > 0) {
      out_.list.push_back({section_, tag, std::string(value), units, line});
    }
    out_.section_end[section_] = line_;
    for (int j = section_ + 1; j < 3; ++j) out_.section_end[j] = line_;
  }
};

// ---- numbers, moments and units -------------------------------------------------

bool read_real(std::string_view s, long double& v) {
  std::size_t k = 0;
  const bool minus = !s.empty() && s[0] == '-';
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) ++k;
  const std::size_t start = k;
  int digits = 0;
  while (k < s.size() && is_digit(s[k])) ++k, ++digits;
  if (k < s.size() && s[k] == '.') {
    ++k;
    while (k < s.size() && is_digit(s[k])) ++k, ++digits;
  }
  if (digits == 0) return false;
  if (k < s.size() && (s[k] == 'e' || s[k] == 'E')) {
    ++k;
    if (k < s.size() && (s[k] == '+' || s[k] == '-')) ++k;
    int e = 0;
    while (k < s.size() && is_digit(s[k])) ++k, ++e;
    if (e == 0) return false;
  }
  if (k != s.size()) return false;
  const auto r = std::from_chars(s.data() + start, s.data() + s.size(), v, std::chars_format::general);
  if (r.ptr != s.data() + s.size() || r.ec == std::errc::result_out_of_range) return false;
  if (minus) v = -v;
  return std::isfinite(v);
}

long double number(const Field& f) {
  long double v = 0.0L;
  if (!read_real(f.value, v)) fail(f.line, f.key, quoted(f.value) + " is not a number");
  return v;
}

bool leap(long y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// A moment of the message (YYYY-MM-DDThh:mm:ss[.f] or YYYY-DDDThh:mm:ss[.f],
// UTC, a final Z taken) as YYYY-MM-DDThh:mm:ss[.f] for Time::parse; "" when
// it is of neither form.
std::string calendar_text(std::string_view s) {
  if (!s.empty() && (s.back() == 'Z' || s.back() == 'z')) s.remove_suffix(1);
  const std::size_t t = s.find('T');
  if (t == 8 && s.size() > 9 && s[4] == '-') {
    long y = 0, doy = 0;
    for (int j = 0; j < 4; ++j) {
      if (!is_digit(s[j])) return "";
      y = y * 10 + (s[j] - '0');
    }
    for (int j = 5; j < 8; ++j) {
      if (!is_digit(s[j])) return "";
      doy = doy * 10 + (s[j] - '0');
    }
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (doy < 1 || doy > (leap(y) ? 366 : 365)) return "";
    int m = 0;
    long d = doy;
    while (d > days[m] + (m == 1 && leap(y) ? 1 : 0)) d -= days[m] + (m == 1 && leap(y) ? 1 : 0), ++m;
    char date[16];
    std::snprintf(date, sizeof date, "%04ld-%02d-%02ld", y, m + 1, d);
    return std::string(date) + std::string(s.substr(8));
  }
  if (t == 10) return std::string(s);
  return "";
}

Time moment(const Field& f) {
  const std::string text = calendar_text(f.value);
  try {
    if (text.empty()) throw error("");
    return Time::parse(text);
  } catch (const error&) {
    fail(f.line, f.key, quoted(f.value) + " is not a UTC moment YYYY-MM-DDThh:mm:ss[.f] or YYYY-DDDThh:mm:ss[.f]");
  }
}

// Units compared as the standard writes them, without blanks, in any case.
bool same_units(std::string_view given, std::string_view wanted) {
  std::string a, b;
  for (const char c : given)
    if (!is_space(c)) a += c;
  for (const char c : wanted)
    if (!is_space(c)) b += c;
  return upper(a) == upper(b);
}

void check_units(const Field& f, const std::string& wanted) {
  if (!f.units.empty() && !same_units(f.units, wanted))
    fail(f.line, f.key, "the units [" + f.units + "] are not the keyword's [" + wanted + "]");
}

// The covariance's rows and columns, and the units of each as a power of
// metres, seconds and kilograms: R T N (m), RDOT TDOT NDOT (m/s), DRG SRP
// (m^2/kg), THR (m/s^2).
constexpr const char* AXES[9] = {"R", "T", "N", "RDOT", "TDOT", "NDOT", "DRG", "SRP", "THR"};
constexpr int AXIS_M[9] = {1, 1, 1, 1, 1, 1, 2, 2, 1};
constexpr int AXIS_S[9] = {0, 0, 0, 1, 1, 1, 0, 0, 2};
constexpr int AXIS_KG[9] = {0, 0, 0, 0, 0, 0, 1, 1, 0};

int axis_index(std::string_view name) {
  for (int k = 0; k < 9; ++k)
    if (name == AXES[k]) return k;
  return -1;
}

std::string power(const char* unit, int n) { return n == 1 ? unit : std::string(unit) + "**" + std::to_string(n); }

// The units of a covariance term in the standard's notation: m**2,
// m**2/s, m**3/kg, m**3/(kg*s), m**4/kg**2, ...
std::string term_units(int row, int col) {
  const int m = AXIS_M[row] + AXIS_M[col], s = AXIS_S[row] + AXIS_S[col], kg = AXIS_KG[row] + AXIS_KG[col];
  std::string below;
  int parts = 0;
  if (kg > 0) below += power("kg", kg), ++parts;
  if (s > 0) below += (parts ? "*" : "") + power("s", s), ++parts;
  const std::string top = power("m", m);
  if (parts == 0) return top;
  return top + "/" + (parts > 1 ? "(" + below + ")" : below);
}

// The covariance term of a keyword: C<row>_<col> with col not after row.
bool covariance_term(const std::string& key, int& row, int& col) {
  if (key.size() < 4 || key[0] != 'C') return false;
  const std::size_t u = key.find('_');
  if (u == std::string::npos) return false;
  row = axis_index(std::string_view(key).substr(1, u - 1));
  col = axis_index(std::string_view(key).substr(u + 1));
  return row >= 0 && col >= 0 && col <= row;
}

std::string term_name(int row, int col) { return std::string("C") + AXES[row] + "_" + AXES[col]; }

// ---- the message from its fields -----------------------------------------------

struct Section {
  std::set<std::string> seen;
  void once(const Field& f) {
    if (f.key != "COMMENT" && !seen.insert(f.key).second) fail(f.line, f.key, "is given twice in its section");
  }
};

// The hard-body radius of a comment "HBR = 10 [m]"; false when the comment
// is not about it.
bool hbr_comment(const Field& f, long double& hbr) {
  std::string_view c = trim(f.value);
  if (c.substr(0, 3) != "HBR") return false;
  c = trim(c.substr(3));
  if (c.empty() || c[0] != '=') return false;
  c = trim(c.substr(1));
  if (!c.empty() && c.back() == ']') {
    const std::size_t open = c.rfind('[');
    if (open == std::string_view::npos || !same_units(trim(c.substr(open + 1, c.size() - open - 2)), "m"))
      fail(f.line, "COMMENT HBR", quoted(c) + " is not a radius in m");
    c = trim(c.substr(0, open));
  }
  if (!read_real(c, hbr) || !(hbr > 0.0L)) fail(f.line, "COMMENT HBR", quoted(c) + " is not a radius > 0");
  return true;
}

Cdm interpret(const Fields& fields) {
  Cdm cdm;
  cdm.comments.clear();
  Section sections[3];
  bool have_version = false;
  std::array<std::set<std::string>, 3> present;
  std::array<std::array<bool, 45>, 2> terms{};  // which lower-triangle terms each object has
  std::array<std::array<int, 9>, 2> row_line{};  // the line of a row's first term
  int relative_position = 0, relative_velocity = 0;
  Vec3 rel_pos{}, rel_vel{};
  for (const Field& f : fields.list) {
    sections[f.section].once(f);
    present[f.section].insert(f.key);
    if (f.section == 0) {
      if (!have_version && f.key != "COMMENT" && f.key != "CCSDS_CDM_VERS")
        fail(f.line, f.key, "comes before CCSDS_CDM_VERS, the message's first keyword");
      if (f.key == "CCSDS_CDM_VERS") {
        if (f.value.substr(0, 2) != "1.") fail(f.line, f.key, quoted(f.value) + " is not a version 1.x");
        cdm.version = f.value;
        have_version = true;
      } else if (f.key == "COMMENT") {
        long double hbr = 0.0L;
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
        cdm.tca = f.value;
      } else if (f.key == "MISS_DISTANCE") {
        check_units(f, "m");
        cdm.miss_distance_m = number(f);
        if (cdm.miss_distance_m < 0.0L) fail(f.line, f.key, quoted(f.value) + " is negative");
      } else if (f.key == "RELATIVE_SPEED") {
        check_units(f, "m/s");
        cdm.relative_speed_mps = number(f);
      } else if (f.key.rfind("RELATIVE_POSITION_", 0) == 0 || f.key.rfind("RELATIVE_VELOCITY_", 0) == 0) {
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
        fail(f.line, f.key, "outside a <segment>");
      } else if (f.key == "COLLISION_PROBABILITY" || f.key == "COLLISION_PROBABILITY_METHOD") {
        // Not taken: a message's own probability is of its originator's
        // method and inputs.
      } else {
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
      o.position_km[f.key[0] - 'X'] = number(f);
    } else if (f.key == "X_DOT" || f.key == "Y_DOT" || f.key == "Z_DOT") {
      check_units(f, "km/s");
      o.velocity_kms[f.key[0] - 'X'] = number(f);
    } else if (covariance_term(f.key, row, col)) {
      check_units(f, term_units(row, col));
      const long double v = number(f);
      if (row == col && v < 0.0L) fail(f.line, f.key, quoted(f.value) + " is a negative variance");
      o.covariance[row][col] = o.covariance[col][row] = v;
      terms[n][row * (row + 1) / 2 + col] = true;
      if (row_line[n][row] == 0) row_line[n][row] = f.line;
    } else {
      o.other.push_back({f.key, f.value, f.units});
    }
  }
  // What every message must hold.
  const auto require = [&](int section, const char* key) {
    if (!present[section].count(key))
      fail(fields.section_end[section], key,
           std::string("is missing from ") + (section == 0 ? "the header and relative metadata" :
                                              section == 1 ? "OBJECT1's section" : "OBJECT2's section"));
  };
  for (const char* key : {"CCSDS_CDM_VERS", "CREATION_DATE", "ORIGINATOR", "MESSAGE_ID", "TCA", "MISS_DISTANCE"})
    require(0, key);
  if (relative_position != 0 && relative_position != 3) require(0, "RELATIVE_POSITION_N"), require(0, "RELATIVE_POSITION_T"), require(0, "RELATIVE_POSITION_R");
  if (relative_velocity != 0 && relative_velocity != 3) require(0, "RELATIVE_VELOCITY_N"), require(0, "RELATIVE_VELOCITY_T"), require(0, "RELATIVE_VELOCITY_R");
  if (relative_position == 3) cdm.relative_position_rtn_m = rel_pos;
  if (relative_velocity == 3) cdm.relative_velocity_rtn_mps = rel_vel;
  for (int s = 1; s <= 2; ++s) {
    for (const char* key : {"OBJECT", "OBJECT_DESIGNATOR", "REF_FRAME", "X", "Y", "Z", "X_DOT", "Y_DOT", "Z_DOT"})
      require(s, key);
    for (int row = 0; row < 6; ++row)
      for (int col = 0; col <= row; ++col) require(s, term_name(row, col).c_str());
    // The rows past the sixth: each given whole, in order.
    CdmObject& o = cdm.objects[s - 1];
    o.covariance_rows = 6;
    for (int row = 6; row < 9; ++row) {
      if (row_line[s - 1][row] == 0) continue;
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

// ---- writing ----------------------------------------------------------------------

void no_break(const std::string& what, const std::string& text) {
  if (text.find_first_of("\r\n") != std::string::npos)
    throw error("cdm: " + what + " = " + quoted(text) + " holds a line break, which a line of KVN cannot");
}

std::string real(const std::string& what, long double x) {
  if (!std::isfinite(x)) throw error("cdm: " + what + " = " + shortest(x) + " is not a finite number");
  return shortest(x);
}

// The keywords of a message in the standard's order, as (keyword, value,
// units) rows, with the group of the XML form each belongs to.
struct Row {
  std::string group, key, value, units;
};

bool in(const std::string& key, std::initializer_list<const char*> keys) {
  for (const char* k : keys)
    if (key == k) return true;
  return false;
}

std::string object_group(const std::string& key) {
  if (in(key, {"ORBIT_CENTER", "GRAVITY_MODEL", "ATMOSPHERIC_MODEL", "N_BODY_PERTURBATIONS", "SOLAR_RAD_PRESSURE",
               "EARTH_TIDES", "INTRACK_THRUST"}))
    return "metadata";
  if (in(key, {"TIME_LASTOB_START", "TIME_LASTOB_END", "RECOMMENDED_OD_SPAN", "ACTUAL_OD_SPAN", "OBS_AVAILABLE",
               "OBS_USED", "TRACKS_AVAILABLE", "TRACKS_USED", "RESIDUALS_ACCEPTED", "WEIGHTED_RMS"}))
    return "odParameters";
  return "additionalParameters";
}

struct Layout {
  std::vector<std::string> header_comments;
  std::vector<Row> header, relative;
  std::array<std::vector<std::string>, 2> comments;
  std::array<std::vector<Row>, 2> objects;
};

Layout layout(const Cdm& c) {
  Layout l;
  const auto text = [&](const std::string& what, const std::string& v) {
    no_break(what, v);
    return v;
  };
  l.header.push_back({"header", "CREATION_DATE", text("creation_date", c.creation_date), ""});
  l.header.push_back({"header", "ORIGINATOR", text("originator", c.originator), ""});
  if (!c.message_for.empty()) l.header.push_back({"header", "MESSAGE_FOR", text("message_for", c.message_for), ""});
  l.header.push_back({"header", "MESSAGE_ID", text("message_id", c.message_id), ""});
  for (const std::string& comment : c.comments) {
    Field f{0, "COMMENT", comment, "", 0};
    long double ignored = 0.0L;
    bool is_hbr = false;
    try {
      is_hbr = hbr_comment(f, ignored);
    } catch (const error&) {
      is_hbr = false;
    }
    if (!(is_hbr && c.hbr_m)) l.header_comments.push_back(text("comment", comment));
  }
  if (c.hbr_m) l.header_comments.push_back("HBR = " + real("hbr_m", *c.hbr_m) + " [m]");
  l.relative.push_back({"relativeMetadataData", "TCA", text("tca", c.tca), ""});
  l.relative.push_back({"relativeMetadataData", "MISS_DISTANCE", real("miss_distance_m", c.miss_distance_m), "m"});
  if (c.relative_speed_mps)
    l.relative.push_back({"relativeMetadataData", "RELATIVE_SPEED", real("relative_speed_mps", *c.relative_speed_mps), "m/s"});
  const char* rtn[3] = {"R", "T", "N"};
  if (c.relative_position_rtn_m)
    for (int k = 0; k < 3; ++k)
      l.relative.push_back({"relativeStateVector", std::string("RELATIVE_POSITION_") + rtn[k],
                            real("relative_position_rtn_m", (*c.relative_position_rtn_m)[k]), "m"});
  if (c.relative_velocity_rtn_mps)
    for (int k = 0; k < 3; ++k)
      l.relative.push_back({"relativeStateVector", std::string("RELATIVE_VELOCITY_") + rtn[k],
                            real("relative_velocity_rtn_mps", (*c.relative_velocity_rtn_mps)[k]), "m/s"});
  for (const CdmField& f : c.other)
    l.relative.push_back({"relativeMetadataData", text("keyword", f.keyword), text(f.keyword, f.value), f.units});
  if (c.collision_probability) {
    l.relative.push_back({"relativeMetadataData", "COLLISION_PROBABILITY",
                          real("collision_probability", *c.collision_probability), ""});
    if (!c.collision_probability_method.empty())
      l.relative.push_back({"relativeMetadataData", "COLLISION_PROBABILITY_METHOD",
                            text("collision_probability_method", c.collision_probability_method), ""});
  }
  for (int n = 0; n < 2; ++n) {
    const CdmObject& o = c.objects[n];
    auto& rows = l.objects[n];
    for (const std::string& comment : o.comments) l.comments[n].push_back(text("comment", comment));
    rows.push_back({"metadata", "OBJECT", n == 0 ? "OBJECT1" : "OBJECT2", ""});
    rows.push_back({"metadata", "OBJECT_DESIGNATOR", text("designator", o.designator), ""});
    rows.push_back({"metadata", "CATALOG_NAME", text("catalog_name", o.catalog_name), ""});
    rows.push_back({"metadata", "OBJECT_NAME", text("name", o.name), ""});
    rows.push_back({"metadata", "INTERNATIONAL_DESIGNATOR", text("international_designator", o.international_designator), ""});
    rows.push_back({"metadata", "EPHEMERIS_NAME", text("ephemeris_name", o.ephemeris_name), ""});
    rows.push_back({"metadata", "COVARIANCE_METHOD", text("covariance_method", o.covariance_method), ""});
    rows.push_back({"metadata", "MANEUVERABLE", text("maneuverable", o.maneuverable), ""});
    rows.push_back({"metadata", "REF_FRAME", text("ref_frame", o.ref_frame), ""});
    for (const std::string group : {"metadata", "odParameters", "additionalParameters"})
      for (const CdmField& f : o.other)
        if (object_group(f.keyword) == group)
          rows.push_back({group, text("keyword", f.keyword), text(f.keyword, f.value), f.units});
    const char* xyz[3] = {"X", "Y", "Z"};
    for (int k = 0; k < 3; ++k) rows.push_back({"stateVector", xyz[k], real("position_km", o.position_km[k]), "km"});
    for (int k = 0; k < 3; ++k)
      rows.push_back({"stateVector", std::string(xyz[k]) + "_DOT", real("velocity_kms", o.velocity_kms[k]), "km/s"});
    const int size = std::clamp(o.covariance_rows, 6, 9);
    for (int row = 0; row < size; ++row)
      for (int col = 0; col <= row; ++col)
        rows.push_back({"covarianceMatrix", term_name(row, col), real("covariance", o.covariance[row][col]),
                        term_units(row, col)});
  }
  for (const Row& r : l.header)
    if (r.value.empty() && r.key != "MESSAGE_FOR") throw error("cdm: " + r.key + " is empty");
  // Keywords and units as both forms can hold them.
  for (const std::vector<Row>* rows : {&l.relative, &l.objects[0], &l.objects[1]})
    for (const Row& r : *rows) {
      if (!is_keyword(r.key)) throw error("cdm: the keyword " + quoted(r.key) + " is not capitals, digits and '_'");
      if (r.units.find_first_of("[]\r\n") != std::string::npos)
        throw error("cdm: " + r.key + ": the units " + quoted(r.units) + " hold a bracket or a line break");
    }
  return l;
}

// One line of KVN; a value that would not read back as itself (blanks at
// its ends, a final ']' without units) is refused.
std::string kvn_line(const std::string& key, const std::string& value, const std::string& units) {
  if (!value.empty() && (is_space(value.front()) || is_space(value.back())))
    throw error("cdm: " + key + " = " + quoted(value) + " begins or ends with a blank, which KVN does not keep");
  if (units.empty() && !value.empty() && value.back() == ']')
    throw error("cdm: " + key + " = " + quoted(value) + " ends with ']', which KVN reads as units");
  std::string line = key;
  if (line.size() < 36) line.append(36 - line.size(), ' ');
  line += " = " + value;
  if (!units.empty()) line += " [" + units + "]";
  return line + "\n";
}

std::string escaped(const std::string& s) {
  std::string out;
  for (const char c : s) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string xml_leaf(int indent, const std::string& key, const std::string& value, const std::string& units) {
  return std::string(static_cast<std::size_t>(indent), ' ') + "<" + key +
         (units.empty() ? "" : " units=\"" + escaped(units) + "\"") + ">" + escaped(value) + "</" + key + ">\n";
}

Vec3 unit(const Vec3& v) {
  const long double n = xm::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  return {v[0] / n, v[1] / n, v[2] / n};
}

}  // namespace

EncounterObject CdmObject::encounter() const {
  EncounterObject e;
  e.position_km = position_km;
  e.velocity_kms = velocity_kms;
  for (int i = 0; i < 6; ++i)
    for (int j = 0; j < 6; ++j) e.covariance[i][j] = covariance[i][j];
  e.frame = CovarianceFrame::RTN;
  return e;
}

Time Cdm::tca_time() const {
  const std::string text = calendar_text(tca);
  if (text.empty()) throw error("Cdm::tca_time: TCA = " + quoted(tca) + " is not a UTC moment");
  return Time::parse(text);
}

Cdm parse_cdm(std::string_view text, CdmFormat format) {
  if (format == CdmFormat::Auto) {
    const std::string_view t = trim(text.substr(text.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0));
    format = !t.empty() && t[0] == '<' ? CdmFormat::Xml : CdmFormat::Kvn;
  }
  Fields fields = format == CdmFormat::Xml ? XmlReader(text).read() : kvn_fields(text);
  if (fields.list.empty()) throw error("parse_cdm: no CDM in the text");
  return interpret(fields);
}

Cdm read_cdm_file(const std::string& path, CdmFormat format) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw error("read_cdm_file: " + path + ": cannot open");
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) throw error("read_cdm_file: " + path + ": cannot read");
  try {
    return parse_cdm(text.str(), format);
  } catch (const error& e) {
    throw error(path + ": " + e.what());
  }
}

std::string cdm_kvn(const Cdm& cdm) {
  const Layout l = layout(cdm);
  no_break("version", cdm.version);
  std::string out = kvn_line("CCSDS_CDM_VERS", cdm.version, "");
  for (const Row& r : l.header) out += kvn_line(r.key, r.value, r.units);
  for (const std::string& c : l.header_comments) out += "COMMENT " + c + "\n";
  for (const Row& r : l.relative) out += kvn_line(r.key, r.value, r.units);
  for (int n = 0; n < 2; ++n) {
    bool commented = false;
    for (const Row& r : l.objects[n]) {
      out += kvn_line(r.key, r.value, r.units);
      if (r.key == "OBJECT" && !commented) {
        for (const std::string& c : l.comments[n]) out += "COMMENT " + c + "\n";
        commented = true;
      }
    }
  }
  return out;
}

std::string cdm_xml(const Cdm& cdm) {
  const Layout l = layout(cdm);
  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<cdm id=\"CCSDS_CDM_VERS\" version=\"" +
                    escaped(cdm.version) + "\">\n  <header>\n";
  for (const Row& r : l.header) out += xml_leaf(4, r.key, r.value, r.units);
  out += "  </header>\n  <body>\n    <relativeMetadataData>\n";
  for (const std::string& c : l.header_comments) out += xml_leaf(6, "COMMENT", c, "");
  bool in_state = false;
  for (const Row& r : l.relative) {
    const bool state = r.group == "relativeStateVector";
    if (state && !in_state) out += "      <relativeStateVector>\n";
    if (!state && in_state) out += "      </relativeStateVector>\n";
    in_state = state;
    out += xml_leaf(state ? 8 : 6, r.key, r.value, r.units);
  }
  if (in_state) out += "      </relativeStateVector>\n";
  out += "    </relativeMetadataData>\n";
  for (int n = 0; n < 2; ++n) {
    out += "    <segment>\n      <metadata>\n";
    for (const std::string& c : l.comments[n]) out += xml_leaf(8, "COMMENT", c, "");
    std::string group = "metadata";
    bool in_data = false;
    for (const Row& r : l.objects[n]) {
      if (r.group != group) {
        if (group != "metadata") out += "        </" + group + ">\n";
        if (!in_data) {
          out += "      </metadata>\n      <data>\n";
          in_data = true;
        }
        group = r.group;
        out += "        <" + group + ">\n";
      }
      out += xml_leaf(group == "metadata" ? 8 : 10, r.key, r.value, r.units);
    }
    if (group != "metadata") out += "        </" + group + ">\n";
    out += in_data ? "      </data>\n" : "      </metadata>\n";
    out += "    </segment>\n";
  }
  out += "  </body>\n</cdm>\n";
  return out;
}

const char* cdm_method_name(PcMethod method) {
  switch (method) {
    case PcMethod::Foster: return "FOSTER-1992";
    case PcMethod::Chan: return "CHAN-1997";
    case PcMethod::AlfanoMax: return "ALFANO-2005";
  }
  return "?";
}

Cdm make_cdm(const Time& tca, const CdmObject& primary, const CdmObject& secondary, const std::string& originator,
             const std::string& message_id, const PcResult* pc, const Time* creation) {
  const std::string who = "make_cdm";
  for (const CdmObject* o : {&primary, &secondary})
    for (int k = 0; k < 3; ++k)
      if (!std::isfinite(o->position_km[k]) || !std::isfinite(o->velocity_kms[k]))
        throw error(who + ": the state of " + o->object + " is not finite");
  Cdm c;
  c.creation_date = (creation ? *creation : tca).iso_utc(3);
  c.creation_date.pop_back();  // the 'Z'
  c.originator = originator;
  c.message_id = message_id;
  c.tca = tca.iso_utc(3);
  c.tca.pop_back();
  c.objects = {primary, secondary};
  c.objects[0].object = "OBJECT1";
  c.objects[1].object = "OBJECT2";
  Vec3 dr{}, dv{};
  for (int k = 0; k < 3; ++k) {
    dr[k] = (secondary.position_km[k] - primary.position_km[k]) * 1000.0L;
    dv[k] = (secondary.velocity_kms[k] - primary.velocity_kms[k]) * 1000.0L;
  }
  const Vec3& r = primary.position_km;
  const Vec3& v = primary.velocity_kms;
  const Vec3 R = unit(r);
  const Vec3 N = unit({r[1] * v[2] - r[2] * v[1], r[2] * v[0] - r[0] * v[2], r[0] * v[1] - r[1] * v[0]});
  const Vec3 T = {N[1] * R[2] - N[2] * R[1], N[2] * R[0] - N[0] * R[2], N[0] * R[1] - N[1] * R[0]};
  const auto along = [](const Vec3& a, const Vec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; };
  c.miss_distance_m = xm::sqrt(along(dr, dr));
  c.relative_speed_mps = xm::sqrt(along(dv, dv));
  if (std::isfinite(R[0]) && std::isfinite(N[0])) {
    c.relative_position_rtn_m = Vec3{along(dr, R), along(dr, T), along(dr, N)};
    c.relative_velocity_rtn_mps = Vec3{along(dv, R), along(dv, T), along(dv, N)};
  }
  if (pc) {
    c.collision_probability = pc->pc;
    c.collision_probability_method = cdm_method_name(pc->method);
    c.hbr_m = pc->hbr_m;
  }
  return c;
}

}  // namespace satastro
