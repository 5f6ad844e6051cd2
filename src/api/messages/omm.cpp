#include <satastro/omm.h>
#include <satastro/utf8.h>

#include <charconv>
#include <cmath>
#include <optional>
#include <utility>

#include <satastro/error.h>

#include "../internal/common.h"

namespace satastro {

namespace {

using internal::num;

constexpr std::size_t LONGEST_VALUE = 1000;
constexpr int DEEPEST = 16;

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

std::string trim(std::string_view s) {
  std::size_t a = 0, b = s.size();
  while (a < b && is_space(s[a])) ++a;
  while (b > a && is_space(s[b - 1])) --b;
  return std::string(s.substr(a, b - a));
}

std::string upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

// The text of a value in a message: quoted, cut after 40 characters.
std::string quoted(const std::string& v) {
  return "\"" + (v.size() > 40 ? v.substr(0, 40) + "..." : v) + "\"";
}

// The keywords of one message, each with the line it is on.
struct Field {
  std::string key, value;
  int line = 0;
};

struct Record {
  int line = 0;
  std::vector<Field> fields;
  std::string fault;  // a fault of the form within the message ("" none)
  int fault_line = 0;

  const Field* find(std::string_view key) const {
    for (const Field& f : fields)
      if (f.key == key) return &f;
    return nullptr;
  }
  void fail(int at, const std::string& what) {
    if (fault.empty()) {
      fault = what;
      fault_line = at;
    }
  }
};

// The records of a text and, where the form itself breaks, the one fault
// that ends the reading.
struct Records {
  std::vector<Record> records;
  std::optional<std::pair<int, std::string>> broken;
};

// ---- numbers and the epoch ----------------------------------------------------

// A real: [+-]digits[.digits][(e|E)[+-]digits], at least one mantissa digit.
bool read_real(std::string_view s, long double& v) {
  std::size_t k = 0;
  const bool minus = k < s.size() && s[k] == '-';
  if (k < s.size() && (s[k] == '+' || s[k] == '-')) ++k;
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
  if (r.ptr != s.data() + s.size()) return false;
  if (r.ec == std::errc::result_out_of_range) return false;
  if (minus) v = -v;
  return std::isfinite(v);
}

bool read_whole(std::string_view s, long long most, long long& v) {
  if (s.empty() || s.size() > 18) return false;
  v = 0;
  for (const char c : s) {
    if (!is_digit(c)) return false;
    v = v * 10 + (c - '0');
  }
  return v <= most;
}

bool leap(long long y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int month_days(long long y, long long m) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && leap(y) ? 29 : days[m - 1];
}

// Digits at s[k], exactly n of them.
bool digits_at(std::string_view s, std::size_t k, std::size_t n, long long& v) {
  if (k + n > s.size()) return false;
  v = 0;
  for (std::size_t j = k; j < k + n; ++j) {
    if (!is_digit(s[j])) return false;
    v = v * 10 + (s[j] - '0');
  }
  return true;
}

// An EPOCH as the year and the day of the year with its fraction, the day
// formed from the decimal digits of the time of day (its exact quotient by
// 86400 s, rounded once). "" on success, else what is wrong.
std::string read_epoch(std::string_view s, int& year, long double& day) {
  const std::string form = "is not a UTC moment YYYY-MM-DDThh:mm:ss[.f] or YYYY-DDDThh:mm:ss[.f]";
  if (!s.empty() && (s.back() == 'Z' || s.back() == 'z')) s.remove_suffix(1);
  long long y = 0, doy = 0, m = 0, d = 0, hh = 0, mm = 0, ss = 0;
  if (!digits_at(s, 0, 4, y) || s.size() < 5 || s[4] != '-') return form;
  std::size_t k = 5;
  if (s.size() > 7 && s[7] == '-') {
    if (!digits_at(s, 5, 2, m) || !digits_at(s, 8, 2, d)) return form;
    if (m < 1 || m > 12 || d < 1 || d > month_days(y, m)) return "is not a date of the calendar";
    doy = d;
    for (long long j = 1; j < m; ++j) doy += month_days(y, j);
    k = 10;
  } else {
    if (!digits_at(s, 5, 3, doy)) return form;
    if (doy < 1 || doy > (leap(y) ? 366 : 365)) return "has a day of the year outside its year";
    k = 8;
  }
  if (k == s.size()) {
    hh = mm = ss = 0;
  } else {
    if (s[k] != 'T' && s[k] != ' ') return form;
    if (!digits_at(s, k + 1, 2, hh) || s.size() < k + 6 || s[k + 3] != ':' || !digits_at(s, k + 4, 2, mm)) return form;
    k += 6;
    if (k < s.size()) {
      if (s[k] != ':' || !digits_at(s, k + 1, 2, ss)) return form;
      k += 3;
    }
  }
  if (hh > 23 || mm > 59 || ss > 59) return "has a time of day outside 00:00:00 to 23:59:59";
  // The fraction of the second: at most 12 digits.
  unsigned long long numerator = static_cast<unsigned long long>(hh * 3600 + mm * 60 + ss);
  unsigned long long denominator = 86400;
  if (k < s.size()) {
    if (s[k] != '.') return form;
    ++k;
    if (k == s.size()) return form;
    if (s.size() - k > 12) return "has more than 12 decimals of the second";
    for (; k < s.size(); ++k) {
      if (!is_digit(s[k])) return form;
      numerator = numerator * 10 + static_cast<unsigned long long>(s[k] - '0');
      denominator *= 10;
    }
  }
  if (y < 1957 || y > 2056) return "is outside 1957 to 2056";
  // The day's decimal digits by long division, until it ends or 40 digits.
  std::string text = std::to_string(doy) + ".";
  unsigned long long r = numerator;
  for (int n = 0; n < 40 && (n == 0 || r != 0); ++n) {
    r *= 10;
    text += static_cast<char>('0' + r / denominator);
    r %= denominator;
  }
  std::from_chars(text.data(), text.data() + text.size(), day, std::chars_format::fixed);
  year = static_cast<int>(y);
  return "";
}

// ---- a message's keywords into a set -------------------------------------------

struct Bad {
  int line;
  std::string what;
};

CatalogueEntry to_set(const Record& r) {
  if (!r.fault.empty()) throw Bad{r.fault_line, r.fault};
  TwoLineElements e;
  const auto bad = [](const Field& f, const std::string& what) -> Bad {
    return Bad{f.line, f.key + " = " + quoted(f.value) + " " + what};
  };
  const auto required = [&](const char* key) -> const Field& {
    const Field* f = r.find(key);
    if (!f) throw Bad{r.line, std::string(key) + " is missing"};
    return *f;
  };
  const auto real = [&](const Field& f) {
    long double v = 0.0L;
    if (!read_real(f.value, v)) throw bad(f, "is not a number");
    return v;
  };
  const auto bounded = [&](const char* key, long double low, long double high, bool open_high, const char* range) {
    const Field& f = required(key);
    const long double v = real(f);
    if (!(v >= low && (open_high ? v < high : v <= high))) throw bad(f, std::string("is not in ") + range);
    return v;
  };
  const auto whole = [&](const char* key, long long most, long long fallback) {
    const Field* f = r.find(key);
    if (!f) return fallback;
    long long v = 0;
    if (!read_whole(f->value, most, v)) throw bad(*f, "is not a whole number in 0 to " + std::to_string(most));
    return v;
  };
  const auto optional_real = [&](const char* key) {
    const Field* f = r.find(key);
    return f ? real(*f) : 0.0L;
  };
  // The frame, centre, scale and theory the elements must be of.
  const std::pair<const char*, const char*> musts[] = {
      {"CENTER_NAME", "EARTH"}, {"REF_FRAME", "TEME"}, {"TIME_SYSTEM", "UTC"}, {"MEAN_ELEMENT_THEORY", "SGP4"}};
  for (const auto& [key, value] : musts)
    if (const Field* f = r.find(key); f && upper(f->value) != value)
      throw bad(*f, std::string("is not ") + value + ": the elements are not SGP4's mean elements of a two-line set");

  if (const Field* f = r.find("OBJECT_NAME")) e.name = f->value;
  e.satellite_number = static_cast<long>(whole("NORAD_CAT_ID", 999999999, 0));
  if (const Field* f = r.find("CLASSIFICATION_TYPE")) {
    if (f->value.size() != 1 || f->value[0] < '!' || f->value[0] > '~') throw bad(*f, "is not one printable character");
    e.classification = f->value[0];
  }
  if (const Field* f = r.find("OBJECT_ID")) {
    // 1958-002B is the designator 58002B.
    const std::string& v = f->value;
    long long y = 0, n = 0;
    if (v.size() >= 9 && v.size() <= 11 && digits_at(v, 0, 4, y) && v[4] == '-' && digits_at(v, 5, 3, n))
      e.international_designator = v.substr(2, 2) + v.substr(5);
    else
      e.international_designator = v;
  }
  {
    const Field& f = required("EPOCH");
    const std::string why = read_epoch(f.value, e.epoch_year, e.epoch_day);
    if (!why.empty()) throw bad(f, why);
  }
  {
    const Field& f = required("MEAN_MOTION");
    e.mean_motion = real(f);
    if (!(e.mean_motion > 0.0L)) throw bad(f, "is not above 0 revolutions per day");
  }
  e.eccentricity = bounded("ECCENTRICITY", 0.0L, 1.0L, true, "[0, 1)");
  e.inclination_deg = bounded("INCLINATION", 0.0L, 180.0L, false, "0 to 180 degrees");
  e.node_deg = bounded("RA_OF_ASC_NODE", 0.0L, 360.0L, false, "0 to 360 degrees");
  e.arg_perigee_deg = bounded("ARG_OF_PERICENTER", 0.0L, 360.0L, false, "0 to 360 degrees");
  e.mean_anomaly_deg = bounded("MEAN_ANOMALY", 0.0L, 360.0L, false, "0 to 360 degrees");
  e.ephemeris_type = static_cast<int>(whole("EPHEMERIS_TYPE", 9, 0));
  e.element_number = static_cast<int>(whole("ELEMENT_SET_NO", 999999999, 0));
  e.revolution_number = static_cast<long>(whole("REV_AT_EPOCH", 999999999, 0));
  e.bstar = optional_real("BSTAR");
  e.mean_motion_dot = optional_real("MEAN_MOTION_DOT");
  e.mean_motion_ddot = optional_real("MEAN_MOTION_DDOT");
  return CatalogueEntry{e, r.line, ""};
}

// ---- the forms ------------------------------------------------------------------

// Appends a field, refusing a value past the bound.
void add_field(Record& r, std::string key, std::string value, int line) {
  if (value.size() > LONGEST_VALUE) {
    r.fail(line, key + ": a value of " + std::to_string(value.size()) + " characters, more than " +
                     std::to_string(LONGEST_VALUE));
    return;
  }
  if (r.find(key)) {
    r.fail(line, key + " is given twice");
    return;
  }
  r.fields.push_back(Field{std::move(key), std::move(value), line});
}

// The lines of a text, the byte-order mark dropped, CR LF as LF.
std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view l = text.substr(start, end - start);
    if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
    lines.push_back(l);
    start = end + 1;
  }
  return lines;
}

Records read_kvn(std::string_view text) {
  Records out;
  const auto lines = split_lines(text);
  Record* current = nullptr;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    const int line = static_cast<int>(k + 1);
    const std::string l = trim(lines[k]);
    if (l.empty() || l.rfind("COMMENT", 0) == 0 || l == "META_START" || l == "META_STOP" || l == "DATA_START" ||
        l == "DATA_STOP")
      continue;
    const std::size_t eq = l.find('=');
    if (eq == std::string::npos) {
      if (!current) {
        out.records.push_back(Record{line, {}, "", 0});
        current = &out.records.back();
      }
      current->fail(line, "\"" + (l.size() > 40 ? l.substr(0, 40) + "..." : l) + "\" is not KEYWORD = value");
      continue;
    }
    const std::string key = trim(l.substr(0, eq));
    std::string value = trim(l.substr(eq + 1));
    // A unit in brackets after the value.
    if (!value.empty() && value.back() == ']') {
      const std::size_t open = value.rfind('[');
      if (open != std::string::npos) value = trim(value.substr(0, open));
    }
    // A message begins at its version line, or where a keyword comes again.
    if (!current || key == "CCSDS_OMM_VERS" || current->find(key)) {
      out.records.push_back(Record{line, {}, "", 0});
      current = &out.records.back();
    }
    add_field(*current, key, value, line);
  }
  return out;
}

// One CSV line split at commas, with "quoted" fields ("" a quote).
bool csv_split(std::string_view l, std::vector<std::string>& fields) {
  fields.clear();
  std::string f;
  bool quoted_field = false;
  std::size_t k = 0;
  while (true) {
    if (k < l.size() && l[k] == '"') {
      quoted_field = true;
      ++k;
      while (true) {
        if (k >= l.size()) return false;
        if (l[k] == '"') {
          if (k + 1 < l.size() && l[k + 1] == '"') {
            f += '"';
            k += 2;
            continue;
          }
          ++k;
          break;
        }
        f += l[k++];
      }
    }
    while (k < l.size() && l[k] != ',') {
      if (quoted_field && !is_space(l[k])) return false;
      f += l[k++];
    }
    fields.push_back(quoted_field ? f : trim(f));
    f.clear();
    quoted_field = false;
    if (k >= l.size()) return true;
    ++k;  // the comma
  }
}

Records read_csv(std::string_view text) {
  Records out;
  const auto lines = split_lines(text);
  std::vector<std::string> header, fields;
  int header_line = 0;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    const int line = static_cast<int>(k + 1);
    if (trim(lines[k]).empty()) continue;
    if (!header_line) {
      if (!csv_split(lines[k], header)) {
        out.broken = std::make_pair(line, std::string("the header has an unclosed quote"));
        return out;
      }
      for (std::string& h : header) h = upper(h);
      header_line = line;
      continue;
    }
    Record r{line, {}, "", 0};
    if (!csv_split(lines[k], fields))
      r.fail(line, "an unclosed quote, or text after a quoted field");
    else if (fields.size() != header.size())
      r.fail(line, std::to_string(fields.size()) + " fields, the header of line " + std::to_string(header_line) +
                       " has " + std::to_string(header.size()));
    else
      for (std::size_t j = 0; j < fields.size(); ++j)
        if (!fields[j].empty()) add_field(r, header[j], fields[j], line);
    out.records.push_back(std::move(r));
  }
  return out;
}

// The JSON of the form: an array of flat objects, or one object.
class Json {
 public:
  explicit Json(std::string_view text) : s_(text) {}

  Records read() {
    try {
      space();
      if (peek() == '[') {
        ++k_;
        space();
        if (peek() == ']') {
          ++k_;
        } else {
          while (true) {
            space();
            if (peek() != '{') fail("a JSON object for each set");
            object();
            space();
            if (peek() == ',') {
              ++k_;
              continue;
            }
            if (peek() == ']') {
              ++k_;
              break;
            }
            fail("',' or ']' after an object");
          }
        }
      } else if (peek() == '{') {
        object();
      } else {
        fail("a JSON array of objects or one object");
      }
      space();
      if (k_ != s_.size()) fail("the end of the text after the JSON value");
    } catch (const Bad& b) {
      out_.broken = std::make_pair(b.line, b.what);
    }
    return std::move(out_);
  }

 private:
  [[noreturn]] void fail(const std::string& wanted) const {
    throw Bad{line_, "the JSON is broken: " + (k_ < s_.size() ? "expected " + wanted : "the text ends where " + wanted + " was expected")};
  }
  char peek() const { return k_ < s_.size() ? s_[k_] : '\0'; }
  void space() {
    while (k_ < s_.size() && (s_[k_] == ' ' || s_[k_] == '\t' || s_[k_] == '\r' || s_[k_] == '\n')) {
      if (s_[k_] == '\n') ++line_;
      ++k_;
    }
  }
  static void utf8(std::string& out, unsigned long c) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  unsigned long hex4() {
    unsigned long v = 0;
    for (int j = 0; j < 4; ++j, ++k_) {
      const char c = peek();
      v <<= 4;
      if (is_digit(c)) v |= static_cast<unsigned long>(c - '0');
      else if (c >= 'a' && c <= 'f') v |= static_cast<unsigned long>(c - 'a' + 10);
      else if (c >= 'A' && c <= 'F') v |= static_cast<unsigned long>(c - 'A' + 10);
      else fail("four hexadecimal digits after \\u");
    }
    return v;
  }
  std::string string() {
    ++k_;  // the quote
    std::string out;
    while (true) {
      if (k_ >= s_.size()) fail("the closing quote of a string");
      const char c = s_[k_];
      if (c == '"') {
        ++k_;
        return out;
      }
      if (static_cast<unsigned char>(c) < 0x20) fail("no control character inside a string");
      if (out.size() > LONGEST_VALUE) throw Bad{line_, "a JSON string of more than " + std::to_string(LONGEST_VALUE) + " characters"};
      if (c != '\\') {
        out += c;
        ++k_;
        continue;
      }
      ++k_;
      const char e = peek();
      ++k_;
      switch (e) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case '/': out += '/'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'u': {
          unsigned long u = hex4();
          if (u >= 0xD800 && u < 0xDC00 && peek() == '\\' && k_ + 1 < s_.size() && s_[k_ + 1] == 'u') {
            k_ += 2;
            const unsigned long low = hex4();
            if (low < 0xDC00 || low > 0xDFFF) fail("a low surrogate after a high one");
            u = 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00);
          } else if (u >= 0xD800 && u < 0xE000) {
            u = 0xFFFD;
          }
          utf8(out, u);
          break;
        }
        default: --k_; fail("an escape of \\\" \\\\ \\/ \\b \\f \\n \\r \\t or \\u");
      }
    }
  }
  // A scalar as its text: a string's contents or a number's literal; null
  // as absent (nullopt).
  std::optional<std::string> scalar(int depth) {
    const char c = peek();
    if (c == '"') return string();
    if (c == '{' || c == '[') {
      skip(depth + 1);
      return std::nullopt;
    }
    const std::size_t start = k_;
    while (k_ < s_.size() && (is_digit(s_[k_]) || s_[k_] == '-' || s_[k_] == '+' || s_[k_] == '.' || s_[k_] == 'e' ||
                              s_[k_] == 'E' || (s_[k_] >= 'a' && s_[k_] <= 'z')))
      ++k_;
    const std::string word(s_.substr(start, k_ - start));
    if (word == "null") return std::nullopt;
    if (word == "true" || word == "false") return word;
    long double v = 0.0L;
    if (word.empty() || word.size() > LONGEST_VALUE || !read_real(word, v)) {
      k_ = start;
      fail("a JSON value");
    }
    return word;
  }
  // A nested value, read past (no keyword of a set is one).
  void skip(int depth) {
    if (depth > DEEPEST) throw Bad{line_, "the JSON is nested deeper than " + std::to_string(DEEPEST)};
    const char open = peek();
    const char close = open == '{' ? '}' : ']';
    ++k_;
    space();
    if (peek() == close) {
      ++k_;
      return;
    }
    while (true) {
      space();
      if (open == '{') {
        if (peek() != '"') fail("a member name");
        string();
        space();
        if (peek() != ':') fail("':'");
        ++k_;
        space();
      }
      scalar(depth);
      space();
      if (peek() == ',') {
        ++k_;
        continue;
      }
      if (peek() == close) {
        ++k_;
        return;
      }
      fail(std::string("',' or '") + close + "'");
    }
  }
  void object() {
    Record r{line_, {}, "", 0};
    ++k_;
    space();
    if (peek() == '}') {
      ++k_;
      out_.records.push_back(std::move(r));
      return;
    }
    while (true) {
      space();
      if (peek() != '"') fail("a member name in quotes");
      const int at = line_;
      std::string key = string();
      space();
      if (peek() != ':') fail("':' after a member name");
      ++k_;
      space();
      const std::optional<std::string> v = scalar(1);
      if (v) add_field(r, upper(key), trim(*v), at);
      space();
      if (peek() == ',') {
        ++k_;
        continue;
      }
      if (peek() == '}') {
        ++k_;
        break;
      }
      fail("',' or '}' after a member");
    }
    out_.records.push_back(std::move(r));
  }

  std::string_view s_;
  std::size_t k_ = 0;
  int line_ = 1;
  Records out_;
};

// The XML of the form: elements with text, in <omm> elements; the names
// without a namespace prefix.
class Xml {
 public:
  explicit Xml(std::string_view text) : s_(text) {}

  Records read() {
    try {
      document();
    } catch (const Bad& b) {
      // The message open at the break is not one.
      if (open_) out_.records.pop_back();
      out_.broken = std::make_pair(b.line, b.what);
    }
    if (!out_.broken && out_.records.empty()) out_.broken = std::make_pair(1, std::string("no <omm> element"));
    return std::move(out_);
  }

 private:
  struct Open {
    std::string name;
    std::string text;
    bool children = false;
  };

  [[noreturn]] void fail(const std::string& what) const { throw Bad{line_, "the XML is broken: " + what}; }
  bool at(std::string_view w) const { return s_.substr(k_, w.size()) == w; }
  void advance(std::size_t n) {
    for (std::size_t j = 0; j < n && k_ < s_.size(); ++j, ++k_)
      if (s_[k_] == '\n') ++line_;
  }
  // Past the next `end`, failing with what for an unclosed construct.
  void past(std::string_view end, const char* what) {
    const std::size_t e = s_.find(end, k_);
    if (e == std::string_view::npos) fail(std::string("an unclosed ") + what);
    advance(e + end.size() - k_);
  }
  static std::string local(std::string_view name) {
    const std::size_t colon = name.find(':');
    return std::string(colon == std::string_view::npos ? name : name.substr(colon + 1));
  }
  // The text with its entity and character references replaced.
  void text_into(std::string_view raw, std::string& out) {
    for (std::size_t j = 0; j < raw.size(); ++j) {
      if (raw[j] != '&') {
        out += raw[j];
        continue;
      }
      const std::size_t semi = raw.find(';', j);
      if (semi == std::string_view::npos || semi - j > 10) fail("an '&' that begins no reference");
      const std::string_view ref = raw.substr(j + 1, semi - j - 1);
      if (ref == "lt") out += '<';
      else if (ref == "gt") out += '>';
      else if (ref == "amp") out += '&';
      else if (ref == "quot") out += '"';
      else if (ref == "apos") out += '\'';
      else if (!ref.empty() && ref[0] == '#') {
        unsigned long c = 0;
        const bool hex = ref.size() > 1 && (ref[1] == 'x' || ref[1] == 'X');
        const std::string_view d = ref.substr(hex ? 2 : 1);
        const auto r = std::from_chars(d.data(), d.data() + d.size(), c, hex ? 16 : 10);
        if (d.empty() || r.ptr != d.data() + d.size() || c == 0 || c > 0x10FFFF) fail("a bad character reference");
        std::string u;
        if (c < 0x80) u += static_cast<char>(c);
        else if (c < 0x800) u += {static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F))};
        else if (c < 0x10000)
          u += {static_cast<char>(0xE0 | (c >> 12)), static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
                static_cast<char>(0x80 | (c & 0x3F))};
        else
          u += {static_cast<char>(0xF0 | (c >> 18)), static_cast<char>(0x80 | ((c >> 12) & 0x3F)),
                static_cast<char>(0x80 | ((c >> 6) & 0x3F)), static_cast<char>(0x80 | (c & 0x3F))};
        out += u;
      } else {
        fail("the entity &" + std::string(ref) + "; is not one of XML's own");
      }
      j = semi;
    }
    if (out.size() > LONGEST_VALUE) throw Bad{line_, "an element's text of more than " + std::to_string(LONGEST_VALUE) + " characters"};
  }
  void document() {
    std::vector<Open> stack;
    Record* current = nullptr;
    std::size_t omm_depth = 0;
    while (k_ < s_.size()) {
      if (s_[k_] != '<') {
        const std::size_t e = s_.find('<', k_);
        const std::size_t end = e == std::string_view::npos ? s_.size() : e;
        const std::string_view raw = s_.substr(k_, end - k_);
        if (stack.empty()) {
          if (!trim(raw).empty()) fail("text outside the root element");
        } else if (!stack.back().children) {
          // The text of a leaf; that between the children of an element
          // (its indentation) is not kept.
          text_into(raw, stack.back().text);
        }
        advance(end - k_);
        continue;
      }
      if (at("<?")) {
        past("?>", "processing instruction");
      } else if (at("<!--")) {
        past("-->", "comment");
      } else if (at("<![CDATA[")) {
        if (stack.empty()) fail("CDATA outside the root element");
        const std::size_t e = s_.find("]]>", k_);
        if (e == std::string_view::npos) fail("an unclosed CDATA section");
        if (!stack.back().children) stack.back().text += s_.substr(k_ + 9, e - k_ - 9);
        if (stack.back().text.size() > LONGEST_VALUE)
          throw Bad{line_, "an element's text of more than " + std::to_string(LONGEST_VALUE) + " characters"};
        advance(e + 3 - k_);
      } else if (at("<!")) {
        fail("a DOCTYPE or declaration is not read");
      } else if (at("</")) {
        const std::size_t e = s_.find('>', k_);
        if (e == std::string_view::npos) fail("an unclosed end tag");
        const std::string name = trim(s_.substr(k_ + 2, e - k_ - 2));
        if (stack.empty() || stack.back().name != name)
          fail("</" + name + "> does not close " + (stack.empty() ? std::string("an element") : "<" + stack.back().name + ">"));
        close(stack, current, omm_depth);
        advance(e + 1 - k_);
      } else {
        const int start_line = line_;
        std::size_t j = k_ + 1;
        while (j < s_.size() && !is_space(s_[j]) && s_[j] != '>' && s_[j] != '/') ++j;
        const std::string name(s_.substr(k_ + 1, j - k_ - 1));
        if (name.empty()) fail("a '<' that begins no element");
        // The attributes, read past: quoted values may hold '>'.
        char quote = 0;
        while (j < s_.size() && (quote || (s_[j] != '>'))) {
          if (quote && s_[j] == quote) quote = 0;
          else if (!quote && (s_[j] == '"' || s_[j] == '\'')) quote = s_[j];
          ++j;
        }
        if (j >= s_.size()) fail("an unclosed start tag <" + name);
        const bool empty = s_[j - 1] == '/';
        if (!stack.empty()) {
          stack.back().children = true;
          stack.back().text.clear();
        }
        if (stack.size() >= static_cast<std::size_t>(DEEPEST)) fail("elements nested deeper than " + std::to_string(DEEPEST));
        stack.push_back(Open{name, "", false});
        if (local(name) == "omm") {
          if (current) fail("an <omm> inside an <omm>");
          out_.records.push_back(Record{start_line, {}, "", 0});
          current = &out_.records.back();
          omm_depth = stack.size();
          open_ = true;
        }
        advance(j + 1 - k_);
        if (empty) close(stack, current, omm_depth);
      }
    }
    if (!stack.empty()) fail("<" + stack.back().name + "> is not closed");
  }
  void close(std::vector<Open>& stack, Record*& current, std::size_t& omm_depth) {
    Open e = std::move(stack.back());
    if (current && stack.size() == omm_depth) {
      current = nullptr;
      open_ = false;
    } else if (current && !e.children) {
      const std::string key = local(e.name);
      if (key != "COMMENT" && key != "USER_DEFINED") {
        const std::string value = trim(e.text);
        if (!value.empty()) add_field(*current, key, value, line_);
      }
    }
    stack.pop_back();
  }

  std::string_view s_;
  std::size_t k_ = 0;
  int line_ = 1;
  bool open_ = false;  // an <omm> not yet closed
  Records out_;
};

OmmFormat guess(std::string_view text) {
  std::size_t k = 0;
  while (k < text.size() && is_space(text[k])) ++k;
  if (k == text.size()) return OmmFormat::Csv;
  if (text[k] == '<') return OmmFormat::Xml;
  if (text[k] == '[' || text[k] == '{') return OmmFormat::Json;
  const std::size_t end = text.find('\n', k);
  const std::string_view first = text.substr(k, end == std::string_view::npos ? text.size() - k : end - k);
  if (first.find('=') != std::string_view::npos || first.rfind("COMMENT", 0) == 0) return OmmFormat::Kvn;
  return OmmFormat::Csv;
}

// The text of a real for the JSON: the shortest that reads back the same.
std::string shortest(long double v, const char* key) {
  if (!std::isfinite(v)) throw error(std::string("omm_json: ") + key + " = " + num(v) + " is not a finite number");
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

// A JSON string: quotes, backslashes and controls escaped, a byte that is
// not part of valid UTF-8 (a Latin-1 name, say) written as U+FFFD.
std::string json_text(std::string_view s) {
  std::string out = "\"";
  for (std::size_t k = 0; k < s.size();) {
    const auto c = static_cast<unsigned char>(s[k]);
    const std::size_t n = utf8_sequence_length(s, k);
    if (n == 0) {
      out += "\\ufffd";
      ++k;
      continue;
    }
    if (c == '"' || c == '\\') {
      out += '\\';
      out += s[k];
    } else if (c < 0x20 || c == 0x7F) {
      static const char hex[] = "0123456789abcdef";
      out += "\\u00";
      out += hex[c >> 4];
      out += hex[c & 15];
    } else {
      out += s.substr(k, n);
    }
    k += n;
  }
  return out + "\"";
}

std::string two(long long v) { return (v < 10 ? "0" : "") + std::to_string(v); }

}  // namespace

OmmFormat omm_format_from_name(std::string_view name) {
  const std::string n = upper(std::string(name));
  if (n == "AUTO") return OmmFormat::Auto;
  if (n == "XML") return OmmFormat::Xml;
  if (n == "KVN") return OmmFormat::Kvn;
  if (n == "CSV") return OmmFormat::Csv;
  if (n == "JSON") return OmmFormat::Json;
  throw error("omm_format_from_name: format = \"" + std::string(name) + "\" is not one of auto, xml, kvn, csv, json");
}

Catalogue read_omm(std::string_view text, OmmFormat format) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  if (format == OmmFormat::Auto) format = guess(text);
  Records rs;
  switch (format) {
    case OmmFormat::Xml: rs = Xml(text).read(); break;
    case OmmFormat::Json: rs = Json(text).read(); break;
    case OmmFormat::Kvn: rs = read_kvn(text); break;
    default: rs = read_csv(text); break;
  }
  Catalogue out;
  for (const Record& r : rs.records) {
    try {
      out.sets.push_back(to_set(r));
    } catch (const Bad& b) {
      CatalogueError e{b.line, -1, "", b.what};
      long long n = 0;
      if (const Field* f = r.find("NORAD_CAT_ID"); f && read_whole(f->value, 999999999, n)) e.satellite_number = static_cast<long>(n);
      if (const Field* f = r.find("OBJECT_NAME")) e.name = f->value;
      out.errors.push_back(std::move(e));
    }
  }
  if (rs.broken) out.errors.push_back(CatalogueError{rs.broken->first, -1, "", rs.broken->second});
  return out;
}

std::vector<TwoLineElements> parse_omm(std::string_view text, OmmFormat format) {
  Catalogue c = read_omm(text, format);
  if (!c.errors.empty())
    throw error("parse_omm: line " + std::to_string(c.errors.front().line) + ": " + c.errors.front().what);
  if (c.sets.empty()) throw error("parse_omm: no OMM in the text");
  std::vector<TwoLineElements> sets;
  sets.reserve(c.sets.size());
  for (auto& e : c.sets) sets.push_back(std::move(e.elements));
  return sets;
}

std::string omm_json(const TwoLineElements& s) {
  // The epoch: the day of the year, the time of day to the microsecond.
  if (s.epoch_year < 1957 || s.epoch_year > 2056)
    throw error("omm_json: epoch_year = " + std::to_string(s.epoch_year) + " is outside 1957 to 2056");
  const long long jan1 = internal::days_from_civil(s.epoch_year, 1, 1);
  const long long days = internal::days_from_civil(s.epoch_year + 1, 1, 1) - jan1;
  if (!(s.epoch_day >= 1.0L && s.epoch_day < static_cast<long double>(days + 1)))
    throw error("omm_json: epoch_day = " + num(s.epoch_day) + " is not in [1, " + std::to_string(days + 1) + ")");
  long long day = static_cast<long long>(std::floor(s.epoch_day));
  long long micro = static_cast<long long>(std::floor((s.epoch_day - static_cast<long double>(day)) * 86400.0E6L + 0.5L));
  if (micro >= 86400000000LL) {
    micro -= 86400000000LL;
    ++day;
  }
  long long y = 0, m = 0, d = 0;
  internal::civil_from_days(jan1 + day - 1, y, m, d);
  const long long sec = micro / 1000000, us = micro % 1000000;
  std::string frac = std::to_string(us);
  frac.insert(0, 6 - frac.size(), '0');
  const std::string epoch = std::to_string(y) + "-" + two(m) + "-" + two(d) + "T" + two(sec / 3600) + ":" +
                            two(sec / 60 % 60) + ":" + two(sec % 60) + "." + frac;
  // 58002B is 1958-002B.
  std::string id = s.international_designator;
  long long yy = 0, n = 0;
  if (id.size() >= 6 && id.size() <= 8 && digits_at(id, 0, 2, yy) && digits_at(id, 2, 3, n))
    id = std::to_string(yy >= 57 ? 1900 + yy : 2000 + yy) + "-" + id.substr(2, 3) + id.substr(5);

  std::string o = "{\"OBJECT_NAME\":" + json_text(s.name) + ",\"OBJECT_ID\":" + json_text(id) +
                  ",\"EPOCH\":\"" + epoch + "\"";
  o += ",\"MEAN_MOTION\":" + shortest(s.mean_motion, "mean_motion");
  o += ",\"ECCENTRICITY\":" + shortest(s.eccentricity, "eccentricity");
  o += ",\"INCLINATION\":" + shortest(s.inclination_deg, "inclination_deg");
  o += ",\"RA_OF_ASC_NODE\":" + shortest(s.node_deg, "node_deg");
  o += ",\"ARG_OF_PERICENTER\":" + shortest(s.arg_perigee_deg, "arg_perigee_deg");
  o += ",\"MEAN_ANOMALY\":" + shortest(s.mean_anomaly_deg, "mean_anomaly_deg");
  o += ",\"EPHEMERIS_TYPE\":" + std::to_string(s.ephemeris_type);
  o += ",\"CLASSIFICATION_TYPE\":" + json_text(std::string(1, s.classification));
  o += ",\"NORAD_CAT_ID\":" + std::to_string(s.satellite_number);
  o += ",\"ELEMENT_SET_NO\":" + std::to_string(s.element_number);
  o += ",\"REV_AT_EPOCH\":" + std::to_string(s.revolution_number);
  o += ",\"BSTAR\":" + shortest(s.bstar, "bstar");
  o += ",\"MEAN_MOTION_DOT\":" + shortest(s.mean_motion_dot, "mean_motion_dot");
  o += ",\"MEAN_MOTION_DDOT\":" + shortest(s.mean_motion_ddot, "mean_motion_ddot");
  return o + "}";
}

std::string omm_json(const std::vector<TwoLineElements>& sets) {
  std::string out = "[";
  for (std::size_t k = 0; k < sets.size(); ++k) out += (k ? ",\n" : "\n") + omm_json(sets[k]);
  return out + (sets.empty() ? "]\n" : "\n]\n");
}

}  // namespace satastro
