// OMM: the keywords of a message into a set, the EPOCH read and written,
// the form told from the text (UTF-16 read as UTF-8), and the keywords of a
// set as every writer writes them. The forms' own readers and writers are
// in omm_json.cpp, omm_xml.cpp, omm_kvn.cpp and omm_csv.cpp.
#include <satastro/omm.h>
#include <satastro/utf8.h>

#include <charconv>
#include <cmath>
#include <utility>

#include <satastro/error.h>

#include "../internal/common.h"
#include "internal/omm_common.h"

namespace satastro {

namespace omm_internal {

using internal::num;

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

std::size_t characters(std::string_view s) {
  std::size_t n = 0;
  for (std::size_t k = 0; k < s.size(); ++n) {
    const std::size_t len = utf8_sequence_length(s, k);
    k += len == 0 ? 1 : len;
  }
  return n;
}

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

void put_utf8(std::string& out, unsigned long c) {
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

void add_field(Record& r, std::string key, std::string value, int line) {
  if (const std::size_t n = characters(value); n > LONGEST_VALUE) {
    r.fail(line, key + ": a value of " + std::to_string(n) + " characters, more than " + std::to_string(LONGEST_VALUE));
    return;
  }
  if (const Field* before = r.find(key)) {
    r.fail(line, key + " is given twice (lines " + std::to_string(before->line) + " and " + std::to_string(line) + ")");
    return;
  }
  r.add(Field{std::move(key), std::move(value), line});
}

std::string plain_text(std::string_view s) {
  std::string out;
  for (std::size_t k = 0; k < s.size();) {
    const std::size_t n = utf8_sequence_length(s, k);
    const auto c = static_cast<unsigned char>(s[k]);
    if (n == 0 || (c < 0x20 && c != '\t')) {
      out += "\xEF\xBF\xBD";
      ++k;
      continue;
    }
    out += s.substr(k, n);
    k += n;
  }
  return out;
}

namespace {

// The decimals of the second an EPOCH may have: enough for every 80-bit
// day of the year (its unit in the last place, 1.1E-19 day at day 1, is
// 9.4E-15 s).
constexpr std::size_t MOST_SECOND_DECIMALS = 18;

// The text of a value in a message: quoted, cut after 40 characters.
std::string quoted(const std::string& v) {
  return "\"" + (v.size() > 40 ? v.substr(0, 40) + "..." : v) + "\"";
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
  // The decimals of the second.
  std::string_view fraction;
  if (k < s.size()) {
    if (s[k] != '.') return form;
    ++k;
    if (k == s.size()) return form;
    fraction = s.substr(k);
    if (fraction.size() > MOST_SECOND_DECIMALS)
      return "has more than " + std::to_string(MOST_SECOND_DECIMALS) + " decimals of the second";
    for (const char c : fraction)
      if (!is_digit(c)) return form;
  }
  if (y < 1957 || y > 2056) return "is outside 1957 to 2056";
  // The fraction of the day, the seconds of the day with their decimals
  // over 86400, by long division, digit by digit: exact to 80 digits (past
  // every halfway point between 80-bit values), a final 1 standing for a
  // remainder beyond them, so that the text rounds as the exact quotient.
  std::string text = std::to_string(doy) + ".";
  unsigned long r = static_cast<unsigned long>(hh * 3600 + mm * 60 + ss);
  std::size_t j = 0;
  bool inexact = true;
  for (int n = 0; n < 80; ++n) {
    const unsigned long digit = j < fraction.size() ? static_cast<unsigned long>(fraction[j++] - '0') : 0;
    r = r * 10 + digit;
    text += static_cast<char>('0' + r / 86400);
    r %= 86400;
    if (r == 0 && j == fraction.size()) {
      inexact = false;
      break;
    }
  }
  if (inexact) text += '1';
  std::from_chars(text.data(), text.data() + text.size(), day, std::chars_format::fixed);
  // The last instant of a year may round to its end, day 1 of the next.
  if (day == static_cast<long double>((leap(y) ? 366 : 365) + 1)) {
    if (y == 2056) return "is outside 1957 to 2056";
    ++y;
    day = 1.0L;
  }
  year = static_cast<int>(y);
  return "";
}

// ---- a message's keywords into a set -------------------------------------------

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
    // Empty or blank: the blank classification of a two-line set.
    const std::string v = trim(f->value);
    if (v.size() > 1 || (v.size() == 1 && (v[0] < '!' || v[0] > '~')))
      throw bad(*f, "is not one printable character (or blank)");
    e.classification = v.empty() ? ' ' : v[0];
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

// The text of a real: the shortest that reads back the same.
std::string shortest(long double v, const char* who, const char* key) {
  if (!std::isfinite(v)) throw error(std::string(who) + ": " + key + " = " + num(v) + " is not a finite number");
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

std::string two(long long v) {
  std::string t = std::to_string(v);
  if (t.size() < 2) t.insert(t.begin(), '0');
  return t;
}

// A decimal text of digits and a point, plus one in its last digit.
std::string step_digits(std::string d) {
  for (std::size_t k = d.size(); k > 0; --k) {
    char& c = d[k - 1];
    if (c == '.') continue;
    if (c != '9') {
      ++c;
      return d;
    }
    c = '0';
  }
  return "1" + d;
}

// The seconds of the day of a fraction of a day f in [0, 1) of an epoch
// day of at least 1, exactly, as "s.ddd...": f is a multiple of 2^-63 (the
// unit in the last place of a day of at least 1), m / 2^63, so the seconds
// are m * 675 / 2^56, formed in 64-bit integers, their decimals all
// written (at most 56).
std::string exact_seconds(long double f) {
  const auto m = static_cast<unsigned long long>(f * 9223372036854775808.0L);  // f * 2^63, exact
  const unsigned long long a = m >> 20, b = m & ((1ULL << 20) - 1);
  const unsigned long long p = a * 675, q = b * 675;  // m * 675 = p * 2^20 + q
  const unsigned long long mask = (1ULL << 56) - 1;
  const unsigned long long r = ((p & ((1ULL << 36) - 1)) << 20) + q;
  const unsigned long long whole = (p >> 36) + (r >> 56);
  unsigned long long rest = r & mask;
  std::string out = std::to_string(whole) + ".";
  while (rest != 0) {
    rest *= 10;
    out += static_cast<char>('0' + (rest >> 56));
    rest &= mask;
  }
  return out;
}

// A decimal text ("s.ddd") rounded half up to n decimals, n at least 1.
std::string rounded_to(const std::string& exact, std::size_t n) {
  const std::size_t point = exact.find('.');
  std::string t = exact.substr(0, point + 1 + n);
  t.append(point + 1 + n - t.size(), '0');
  if (exact.size() > point + 1 + n && exact[point + 1 + n] >= '5') t = step_digits(t);
  return t;
}

// The EPOCH of a set: YYYY-MM-DDThh:mm:ss with the fewest decimals of the
// second, 6 at least, that read_epoch turns back into the same year and
// epoch_day, bit for bit (a day of the year read from an EPOCH comes back
// with the digits it was read with; a day of two-line columns, eight
// decimals, in microseconds). The decimals are those of the exact seconds
// of the day rounded, which at 15 decimals are always within the half unit
// of the day.
std::string epoch_text(const TwoLineElements& s, const char* who) {
  if (s.epoch_year < 1957 || s.epoch_year > 2056)
    throw error(std::string(who) + ": epoch_year = " + std::to_string(s.epoch_year) + " is outside 1957 to 2056");
  const long long jan1 = internal::days_from_civil(s.epoch_year, 1, 1);
  const long long days = internal::days_from_civil(s.epoch_year + 1, 1, 1) - jan1;
  if (!(s.epoch_day >= 1.0L && s.epoch_day < static_cast<long double>(days + 1)))
    throw error(std::string(who) + ": epoch_day = " + num(s.epoch_day) + " is not in [1, " + std::to_string(days + 1) +
                ")");
  const long long day = static_cast<long long>(std::floor(s.epoch_day));
  const std::string seconds = exact_seconds(s.epoch_day - static_cast<long double>(day));
  // The text of a day of the year and the seconds of its day ("sssss.fff").
  const auto form = [&](long long d, const std::string& sec) {
    const std::size_t point = sec.find('.');
    long long whole = 0;
    std::from_chars(sec.data(), sec.data() + point, whole);
    if (whole >= 86400) {
      whole -= 86400;
      ++d;
    }
    long long y = 0, m = 0, dd = 0;
    internal::civil_from_days(jan1 + d - 1, y, m, dd);
    return std::to_string(y) + "-" + two(m) + "-" + two(dd) + "T" + two(whole / 3600) + ":" + two(whole / 60 % 60) +
           ":" + two(whole % 60) + sec.substr(point);
  };
  for (std::size_t n = 6; n <= MOST_SECOND_DECIMALS; ++n) {
    const std::string text = form(day, rounded_to(seconds, n));
    int year = 0;
    long double back = 0.0L;
    if (read_epoch(text, year, back).empty() && year == s.epoch_year && back == s.epoch_day) return text;
  }
  return form(day, rounded_to(seconds, MOST_SECOND_DECIMALS));
}

// OBJECT_ID from a designator: 58002B is 1958-002B; another designator as
// it is.
std::string object_id(const std::string& id) {
  long long yy = 0, n = 0;
  if (id.size() >= 6 && id.size() <= 8 && digits_at(id, 0, 2, yy) && digits_at(id, 2, 3, n))
    return std::to_string(yy >= 57 ? 1900 + yy : 2000 + yy) + "-" + id.substr(2, 3) + id.substr(5);
  return id;
}

bool utf16_at(std::string_view text, bool& big_endian) {
  if (text.size() >= 2 && static_cast<unsigned char>(text[0]) == 0xFF && static_cast<unsigned char>(text[1]) == 0xFE) {
    big_endian = false;
    return true;
  }
  if (text.size() >= 2 && static_cast<unsigned char>(text[0]) == 0xFE && static_cast<unsigned char>(text[1]) == 0xFF) {
    big_endian = true;
    return true;
  }
  // Without a byte-order mark: an ASCII first character with a NUL beside it.
  if (text.size() >= 2 && (text[0] == '\0') != (text[1] == '\0')) {
    big_endian = text[0] == '\0';
    return true;
  }
  return false;
}


// UTF-16 as UTF-8, the byte-order mark dropped, a lone surrogate as U+FFFD.
std::string utf8_of_utf16(std::string_view text, bool big_endian) {
  const auto unit = [&](std::size_t k) {
    const auto a = static_cast<unsigned char>(text[k]), b = static_cast<unsigned char>(text[k + 1]);
    return big_endian ? (static_cast<unsigned long>(a) << 8) | b : (static_cast<unsigned long>(b) << 8) | a;
  };
  std::string out;
  out.reserve(text.size() / 2);
  std::size_t k = 0;
  if (text.size() >= 2 && unit(0) == 0xFEFF) k = 2;
  for (; k + 1 < text.size(); k += 2) {
    unsigned long c = unit(k);
    if (c >= 0xD800 && c < 0xDC00 && k + 3 < text.size() && unit(k + 2) >= 0xDC00 && unit(k + 2) < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (unit(k + 2) - 0xDC00);
      k += 2;
    } else if (c >= 0xD800 && c < 0xE000) {
      c = 0xFFFD;
    }
    put_utf8(out, c);
  }
  return out;
}

}  // namespace

void Sink::take(const Record& r) {
  ++taken_;
  try {
    out_.sets.push_back(to_set(r));
  } catch (const Bad& b) {
    CatalogueError e{b.line, -1, "", b.what};
    long long n = 0;
    if (const Field* f = r.find("NORAD_CAT_ID"); f && read_whole(f->value, 999999999, n))
      e.satellite_number = static_cast<long>(n);
    if (const Field* f = r.find("OBJECT_NAME")) e.name = f->value;
    out_.errors.push_back(std::move(e));
  }
}

// The keywords of a set in CelesTrak's order, OBJECT_NAME to
// MEAN_MOTION_DDOT.
std::vector<Written> written(const TwoLineElements& s, const char* who) {
  if (const std::size_t n = characters(s.name); n > LONGEST_VALUE)
    throw error(std::string(who) + ": name of " + std::to_string(n) + " characters is longer than the " +
                std::to_string(LONGEST_VALUE) + " an OMM value holds");
  if (const std::size_t n = characters(s.international_designator); n > LONGEST_VALUE)
    throw error(std::string(who) + ": international_designator of " + std::to_string(n) +
                " characters is longer than the " + std::to_string(LONGEST_VALUE) + " an OMM value holds");
  return {
      {"OBJECT_NAME", s.name, true},
      {"OBJECT_ID", object_id(s.international_designator), true},
      {"EPOCH", epoch_text(s, who), true},
      {"MEAN_MOTION", shortest(s.mean_motion, who, "mean_motion"), false},
      {"ECCENTRICITY", shortest(s.eccentricity, who, "eccentricity"), false},
      {"INCLINATION", shortest(s.inclination_deg, who, "inclination_deg"), false},
      {"RA_OF_ASC_NODE", shortest(s.node_deg, who, "node_deg"), false},
      {"ARG_OF_PERICENTER", shortest(s.arg_perigee_deg, who, "arg_perigee_deg"), false},
      {"MEAN_ANOMALY", shortest(s.mean_anomaly_deg, who, "mean_anomaly_deg"), false},
      {"EPHEMERIS_TYPE", std::to_string(s.ephemeris_type), false},
      {"CLASSIFICATION_TYPE", std::string(1, s.classification), true},
      {"NORAD_CAT_ID", std::to_string(s.satellite_number), false},
      {"ELEMENT_SET_NO", std::to_string(s.element_number), false},
      {"REV_AT_EPOCH", std::to_string(s.revolution_number), false},
      {"BSTAR", shortest(s.bstar, who, "bstar"), false},
      {"MEAN_MOTION_DOT", shortest(s.mean_motion_dot, who, "mean_motion_dot"), false},
      {"MEAN_MOTION_DDOT", shortest(s.mean_motion_ddot, who, "mean_motion_ddot"), false},
  };
}

}  // namespace omm_internal

using namespace omm_internal;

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
  Catalogue out;
  // UTF-16 (Windows' "Unicode" text) is read as the UTF-8 it stands for.
  std::string converted;
  if (bool big = false; utf16_at(text, big)) {
    if (text.size() % 2 != 0) {
      out.errors.push_back(CatalogueError{1, -1, "",
                                          std::string("the text is UTF-16 (") + (big ? "big" : "little") +
                                              "-endian) of an odd number of bytes: it is cut short"});
      return out;
    }
    converted = utf8_of_utf16(text, big);
    text = converted;
  }
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  if (format == OmmFormat::Auto) format = guess(text);
  Sink sink(out);
  switch (format) {
    case OmmFormat::Xml: read_xml(text, sink); break;
    case OmmFormat::Json: read_json(text, sink); break;
    case OmmFormat::Kvn: read_kvn(text, sink); break;
    default: read_csv(text, sink); break;
  }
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

std::string write_omm(const std::vector<TwoLineElements>& sets, OmmFormat format) {
  switch (format) {
    case OmmFormat::Xml: return omm_xml(sets);
    case OmmFormat::Kvn: return omm_kvn(sets);
    case OmmFormat::Csv: return omm_csv(sets);
    default: return omm_json(sets);
  }
}

}  // namespace satastro
