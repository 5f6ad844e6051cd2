#include <satastro/tle.h>

#include <charconv>
#include <cmath>
#include <optional>
#include <utility>

#include <satastro/error.h>
#include <satastro/uncontyp.h>
#include <satastro/unfornor.h>
#include <satastro/unforvec.h>
#include <satastro/unmathfn.h>

#include "../internal/common.h"

namespace satastro {

namespace {

using internal::days_from_civil;
using internal::MJDOF1970;
using internal::from_lib;
using internal::num;
using internal::to_lib;

bool finite(const Vec3& v) { return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]); }



// The Gregorian year of a day count from 1970 January 1.
long long year_from_days(long long z) {
  long long y, m, d;
  internal::civil_from_days(z, y, m, d);
  return y;
}


// MJD of 0 h on 1 January of a year.
long long mjd_of_january_1(long long year) { return days_from_civil(year, 1, 1) + MJDOF1970; }

int days_in_year(long long year) {
  return static_cast<int>(mjd_of_january_1(year + 1) - mjd_of_january_1(year));
}

// The checksum of the first 68 columns: the digits plus one per '-', mod 10.
int checksum(std::string_view line) {
  int sum = 0;
  for (std::size_t k = 0; k < 68 && k < line.size(); ++k) {
    const char c = line[k];
    if (c >= '0' && c <= '9') sum += c - '0';
    if (c == '-') ++sum;
  }
  return sum % 10;
}

std::string trim(std::string_view s) {
  std::size_t a = 0, b = s.size();
  while (a < b && (s[a] == ' ' || s[a] == '\t' || s[a] == '\r')) ++a;
  while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t' || s[b - 1] == '\r')) --b;
  return std::string(s.substr(a, b - a));
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// A decimal text [+-]digits[.digits] (at least one digit) as the nearest
// long double, independently of the C locale; false when it is not one.
bool read_decimal(std::string_view s, long double& v, int* decimals = nullptr) {
  std::size_t k = 0;
  const bool minus = k < s.size() && s[k] == '-';
  if (k < s.size() && (s[k] == '+' || s[k] == '-')) ++k;
  const std::size_t start = k;
  int digits = 0, after = 0;
  while (k < s.size() && is_digit(s[k])) ++k, ++digits;
  if (k < s.size() && s[k] == '.') {
    ++k;
    while (k < s.size() && is_digit(s[k])) ++k, ++digits, ++after;
  }
  if (digits == 0 || k != s.size()) return false;
  // from_chars takes no '+' and no '-' before a point alone; the sign is
  // put back on the magnitude.
  const auto r = std::from_chars(s.data() + start, s.data() + s.size(), v, std::chars_format::fixed);
  if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return false;
  if (minus) v = -v;
  if (decimals) *decimals = after;
  return true;
}

// One line of a set being read: its text and its number in the input. A
// fault is thrown as a LineFault and becomes a CatalogueError.
struct LineFault {
  int line;
  std::string what;
};

class Reader {
 public:
  Reader(std::string_view text, int number) : text_(text), number_(number) {}

  [[noreturn]] void fail(const std::string& what) const { throw LineFault{number_, what}; }

  // Columns a to b (1-based, inclusive).
  std::string_view cols(int a, int b) const {
    return text_.substr(static_cast<std::size_t>(a - 1), static_cast<std::size_t>(b - a + 1));
  }

  [[noreturn]] void bad_field(int a, int b, const char* name, const std::string& what) const {
    fail("columns " + std::to_string(a) + "-" + std::to_string(b) + " (" + name + ") \"" +
         std::string(cols(a, b)) + "\" " + what);
  }

  // A decimal number: blanks around [+-]digits[.digits], at least one digit.
  long double decimal(int a, int b, const char* name) const {
    long double v = 0.0L;
    if (!read_decimal(trim(cols(a, b)), v)) bad_field(a, b, name, "is not a number");
    return v;
  }

  // A whole number of digits with blanks around; a blank field is 0 when
  // BLANKOK.
  long integer(int a, int b, const char* name, bool blankok = false) const {
    const std::string s = trim(cols(a, b));
    if (s.empty() && blankok) return 0;
    if (s.empty()) bad_field(a, b, name, "is blank");
    long v = 0;
    for (const char c : s) {
      if (!is_digit(c)) bad_field(a, b, name, "is not a whole number");
      v = v * 10 + (c - '0');
    }
    return v;
  }

  // The assumed-decimal form "+ddddd-e": +-0.ddddd times 10^(+-e).
  long double exponent_form(int a, const char* name) const {
    const int b = a + 7;
    const std::string_view s = cols(a, b);
    bool ok = (s[0] == ' ' || s[0] == '+' || s[0] == '-') && (s[6] == '+' || s[6] == '-' || s[6] == ' ') &&
              is_digit(s[7]);
    for (std::size_t k = 1; k <= 5; ++k) ok = ok && is_digit(s[k]);
    if (!ok) bad_field(a, b, name, "is not of the form \"+ddddd-e\"");
    std::string t = "0.";
    t += s.substr(1, 5);
    t += 'e';
    t += s[6] == '-' ? '-' : '+';
    t += s[7];
    long double v = 0.0L;
    std::from_chars(t.data(), t.data() + t.size(), v, std::chars_format::scientific);
    return s[0] == '-' ? -v : v;
  }

  void check_length_and_sum(bool verify) const {
    if (text_.size() < 69)
      fail(std::to_string(text_.size()) + " characters, a line of a set has at least 69");
    if (!verify) return;
    const char c = text_[68];
    if (!is_digit(c)) fail("column 69 (checksum) \"" + std::string(1, c) + "\" is not a digit");
    const int computed = checksum(text_);
    if (c - '0' != computed)
      fail("checksum " + std::string(1, c) + " in column 69 does not match the computed " + std::to_string(computed));
  }

  int number() const { return number_; }
  std::string_view text() const { return text_; }

 private:
  std::string_view text_;
  int number_;
};

bool starts_line(std::string_view s, char c) { return s.size() >= 2 && s[0] == c && s[1] == ' '; }

bool blank_char(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// The value of an Alpha-5 letter: A = 10 ... Z = 33, I and O left out (they
// read as 1 and 0); -1 for any other character.
int alpha5_value(char c) {
  if (c < 'A' || c > 'Z' || c == 'I' || c == 'O') return -1;
  return 10 + (c - 'A') - (c > 'I' ? 1 : 0) - (c > 'O' ? 1 : 0);
}

constexpr long LARGEST_CATALOGUE_NUMBER = 339999;  // Z9999

// The catalogue number of columns 3-7: five digits (blanks before them
// allowed), or the Alpha-5 form, a letter and four digits for 100000 to
// 339999; -1 where it is neither.
long catalogue_number(std::string_view field) {
  if (field.size() != 5) return -1;
  if (const int a = alpha5_value(field[0]); a >= 0) {
    long v = a;
    for (const char c : field.substr(1)) {
      if (!is_digit(c)) return -1;
      v = v * 10 + (c - '0');
    }
    return v;
  }
  long v = 0;
  int digits = 0;
  for (const char c : field) {
    if (c == ' ' && digits == 0) continue;
    if (!is_digit(c)) return -1;
    v = v * 10 + (c - '0');
    ++digits;
  }
  return digits ? v : -1;
}

// The catalogue number of a line 1 or 2 for a message, -1 where columns 3-7
// are not one.
long number_of(std::string_view line) { return line.size() < 7 ? -1 : catalogue_number(line.substr(2, 5)); }

// Columns 3-7 of a line of a set, read.
long satellite_number(const Reader& l) {
  const long v = catalogue_number(l.cols(3, 7));
  if (v < 0)
    l.bad_field(3, 7, "satellite number",
                "is not a number of five digits or Alpha-5 (a letter, not I or O, and four digits)");
  return v;
}

// The first derivative field: a sign or blank, a point and at most the 8
// decimals of its columns (a leading 0 before the point taken).
long double first_derivative(const Reader& l) {
  const char* name = "first derivative of the mean motion / 2";
  const std::string s = trim(l.cols(34, 43));
  long double v = 0.0L;
  int decimals = 0;
  if (!read_decimal(s, v, &decimals)) l.bad_field(34, 43, name, "is not a number");
  if (decimals > 8) l.bad_field(34, 43, name, "has more than the 8 decimals of its columns");
  if (!(std::fabs(v) < 1.0L)) l.bad_field(34, 43, name, "is not below 1 in magnitude");
  return v;
}

TwoLineElements read_set(const Reader& l1, const Reader& l2, const TleReadOptions& options) {
  l1.check_length_and_sum(options.verify_checksums);
  l2.check_length_and_sum(options.verify_checksums);
  TwoLineElements e;
  e.satellite_number = satellite_number(l1);
  e.classification = l1.cols(8, 8)[0];
  if (e.classification < '!' || e.classification > '~') {
    if (e.classification != ' ') l1.bad_field(8, 8, "classification", "is not a printable character");
  }
  e.international_designator = trim(l1.cols(10, 17));
  const std::string_view yy = l1.cols(19, 20);
  if (!is_digit(yy[0]) || !is_digit(yy[1])) l1.bad_field(19, 20, "epoch year", "is not two digits");
  const int y = (yy[0] - '0') * 10 + (yy[1] - '0');
  e.epoch_year = y >= 57 ? 1900 + y : 2000 + y;
  e.epoch_day = l1.decimal(21, 32, "epoch day");
  if (!(e.epoch_day >= 1.0L && e.epoch_day < static_cast<long double>(days_in_year(e.epoch_year) + 1)))
    l1.bad_field(21, 32, "epoch day",
                 "is not in [1, " + std::to_string(days_in_year(e.epoch_year) + 1) + ") for " +
                     std::to_string(e.epoch_year));
  e.mean_motion_dot = first_derivative(l1);
  e.mean_motion_ddot = l1.exponent_form(45, "second derivative of the mean motion / 6");
  e.bstar = l1.exponent_form(54, "B*");
  e.ephemeris_type = static_cast<int>(l1.integer(63, 63, "ephemeris type", true));
  e.element_number = static_cast<int>(l1.integer(65, 68, "element number", true));

  const long sat2 = satellite_number(l2);
  if (sat2 != e.satellite_number)
    l2.fail("columns 3-7: satellite number " + std::to_string(sat2) + " is not the " +
            std::to_string(e.satellite_number) + " of line " + std::to_string(l1.number()));
  e.inclination_deg = l2.decimal(9, 16, "inclination");
  e.node_deg = l2.decimal(18, 25, "right ascension of the node");
  const std::string_view ecc = l2.cols(27, 33);
  for (const char c : ecc)
    if (!is_digit(c)) l2.bad_field(27, 33, "eccentricity", "is not seven digits");
  const std::string ecc_text = "0." + std::string(ecc);
  std::from_chars(ecc_text.data(), ecc_text.data() + ecc_text.size(), e.eccentricity, std::chars_format::fixed);
  e.arg_perigee_deg = l2.decimal(35, 42, "argument of perigee");
  e.mean_anomaly_deg = l2.decimal(44, 51, "mean anomaly");
  e.mean_motion = l2.decimal(53, 63, "mean motion");
  // The angles as the format bounds them.
  if (!(e.inclination_deg >= 0.0L && e.inclination_deg <= 180.0L))
    l2.bad_field(9, 16, "inclination", "is not in 0 to 180 degrees");
  if (!(e.node_deg >= 0.0L && e.node_deg <= 360.0L))
    l2.bad_field(18, 25, "right ascension of the node", "is not in 0 to 360 degrees");
  if (!(e.arg_perigee_deg >= 0.0L && e.arg_perigee_deg <= 360.0L))
    l2.bad_field(35, 42, "argument of perigee", "is not in 0 to 360 degrees");
  if (!(e.mean_anomaly_deg >= 0.0L && e.mean_anomaly_deg <= 360.0L))
    l2.bad_field(44, 51, "mean anomaly", "is not in 0 to 360 degrees");
  if (!(e.mean_motion > 0.0L && e.mean_motion < 100.0L))
    l2.bad_field(53, 63, "mean motion", "is not above 0 and below 100 revolutions per day");
  e.revolution_number = l2.integer(64, 68, "revolution number", true);
  return e;
}

// Formatting of lines(): each field checked to fit its columns.
[[noreturn]] void unfit(const char* name, const std::string& value, const char* columns) {
  throw error(std::string("TwoLineElements::lines: ") + name + " = " + value + " does not fit columns " + columns);
}

// v with the given decimals, right-aligned in width (the C locale's
// "%*.*Lf", written without it).
std::string fixed_text(long double v, int decimals) {
  char buf[128];
  const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
  return r.ec == std::errc() ? std::string(buf, r.ptr) : std::string();
}

std::string padded(std::string s, int width, char fill = ' ') {
  if (static_cast<int>(s.size()) < width) s.insert(0, static_cast<std::size_t>(width) - s.size(), fill);
  return s;
}

std::string fixed(long double v, int width, int decimals, const char* name, const char* columns) {
  if (!std::isfinite(v) || v < 0.0L) unfit(name, num(v), columns);
  const std::string s = padded(fixed_text(v, decimals), width);
  if (static_cast<int>(s.size()) != width) unfit(name, num(v), columns);
  return s;
}

// The text of v at the format's decimals, or, where that does not read back
// as v, at the fewest more decimals that fit the columns and do (the point
// leading where "0." would not fit), so that a field read with more
// decimals than the format's is written back as it was read. A value that
// no text of the columns holds (one computed, not read) is rounded to the
// format's decimals. Empty when even those do not fit.
std::string exact_text(long double v, int width, int decimals) {
  std::string s = fixed_text(v, decimals);
  long double back = 0.0L;
  if (static_cast<int>(s.size()) > width || (read_decimal(s, back) && back == v)) return s;
  for (int n = decimals + 1; n < width; ++n) {
    std::string t = fixed_text(v, n);
    if (static_cast<int>(t.size()) > width && t.rfind("0.", 0) == 0) t.erase(0, 1);
    if (static_cast<int>(t.size()) > width) break;
    if (read_decimal(t, back) && back == v) return t;
  }
  return s;
}

// fixed(), the digits read kept where the columns hold them (exact_text).
std::string exact(long double v, int width, int decimals, const char* name, const char* columns) {
  if (!std::isfinite(v) || v < 0.0L) unfit(name, num(v), columns);
  const std::string s = padded(exact_text(v, width, decimals), width);
  if (static_cast<int>(s.size()) != width) unfit(name, num(v), columns);
  return s;
}

std::string whole(long v, int width, long max, const char* name, const char* columns, bool zeros = false) {
  if (v < 0 || v > max) unfit(name, std::to_string(v), columns);
  return padded(std::to_string(v), width, zeros ? '0' : ' ');
}

// The first derivative field, " .dddddddd" or "-.dddddddd".
std::string derivative(long double v) {
  if (!std::isfinite(v)) unfit("mean_motion_dot", num(v), "34-43");
  const std::string s = fixed_text(std::fabs(v), 8);
  if (s.size() != 10 || s[0] != '0') unfit("mean_motion_dot", num(v), "34-43");
  const bool zero = s == "0.00000000";
  return (v < 0.0L && !zero ? "-" : " ") + s.substr(1);
}

// The assumed-decimal form "+ddddd-e"; magnitudes below 1E-10 (beyond the
// form's exponent) with the digits the form holds at exponent -9 (0.00001E-9
// the least), those below half of that as 0.
std::string exponent_form(long double v, const char* name, const char* columns) {
  if (!std::isfinite(v)) unfit(name, num(v), columns);
  if (v == 0.0L) return " 00000-0";
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::scientific, 4);
  const std::string s(buf, r.ptr);  // d.dddde+XX
  int e = 0;
  std::from_chars(s.data() + 8, s.data() + s.size(), e);
  if (s[7] == '-') e = -e;
  e += 1;
  if (e > 9) unfit(name, num(v), columns);
  if (e < -9) {
    const std::string t = fixed_text(std::fabs(v), 14);  // 0.000000000ddddd
    if (t.size() != 16 || t.substr(11) == "00000") return " 00000-0";
    return std::string(1, v < 0.0L ? '-' : ' ') + t.substr(11) + "-9";
  }
  std::string out;
  out += v < 0.0L ? '-' : ' ';
  out += s[0];
  out += s.substr(2, 4);
  out += e < 0 ? '-' : '+';
  out += static_cast<char>('0' + (e < 0 ? -e : e));
  return out;
}

// The lines of a text with their numbers: a byte-order mark dropped, CR LF
// taken as LF, blanks before a line dropped; blank and comment lines left
// out.
std::vector<Reader> meaningful_lines(std::string_view text) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  std::vector<Reader> lines;
  int number = 0;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    ++number;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    while (!line.empty() && blank_char(line.front())) line.remove_prefix(1);
    if (line.empty() || line.front() == '#') continue;
    bool all_blank = true;
    for (const char c : line) all_blank = all_blank && blank_char(c);
    if (all_blank) continue;
    lines.emplace_back(line, number);
  }
  return lines;
}

constexpr std::size_t LONGEST_LINE = 4096;

}  // namespace

ConditionVector to_condition_vector(const Vec3& position, const Vec3& velocity, bool meridian) {
  const char* who = "to_condition_vector";
  internal::require_finite(who, "position", position);
  internal::require_finite(who, "velocity", velocity);
  ConditionVector c;
  if (meridian)
    CARTTOCONZ(to_lib(position), to_lib(velocity), c.range_km, c.speed_km_s, c.flight_path_rad, c.inclination_rad,
               c.node_rad, c.arg_latitude_rad);
  else
    CARTTOCOND(to_lib(position), to_lib(velocity), c.range_km, c.speed_km_s, c.flight_path_rad, c.inclination_rad,
               c.node_rad, c.arg_latitude_rad);
  if (std::isnan(c.flight_path_rad) || std::isnan(c.inclination_rad) || std::isnan(c.node_rad) ||
      std::isnan(c.arg_latitude_rad)) {
    const char* cause = c.range_km == 0.0L    ? "a zero position"
                        : c.speed_km_s == 0.0L ? "a zero velocity"
                                               : "motion along the radius (zero angular momentum)";
    throw error(std::string(who) + ": the flight-path angle and the orbit's plane do not exist for " + cause);
  }
  return c;
}

std::array<Vec3, 2> from_condition_vector(const ConditionVector& c, bool meridian) {
  const std::pair<const char*, long double> fields[] = {
      {"range_km", c.range_km},           {"speed_km_s", c.speed_km_s},
      {"flight_path_rad", c.flight_path_rad}, {"inclination_rad", c.inclination_rad},
      {"node_rad", c.node_rad},           {"arg_latitude_rad", c.arg_latitude_rad}};
  for (const auto& [name, value] : fields)
    if (!std::isfinite(value))
      throw error(std::string("from_condition_vector: ") + name + " = " + num(value) + " is not a finite number");
  TVECT3 r, v;
  if (meridian)
    CONZTOCART(c.range_km, c.speed_km_s, c.flight_path_rad, c.inclination_rad, c.node_rad, c.arg_latitude_rad, r, v);
  else
    CONDTOCART(c.range_km, c.speed_km_s, c.flight_path_rad, c.inclination_rad, c.node_rad, c.arg_latitude_rad, r, v);
  return {from_lib(r), from_lib(v)};
}

Time TwoLineElements::epoch() const {
  return Time::from_mjd(static_cast<long double>(mjd_of_january_1(epoch_year) - 1) + epoch_day, Scale::UTC);
}

State TwoLineElements::state_at(const Time& t) const {
  const char* who = "TwoLineElements::state_at";
  const std::pair<const char*, long double> fields[] = {
      {"inclination_deg", inclination_deg}, {"node_deg", node_deg},
      {"eccentricity", eccentricity},       {"arg_perigee_deg", arg_perigee_deg},
      {"mean_anomaly_deg", mean_anomaly_deg}, {"mean_motion", mean_motion},
      {"mean_motion_dot", mean_motion_dot}};
  for (const auto& [name, value] : fields)
    if (!std::isfinite(value)) throw error(std::string(who) + ": " + name + " = " + num(value) + " is not a finite number");
  if (!(mean_motion > 0.0L))
    throw error(std::string(who) + ": mean_motion = " + num(mean_motion) + " is not positive: no orbit exists");
  if (!(eccentricity >= 0.0L && eccentricity < 1.0L))
    throw error(std::string(who) + ": eccentricity = " + num(eccentricity) + " is not in [0, 1): no elliptic orbit exists");
  TVECT3 xx, vv;
  FROMNORADTODESCART(epoch().mjd(Scale::UTC), arg_perigee_deg, node_deg, inclination_deg, eccentricity,
                     mean_anomaly_deg, mean_motion, 2.0L * mean_motion_dot, t.mjd(Scale::UTC), xx, vv);
  State s{t, from_lib(xx), from_lib(vv), Frame::TEME};
  if (finite(s.position) && finite(s.velocity)) return s;
  if (!(xm::sin(inclination_deg * GRARAD) >= 1.0E-9L))
    throw error(std::string(who) + ": inclination_deg = " + num(inclination_deg) +
                " is not inclined: the intermediate orbit needs 0 < i < 180 degrees, no position exists");
  // The coefficients are NaN at every moment once a (1 - e^2) is small
  // enough for their series to diverge (unfornor.h).
  throw error(std::string(who) + ": eccentricity = " + num(eccentricity) + " at mean_motion = " + num(mean_motion) +
              ": the series of the intermediate orbit do not converge for so small an a (1 - e^2), no position "
              "exists");
}

std::array<std::string, 2> TwoLineElements::lines() const {
  if (epoch_year < 1957 || epoch_year > 2056) unfit("epoch_year", std::to_string(epoch_year), "19-20 (1957 to 2056)");
  if ((classification < '!' || classification > '~') && classification != ' ')
    unfit("classification", "'" + std::string(1, classification) + "'", "8");
  if (international_designator.size() > 8) unfit("international_designator", "\"" + international_designator + "\"", "10-17");
  const int days = days_in_year(epoch_year);
  if (!(epoch_day >= 1.0L && epoch_day < static_cast<long double>(days + 1)))
    unfit("epoch_day", num(epoch_day), ("21-32 (1 to " + std::to_string(days + 1) + " for " +
                                        std::to_string(epoch_year) + ")").c_str());
  if (ephemeris_type < 0 || ephemeris_type > 9) unfit("ephemeris_type", std::to_string(ephemeris_type), "63");
  // The catalogue number: five digits, or Alpha-5 above 99999.
  if (satellite_number < 0 || satellite_number > LARGEST_CATALOGUE_NUMBER)
    unfit("satellite_number", std::to_string(satellite_number), "3-7 (0 to 339999, Alpha-5 above 99999)");
  std::string sat;
  if (satellite_number <= 99999) {
    sat = padded(std::to_string(satellite_number), 5, '0');
  } else {
    static const char letters[] = "ABCDEFGHJKLMNPQRSTUVWXYZ";
    sat = letters[satellite_number / 10000 - 10] + padded(std::to_string(satellite_number % 10000), 4, '0');
  }

  // The epoch day as written; the last 0.43 ms of a year round to the end
  // of it, which is day 1 of the next.
  int year = epoch_year;
  std::string day = exact(epoch_day, 12, 8, "epoch_day", "21-32");
  if (day == padded(std::to_string(days + 1) + ".00000000", 12)) {
    if (year == 2056) unfit("epoch_day", num(epoch_day), "21-32 (it rounds into 2057)");
    ++year;
    day = "  1.00000000";
  }
  // The day is zero-padded to three digits (where more decimals than 8 do
  // not take the room).
  for (std::size_t k = 0; k < 3 && day[k] == ' '; ++k) day[k] = '0';

  std::string l1 = "1 " + sat + classification + ' ';
  std::string des = international_designator;
  des.resize(8, ' ');
  l1 += des + ' ';
  l1 += padded(std::to_string(year % 100), 2, '0');
  l1 += day;
  l1 += ' ' + derivative(mean_motion_dot) + ' ';
  l1 += exponent_form(mean_motion_ddot, "mean_motion_ddot", "45-52") + ' ';
  l1 += exponent_form(bstar, "bstar", "54-61") + ' ';
  l1 += static_cast<char>('0' + ephemeris_type);
  l1 += ' ' + whole(element_number, 4, 9999, "element_number", "65-68");

  // The angles within the bounds the reader takes.
  const auto angle = [](long double v, long double most, const char* name, const char* columns) {
    if (!(v >= 0.0L && v <= most)) unfit(name, num(v), columns);
    return exact(v, 8, 4, name, columns);
  };
  std::string l2 = "2 " + sat + ' ';
  l2 += angle(inclination_deg, 180.0L, "inclination_deg", "9-16 (0 to 180 degrees)") + ' ';
  l2 += angle(node_deg, 360.0L, "node_deg", "18-25 (0 to 360 degrees)") + ' ';
  if (!(eccentricity >= 0.0L && eccentricity < 1.0L)) unfit("eccentricity", num(eccentricity), "27-33");
  const std::string ecc = fixed(eccentricity, 9, 7, "eccentricity", "27-33");
  if (ecc[0] != '0') unfit("eccentricity", num(eccentricity), "27-33");
  l2 += ecc.substr(2) + ' ';
  l2 += angle(arg_perigee_deg, 360.0L, "arg_perigee_deg", "35-42 (0 to 360 degrees)") + ' ';
  l2 += angle(mean_anomaly_deg, 360.0L, "mean_anomaly_deg", "44-51 (0 to 360 degrees)") + ' ';
  if (!(mean_motion > 0.0L)) unfit("mean_motion", num(mean_motion), "53-63 (above 0)");
  const std::string motion = exact(mean_motion, 11, 8, "mean_motion", "53-63");
  long double motion_back = 0.0L;
  if (!read_decimal(trim(motion), motion_back) || !(motion_back > 0.0L))
    unfit("mean_motion", num(mean_motion), "53-63 (above 0: it rounds to 0 in them)");
  l2 += motion;
  l2 += whole(revolution_number, 5, 99999, "revolution_number", "64-68");

  l1 += static_cast<char>('0' + checksum(l1));
  l2 += static_cast<char>('0' + checksum(l2));
  return {l1, l2};
}

Catalogue read_catalogue(std::string_view text, const TleReadOptions& options) {
  const std::vector<Reader> lines = meaningful_lines(text);
  Catalogue out;
  struct Name {
    std::string text;
    int line;
  };
  std::optional<Name> name;  // a name line waiting for its line 1
  const auto bad = [&](int line, long number, const std::string& what) {
    out.errors.push_back(CatalogueError{line, number, name ? name->text : std::string(), what});
    name.reset();
  };
  for (std::size_t k = 0; k < lines.size(); ++k) {
    const Reader& l = lines[k];
    if (l.text().size() > LONGEST_LINE) {
      bad(l.number(), -1, std::to_string(l.text().size()) + " characters, more than the " +
                              std::to_string(LONGEST_LINE) + " of a line");
      continue;
    }
    if (starts_line(l.text(), '1')) {
      if (k + 1 == lines.size() || !starts_line(lines[k + 1].text(), '2') ||
          lines[k + 1].text().size() > LONGEST_LINE) {
        bad(l.number(), number_of(l.text()), "a line 1 is not followed by a line 2");
        continue;
      }
      const Reader& l2 = lines[++k];
      try {
        CatalogueEntry entry{read_set(l, l2, options), l.number(), ""};
        if (name) entry.elements.name = name->text;
        if (l2.text().size() > 69) entry.extra = trim(l2.text().substr(69));
        name.reset();
        out.sets.push_back(std::move(entry));
      } catch (const LineFault& f) {
        bad(f.line, number_of(l.text()), f.what);
      }
    } else if (starts_line(l.text(), '2')) {
      bad(l.number(), number_of(l.text()), "a line 2 without a line 1 before it");
    } else {
      if (name) {
        // The first name line has no set; the second may have one.
        const Name first = *name;
        out.errors.push_back(CatalogueError{l.number(), -1, first.text,
                                            "a second name line after the name line " + std::to_string(first.line) +
                                                ", not a line 1"});
      }
      std::string_view n = l.text();
      if (n.size() >= 2 && n[0] == '0' && n[1] == ' ') n.remove_prefix(2);
      name = Name{trim(n), l.number()};
    }
  }
  if (name) bad(name->line, -1, "the name line is not followed by a line 1");
  return out;
}

std::vector<TwoLineElements> parse_tle(std::string_view text) {
  Catalogue c = read_catalogue(text);
  if (!c.errors.empty())
    throw error("parse_tle: line " + std::to_string(c.errors.front().line) + ": " + c.errors.front().what);
  if (c.sets.empty()) throw error("parse_tle: no two-line set in the text");
  std::vector<TwoLineElements> sets;
  sets.reserve(c.sets.size());
  for (auto& e : c.sets) sets.push_back(std::move(e.elements));
  return sets;
}

TwoLineElements tle_from_state(const State& given, long satellite_number, std::string name) {
  const char* who = "tle_from_state";
  internal::require_finite(who, "position", given.position);
  internal::require_finite(who, "velocity", given.velocity);
  // The elements of a set refer to TEME.
  const State state = inertial_state(who, given, Frame::TEME);
  const long double utc = state.epoch.mjd(Scale::UTC);
  long double tep = 0.0L, dnob = 0.0L;
  TwoLineElements e;
  FROMDESCARTTONORAD(utc, to_lib(state.position), to_lib(state.velocity), tep, e.arg_perigee_deg, e.node_deg,
                     e.inclination_deg, e.eccentricity, e.mean_anomaly_deg, e.mean_motion, dnob);
  if (std::isnan(e.eccentricity) || std::isnan(e.mean_motion))
    throw error(std::string(who) +
                ": no element exists for a state that is not bound (twice the energy is not negative)");
  if (std::isnan(e.inclination_deg) || std::isnan(e.node_deg))
    throw error(std::string(who) +
                ": the inclination, node, argument of perigee and mean anomaly do not exist for an equatorial "
                "state (sin i below 1E-11)");
  if (std::isnan(e.arg_perigee_deg) || std::isnan(e.mean_anomaly_deg))
    throw error(std::string(who) + ": the argument of perigee and the mean anomaly do not exist for e = 0");
  e.name = std::move(name);
  e.satellite_number = satellite_number;
  // The day of the year of the UTC MJD, exact: the MJD less that of
  // 31 December before is the difference of two nearby numbers.
  const long long day = static_cast<long long>(std::floor(utc));
  const long long year = year_from_days(day - MJDOF1970);
  e.epoch_year = static_cast<int>(year);
  e.epoch_day = utc - static_cast<long double>(mjd_of_january_1(year) - 1);
  return e;
}

}  // namespace satastro
