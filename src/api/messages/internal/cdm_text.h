// What the reader and the writer of conjunction data messages share: the
// text of keywords, values and units, the fault of a message's line, the
// numbers read whatever the C locale, the covariance's terms and units, and
// the hard-body radius of a "COMMENT HBR = ..." line.
#pragma once

#include <charconv>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include <satastro/error.h>

namespace satastro::cdm_internal {

inline constexpr std::size_t LONGEST_VALUE = 1000;

// ---- text -------------------------------------------------------------------------

inline bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }
inline bool is_digit(char c) { return c >= '0' && c <= '9'; }

inline std::string_view trim(std::string_view s) {
  while (!s.empty() && is_space(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_space(s.back())) s.remove_suffix(1);
  return s;
}

inline std::string upper(std::string_view s) {
  std::string u(s);
  for (char& c : u)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return u;
}

// A value in a message: quoted, cut after 40 characters, its control
// bytes shown as '?'.
inline std::string quoted(std::string_view v) {
  std::string s(v.substr(0, 40));
  for (char& c : s)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  return "\"" + s + (v.size() > 40 ? "...\"" : "\"");
}

// The shortest decimal text that reads back as the same 80-bit value.
inline std::string shortest(long double x) {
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

[[noreturn]] inline void fail(int line, const std::string& key, const std::string& what) {
  throw error("parse_cdm: line " + std::to_string(line) + ": " + (key.empty() ? "" : key + ": ") + what);
}

inline bool is_keyword(std::string_view k) {
  if (k.empty()) return false;
  for (const char c : k)
    if (!((c >= 'A' && c <= 'Z') || is_digit(c) || c == '_')) return false;
  return true;
}

inline bool read_real(std::string_view s, long double& v) {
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

// Units compared as the standard writes them, without blanks, in any case.
inline bool same_units(std::string_view given, std::string_view wanted) {
  std::string a, b;
  for (const char c : given)
    if (!is_space(c)) a += c;
  for (const char c : wanted)
    if (!is_space(c)) b += c;
  return upper(a) == upper(b);
}

// The covariance's rows and columns, and the units of each as a power of
// metres, seconds and kilograms: R T N (m), RDOT TDOT NDOT (m/s), DRG SRP
// (m^2/kg), THR (m/s^2).
inline constexpr const char* AXES[9] = {"R", "T", "N", "RDOT", "TDOT", "NDOT", "DRG", "SRP", "THR"};
inline constexpr int AXIS_M[9] = {1, 1, 1, 1, 1, 1, 2, 2, 1};
inline constexpr int AXIS_S[9] = {0, 0, 0, 1, 1, 1, 0, 0, 2};
inline constexpr int AXIS_KG[9] = {0, 0, 0, 0, 0, 0, 1, 1, 0};

inline int axis_index(std::string_view name) {
  for (int k = 0; k < 9; ++k)
    if (name == AXES[k]) return k;
  return -1;
}

inline std::string power(const char* unit, int n) { return n == 1 ? unit : std::string(unit) + "**" + std::to_string(n); }

// The units of a covariance term in the standard's notation: m**2,
// m**2/s, m**3/kg, m**3/(kg*s), m**4/kg**2, ...
inline std::string term_units(int row, int col) {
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
inline bool covariance_term(const std::string& key, int& row, int& col) {
  if (key.size() < 4 || key[0] != 'C') return false;
  const std::size_t u = key.find('_');
  if (u == std::string::npos) return false;
  row = axis_index(std::string_view(key).substr(1, u - 1));
  col = axis_index(std::string_view(key).substr(u + 1));
  return row >= 0 && col >= 0 && col <= row;
}

inline std::string term_name(int row, int col) { return std::string("C") + AXES[row] + "_" + AXES[col]; }

// The hard-body radius of a comment "HBR = 10 [m]"; false when the comment
// is not about it.
inline bool hbr_comment(const Field& f, long double& hbr) {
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

// A moment's text (YYYY-MM-DDThh:mm:ss[.f] or YYYY-DDDThh:mm:ss[.f], a
// final Z taken) as YYYY-MM-DDThh:mm:ss[.f] for Time::parse; "" when it is
// of neither form.
inline std::string calendar_text(std::string_view s) {
  if (!s.empty() && (s.back() == 'Z' || s.back() == 'z')) s.remove_suffix(1);
  const std::size_t t = s.find('T');
  const auto leap = [](long y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; };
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
    const auto two = [](long v) { return std::string(1, static_cast<char>('0' + v / 10)) + static_cast<char>('0' + v % 10); };
    return std::string(s.substr(0, 4)) + "-" + two(m + 1) + "-" + two(d) + std::string(s.substr(8));
  }
  if (t == 10) return std::string(s);
  return "";
}

}  // namespace satastro::cdm_internal
