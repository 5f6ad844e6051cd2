#include <satastro/time.h>

#include <satastro/data_update.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <system_error>
#include <utility>

#include <satastro/error.h>
#include <satastro/uncontyp.h>
#include <satastro/unfortim.h>

#include "../internal/common.h"

namespace satastro {

namespace {

using internal::civil_from_days;
using internal::days_from_civil;
using internal::MJDOF1970;
using internal::num;

// The span of the library's calendar: 1900 March 1 to 2100 February 28,
// as UTC MJDs (the last day included).
constexpr long double FIRSTMJD = 15079.0L;
constexpr long double ENDMJD = 88128.0L;  // 2100 March 1, excluded
// 2015 July 1: from here on TT - UTC is the table's own; before it the
// library's TRANSUTCTOTDT, which holds 67.184 s from 2012 July 1.
constexpr long double OWNTABLEMJD = 57204.0L;
// MJD of 1900 January 1, 0 h: the origin of NTP seconds.
constexpr long long NTPORIGINMJD = 15020;
// TT - TAI, s.
constexpr long double TTMINUSTAI = 32.184L;

int days_in_month(int year, int month) {
  static const int DAYS[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month == 2 && ((year % 4 == 0 && year % 100 != 0) || year % 400 == 0)) return 29;
  return DAYS[month - 1];
}

// The steps of TAI - UTC from 1972 through 2017 January 1.
const std::vector<LeapSecond>& builtin_steps() {
  static const std::vector<LeapSecond> STEPS = [] {
    const long long TABLE[][2] = {
        {41317, 10}, {41499, 11}, {41683, 12}, {42048, 13}, {42413, 14}, {42778, 15}, {43144, 16},
        {43509, 17}, {43874, 18}, {44239, 19}, {44786, 20}, {45151, 21}, {45516, 22}, {46247, 23},
        {47161, 24}, {47892, 25}, {48257, 26}, {48804, 27}, {49169, 28}, {49534, 29}, {50083, 30},
        {50630, 31}, {51179, 32}, {53736, 33}, {54832, 34}, {56109, 35}, {57204, 36}, {57754, 37},
    };
    std::vector<LeapSecond> v;
    for (const auto& row : TABLE)
      v.push_back({static_cast<long double>(row[0]), static_cast<long double>(row[1])});
    return v;
  }();
  return STEPS;
}

// The expiry of the compiled-in table: 2026 June 28.
constexpr long double BUILTINEXPIRY = 61219.0L;

void check_range(const char* who, const char* what, long double utc) {
  if (!(utc >= FIRSTMJD && utc < ENDMJD))
    throw error(std::string(who) + ": " + what + " = " + num(utc) +
                " is outside 1900-03-01 to 2100-02-28 (MJD 15079 to 88127, UTC)");
}

}  // namespace

const char* scale_name(Scale scale) {
  switch (scale) {
    case Scale::UTC: return "UTC";
    case Scale::TT: return "TT";
    case Scale::TDB: return "TDB";
  }
  return "?";
}

Scale scale_from_name(std::string_view name) {
  std::string low;
  for (char c : name) low += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;  // ASCII, any locale
  if (low == "utc") return Scale::UTC;
  if (low == "tt" || low == "tdt") return Scale::TT;
  if (low == "tdb") return Scale::TDB;
  throw error("scale = \"" + std::string(name) + "\" is not one of utc, tt, tdb");
}

// ---------------------------------------------------------------- the table

LeapSecondTable::LeapSecondTable(std::vector<LeapSecond> steps, long double expiry_mjd, std::string source)
    : steps_(std::move(steps)), expiry_mjd_(expiry_mjd), source_(std::move(source)) {
  if (steps_.empty()) throw error("LeapSecondTable: no steps");
  check_steps(steps_, "LeapSecondTable");
}

std::shared_ptr<const LeapSecondTable> LeapSecondTable::builtin() {
  static const std::shared_ptr<const LeapSecondTable> TABLE =
      std::make_shared<const LeapSecondTable>(builtin_steps(), BUILTINEXPIRY, "built-in");
  return TABLE;
}

namespace {

// The longest line a leap-seconds.list file has any use for; a longer one
// is refused rather than read without bound.
constexpr std::size_t MAXLINE = 4096;

// Blanks of a leap-seconds.list line.
bool blank(char c) { return c == ' ' || c == '\t'; }

// A whole number at text[p] (after blanks), read with from_chars whatever
// the process's locale; it must end at a blank, a '#' or the line's end.
// Returns false for no digits, a sign on an unsigned field, a fraction or
// trailing characters, or a value out of the type's range.
template <class T>
bool whole_field(std::string_view text, std::size_t& p, T& value) {
  while (p < text.size() && blank(text[p])) ++p;
  if (p >= text.size() || text[p] < '0' || text[p] > '9') return false;  // no sign, no blank
  const char* first = text.data() + p;
  const char* last = text.data() + text.size();
  const auto [end, ec] = std::from_chars(first, last, value);
  if (ec != std::errc()) return false;
  p = static_cast<std::size_t>(end - text.data());
  return p == text.size() || blank(text[p]) || text[p] == '#';
}

}  // namespace

void LeapSecondTable::check_steps(const std::vector<LeapSecond>& steps, const std::string& where) {
  for (std::size_t k = 0; k < steps.size(); ++k) {
    const LeapSecond& s = steps[k];
    if (!(std::isfinite(s.mjd) && std::isfinite(s.tai_minus_utc_s) && s.mjd == std::floor(s.mjd)))
      throw error(where + ": the step " + std::to_string(k) + " (MJD " + num(s.mjd) + ", TAI - UTC = " +
                  num(s.tai_minus_utc_s) + " s) is not at the start of a day");
    if (k == 0) continue;
    const LeapSecond& b = steps[k - 1];
    if (!(s.mjd > b.mjd))
      throw error(where + ": the step of MJD " + num(s.mjd) + " is not after the one before (MJD " + num(b.mjd) + ")");
    // A day ending in a negative leap second has no 23:59:59: neither the
    // calendar nor the UTC MJDs of the typed Time name such a day, so it is
    // refused rather than converted wrong. Steps of several seconds are
    // handled (23:59:60 to 23:59:6n).
    if (s.tai_minus_utc_s < b.tai_minus_utc_s)
      throw error(where + ": the step of MJD " + num(s.mjd) + " lowers TAI - UTC from " + num(b.tai_minus_utc_s) +
                  " s to " + num(s.tai_minus_utc_s) + " s: a negative leap second is not supported");
  }
}

namespace {

// The whitespace-separated words of a line.
std::vector<std::string> words_of(const std::string& line) {
  std::vector<std::string> w;
  std::size_t p = 0;
  while (p < line.size()) {
    while (p < line.size() && (line[p] == ' ' || line[p] == '\t')) ++p;
    const std::size_t q = p;
    while (p < line.size() && line[p] != ' ' && line[p] != '\t') ++p;
    if (p > q) w.push_back(line.substr(q, p - q));
  }
  return w;
}

bool whole(const std::string& w, long long& v) {
  const auto r = std::from_chars(w.data(), w.data() + w.size(), v);
  return r.ec == std::errc() && r.ptr == w.data() + w.size();
}

// The expiry of the IERS form, "#  File expires on 28 June 2026", MJD; NaN
// for another line.
long double iers_expiry(const std::string& line) {
  static const char* const MONTHS[] = {"January", "February", "March",     "April",   "May",      "June",
                                       "July",    "August",   "September", "October", "November", "December"};
  const std::size_t at = line.find("File expires on ");
  if (at == std::string::npos) return NOTANUMBER;
  const std::vector<std::string> w = words_of(line.substr(at + 16));
  long long d = 0, y = 0;
  if (w.size() < 3 || !whole(w[0], d) || !whole(w[2], y)) return NOTANUMBER;
  for (int m = 0; m < 12; ++m)
    if (w[1] == MONTHS[m])
      return static_cast<long double>(internal::days_from_civil(y, m + 1, d) + internal::MJDOF1970);
  return NOTANUMBER;
}

}  // namespace

std::shared_ptr<const LeapSecondTable> LeapSecondTable::from_file(const std::string& path) {
  std::error_code fsec;
  if (std::filesystem::is_directory(path, fsec))
    throw error("leap-second table: \"" + path + "\" is a directory, not a leap-seconds.list file");
  std::ifstream in(path, std::ios::binary);
  if (!in) throw error("leap-second table: cannot read the file \"" + path + "\"");
  const std::string where = "leap-second table \"" + path + "\"";
  std::vector<LeapSecond> file_steps;
  std::vector<std::string> file_lines;  // where each step was read
  long double expiry = NOTANUMBER;
  std::string line;
  int number = 0;
  for (;;) {
    // One line, bounded.
    line.clear();
    int c = 0;
    while ((c = in.get()) != std::char_traits<char>::eof() && c != '\n') {
      if (line.size() == MAXLINE)
        throw error(where + ", line " + std::to_string(number + 1) + ": longer than " + std::to_string(MAXLINE) +
                    " characters");
      line += static_cast<char>(c);
    }
    if (c == std::char_traits<char>::eof() && line.empty()) break;
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::string at = where + ", line " + std::to_string(number);
    if (line.rfind("#@", 0) == 0) {
      std::size_t p = 2;
      unsigned long long ntp = 0;
      if (!whole_field(line, p, ntp))
        throw error(at + ": the expiry \"" + line + "\" is not a whole number of NTP seconds");
      expiry = static_cast<long double>(NTPORIGINMJD) + static_cast<long double>(ntp / 86400ULL);
      continue;
    }
    if (!line.empty() && line[0] == '#') {
      // The IERS form (Leap_Second.dat) gives its expiry in words.
      if (const long double e = iers_expiry(line); !std::isnan(e)) expiry = e;
      continue;
    }
    if (line.find_first_not_of(" \t") == std::string::npos) continue;
    if (const std::vector<std::string> w = words_of(line); w.size() == 5 && w[0].size() > 2 &&
                                                           w[0].compare(w[0].size() - 2, 2, ".0") == 0) {
      // The IERS form: "MJD.0 day month year TAI-UTC", the date the MJD's.
      long long mjd = 0, d = 0, m = 0, y = 0, tai = 0;
      if (!whole(w[0].substr(0, w[0].size() - 2), mjd) || !whole(w[1], d) || !whole(w[2], m) || !whole(w[3], y) ||
          !whole(w[4], tai) || tai < 0 || tai > 1000000 || m < 1 || m > 12 || d < 1 || d > 31 ||
          internal::days_from_civil(y, m, d) + internal::MJDOF1970 != mjd)
        throw error(at + ": \"" + line + "\" is not \"MJD.0 day month year TAI-UTC\" (whole numbers, the date "
                    "of the MJD)");
      if (!file_steps.empty() && !(static_cast<long double>(mjd) > file_steps.back().mjd))
        throw error(at + ": the step of MJD " + std::to_string(mjd) + " is not after the one before");
      file_steps.push_back({static_cast<long double>(mjd), static_cast<long double>(tai)});
      file_lines.push_back(at);
      continue;
    }
    std::size_t p = 0;
    unsigned long long ntp = 0;
    long long tai = 0;
    if (!whole_field(line, p, ntp) || !whole_field(line, p, tai) || tai > 1000000)
      throw error(at + ": \"" + line + "\" is not \"NTP-seconds TAI-UTC\" (two whole numbers of seconds)");
    if (ntp % 86400ULL != 0) throw error(at + ": " + std::to_string(ntp) + " is not a whole day of NTP seconds");
    const long double mjd = static_cast<long double>(NTPORIGINMJD) + static_cast<long double>(ntp / 86400ULL);
    if (!file_steps.empty() && !(mjd > file_steps.back().mjd))
      throw error(at + ": the step of MJD " + num(mjd) + " is not after the one before");
    file_steps.push_back({mjd, static_cast<long double>(tai)});
    file_lines.push_back(at);
  }
  if (in.bad()) throw error(where + ": the file could not be read to its end");
  if (std::isnan(expiry))
    throw error(where + ": no expiry line \"#@ NTP-seconds\" (or \"# File expires on DAY MONTH YEAR\")");
  if (file_steps.empty()) throw error(where + ": no steps");
  // The file must agree with the compiled-in steps where both have them.
  std::vector<LeapSecond> steps = builtin_steps();
  for (std::size_t k = 0; k < file_steps.size(); ++k) {
    const LeapSecond& s = file_steps[k];
    if (s.mjd <= steps.back().mjd) {
      bool found = false;
      for (const LeapSecond& b : steps)
        if (b.mjd == s.mjd) found = b.tai_minus_utc_s == s.tai_minus_utc_s;
      if (!found)
        throw error(where + ": the step of MJD " + num(s.mjd) + " (TAI - UTC = " + num(s.tai_minus_utc_s) +
                    " s) disagrees with the built-in table");
    } else {
      if (s.tai_minus_utc_s < steps.back().tai_minus_utc_s)
        throw error(file_lines[k] + ": TAI - UTC = " + num(s.tai_minus_utc_s) + " s is below the " +
                    num(steps.back().tai_minus_utc_s) + " s before it: a negative leap second is not supported");
      steps.push_back(s);
    }
  }
  check_steps(steps, where);
  return std::make_shared<const LeapSecondTable>(std::move(steps), expiry, path);
}

std::shared_ptr<const LeapSecondTable> LeapSecondTable::standard() {
  static const std::shared_ptr<const LeapSecondTable> TABLE = [] {
    std::shared_ptr<const LeapSecondTable> best = builtin();
    std::vector<std::string> paths;
    if (const char* env = std::getenv("SATASTRO_LEAP_SECONDS"); env != nullptr && *env != '\0')
      paths.emplace_back(env);
    paths.emplace_back("/usr/share/zoneinfo/leap-seconds.list");
    // The copy `satastro data update` keeps current.
    if (const std::string dir = data_directory(); !dir.empty()) paths.push_back(dir + "/" + LEAP_SECONDS_FILE_NAME);
    for (const std::string& p : paths) {
      try {
        auto t = from_file(p);
        if (t->expiry_mjd() > best->expiry_mjd()) best = t;
      } catch (const error&) {
        // unreadable or malformed: skipped
      }
    }
    return best;
  }();
  return TABLE;
}

namespace {

// 1960 January 1 and 1962 January 1, UTC: between them TAI - UTC is the
// official relations of 1960 and 1961, from 1962 on the library's table
// holds them.
constexpr long double MJD1960 = 36934.0L;
constexpr long double MJD1962 = 37665.0L;
// 1961 January 1 and August 1: the steps of UTC within them.
constexpr long double MJD19610101 = 37300.0L;
constexpr long double MJD19610801 = 37512.0L;
// 1972 January 1: TAI - UTC whole seconds from here on.
constexpr long double MJD1972 = 41317.0L;

// TAI - UTC of 1960 and 1961, s: 1.4178180 s, 1.4228180 s from 1961
// January 1 (a step of +0.005 s) and 1.3728180 s from 1961 August 1 (-0.05
// s), each plus (MJD - 37300) x 0.001296 s.
long double tai_minus_utc_1960(long double utc) {
  const long double base = utc < MJD19610101 ? 1.4178180L : (utc < MJD19610801 ? 1.4228180L : 1.3728180L);
  return base + (utc - MJD19610101) * 0.001296L;
}

// TT - UTC in days at a UTC moment, as TRANSUTCTOTDT forms DELTATA.
long double delta_days(const LeapSecondTable& table, long double utc) {
  if (utc >= MJD1960 && utc < MJD1962) return (tai_minus_utc_1960(utc) + TTMINUSTAI) / SECDAY;
  if (!(utc >= OWNTABLEMJD)) {  // NaN too
    long double tt, dt;
    TRANSUTCTOTDT(utc, tt, dt);
    return dt;
  }
  return (table.tai_minus_utc(utc) + TTMINUSTAI) / SECDAY;
}

// The step of TAI - UTC at the start of the UTC day after utc_day (0 if
// none), s.
long double step_after_day(const LeapSecondTable& table, long double utc_day) {
  if (utc_day + 1.0L == MJD19610101) return 0.005L;
  if (utc_day + 1.0L == MJD19610801) return -0.05L;
  // 1962 to 1972 January 1: the steps of the library's rows (+0.1 s seven
  // times in 1963-1965, -0.1 s on 1968 February 1, +0.107758 s onto whole
  // seconds), where TT - UTC jumps at a midnight; to 0.1 us, the rows'
  // digits (the rates change it by 3e-8 s a second).
  if (const long double next = utc_day + 1.0L; next >= MJD1962 && next <= MJD1972) {
    const long double jump =
        (delta_days(table, next) - delta_days(table, std::nextafter(next, 0.0L))) * SECDAY;
    const long double step = std::round(jump * 1.0E7L) / 1.0E7L;
    if (step != 0.0L) return step;
  }
  const std::vector<LeapSecond>& steps = table.steps();
  for (std::size_t k = 1; k < steps.size(); ++k)
    if (steps[k].mjd == utc_day + 1.0L) return steps[k].tai_minus_utc_s - steps[k - 1].tai_minus_utc_s;
  return 0.0L;
}

}  // namespace

long double LeapSecondTable::tt_minus_utc(long double utc_mjd) const {
  return delta_days(*this, utc_mjd) * SECDAY;
}

long double LeapSecondTable::tt_minus_utc_days(long double utc_mjd) const { return delta_days(*this, utc_mjd); }

long double LeapSecondTable::tai_minus_utc(long double utc_mjd, bool in_leap_second) const {
  if (std::isnan(utc_mjd)) return NOTANUMBER;
  const long double at = in_leap_second ? std::floor(utc_mjd) + 1.0L : utc_mjd;
  // The last step not after the moment, searched from the latest.
  for (std::size_t k = steps_.size(); k-- > 0;)
    if (steps_[k].mjd <= at) return steps_[k].tai_minus_utc_s;
  return steps_.front().tai_minus_utc_s;
}

// ---------------------------------------------------------------- Time

Time Time::from_utc(int year, int month, int day, int hour, int minute, long double second,
                    std::shared_ptr<const LeapSecondTable> table) {
  const char* who = "Time::from_utc";
  if (!table) table = LeapSecondTable::standard();
  auto bad = [who](const std::string& what) { throw error(std::string(who) + ": " + what); };
  if (year < 1900 || year > 2100) bad("year = " + std::to_string(year) + " is not in 1900 to 2100");
  if (month < 1 || month > 12) bad("month = " + std::to_string(month) + " is not in 1 to 12");
  const int ndays = days_in_month(year, month);
  if (day < 1 || day > ndays)
    bad("day = " + std::to_string(day) + " is not in 1 to " + std::to_string(ndays) + " for " +
        std::to_string(year) + "-" + (month < 10 ? "0" : "") + std::to_string(month));
  if (hour < 0 || hour > 23) bad("hour = " + std::to_string(hour) + " is not in 0 to 23");
  if (minute < 0 || minute > 59) bad("minute = " + std::to_string(minute) + " is not in 0 to 59");
  if (!std::isfinite(second) || second < 0.0L) bad("second = " + num(second) + " is not in 0 to 60");
  const long double daymjd = static_cast<long double>(days_from_civil(year, month, day) + MJDOF1970);
  check_range(who, "the date (MJD)", daymjd);

  Time t;
  t.table_ = table;
  const long double step = step_after_day(*table, daymjd);
  if (step < 0.0L && hour == 23 && minute == 59 && second >= 60.0L + step)
    bad("second = " + num(second) + " does not exist on this day: UTC stepped from 23:59:" + num(60.0L + step) +
        " to 0 h");
  if (second >= 60.0L) {
    if (!(hour == 23 && minute == 59 && step > 0.0L && second < 60.0L + step))
      bad("second = " + num(second) + " is not in 0 to 60: this minute holds no leap second");
    // Within the leap second: TT runs on from 23:59:60.0 (the old TT -
    // UTC at the next midnight); the UTC MJD repeats the day's last second.
    const long double next = daymjd + 1.0L;
    const long double dold = delta_days(*table, next - 1.0L / SECDAY);
    const long double dnew = delta_days(*table, next);
    t.tt_ = next + dold + (second - 60.0L) / SECDAY;
    t.utc_ = t.tt_ - dnew;
    t.delta_ = dnew;
    t.in_leap_second_ = true;
  } else {
    t.utc_ = daymjd + ((second / 60.0L + static_cast<long double>(minute)) / 60.0L +
                       static_cast<long double>(hour)) / 24.0L;
    t.delta_ = delta_days(*table, t.utc_);
    t.tt_ = t.utc_ + t.delta_;
  }
  TRANSTDTTOTDB(t.tt_, t.tdb_);
  return t;
}

Time Time::parse(std::string_view text, std::shared_ptr<const LeapSecondTable> table) {
  const auto fail = [text]() {
    throw error("Time::parse: \"" + std::string(text) +
                "\" is not a UTC moment of the form YYYY-MM-DDTHH:MM:SS[.fff][Z]");
  };
  std::size_t p = 0;
  const auto digits = [&](std::size_t n) {
    if (p + n > text.size()) fail();
    int v = 0;
    for (std::size_t k = 0; k < n; ++k) {
      const char c = text[p + k];
      if (c < '0' || c > '9') fail();
      v = v * 10 + (c - '0');
    }
    p += n;
    return v;
  };
  const auto expect = [&](char c) {
    if (p >= text.size() || text[p] != c) fail();
    ++p;
  };
  std::size_t end = text.size();
  while (end > 0 && (text[end - 1] == ' ' || text[end - 1] == '\t')) --end;
  std::size_t begin = 0;
  while (begin < end && (text[begin] == ' ' || text[begin] == '\t')) ++begin;
  text = text.substr(begin, end - begin);
  if (!text.empty() && (text.back() == 'Z' || text.back() == 'z')) {
    text.remove_suffix(1);
  } else if (text.size() > 16 && (text.ends_with("+00:00") || text.ends_with("-00:00"))) {
    text.remove_suffix(6);  // a zero offset is UTC
  } else if (text.size() > 16 && (text[text.size() - 6] == '+' || text[text.size() - 6] == '-') &&
             text[text.size() - 3] == ':') {
    throw error("Time::parse: \"" + std::string(text) +
                "\" has a UTC offset other than 0: give the moment in UTC (Z or +00:00)");
  }

  const int year = digits(4);
  expect('-');
  const int month = digits(2);
  expect('-');
  const int day = digits(2);
  int hour = 0, minute = 0;
  long double second = 0.0L;
  if (p < text.size()) {
    if (text[p] != 'T' && text[p] != 't' && text[p] != ' ') fail();
    ++p;
    hour = digits(2);
    expect(':');
    minute = digits(2);
    if (p < text.size()) {
      expect(':');
      const int whole = digits(2);
      unsigned long long scaled = static_cast<unsigned long long>(whole);
      int nfrac = 0;
      if (p < text.size()) {
        expect('.');
        if (p >= text.size()) fail();
        while (p < text.size()) {
          const char c = text[p];
          if (c < '0' || c > '9') fail();
          // Up to 17 digits of the fraction make one exact integer below
          // 2^63; further digits (below 1E-17 s) are ignored.
          if (nfrac < 17) {
            scaled = scaled * 10ULL + static_cast<unsigned long long>(c - '0');
            ++nfrac;
          }
          ++p;
        }
      }
      long double pow10 = 1.0L;
      for (int k = 0; k < nfrac; ++k) pow10 *= 10.0L;
      second = static_cast<long double>(scaled) / pow10;  // one rounding
    }
  }
  if (p != text.size()) fail();
  return from_utc(year, month, day, hour, minute, second, std::move(table));
}

Time Time::from_mjd(long double mjd, Scale scale, std::shared_ptr<const LeapSecondTable> table) {
  const char* who = "Time::from_mjd";
  if (!table) table = LeapSecondTable::standard();
  if (!std::isfinite(mjd)) throw error(std::string(who) + ": mjd = " + num(mjd) + " is not a finite number");
  Time t;
  t.table_ = table;
  switch (scale) {
    case Scale::UTC: {
      check_range(who, "mjd (UTC)", mjd);
      const long double next = std::floor(mjd) + 1.0L;
      const long double skipped = step_after_day(*table, next - 1.0L);
      if (skipped < 0.0L && mjd >= next + skipped / SECDAY)
        throw error(std::string(who) + ": mjd = " + num(mjd) + " (UTC) names no moment: UTC stepped from 23:59:" +
                    num(60.0L + skipped) + " to 0 h of MJD " + num(next));
      t.utc_ = mjd;
      t.delta_ = delta_days(*table, mjd);
      t.tt_ = mjd + t.delta_;
      TRANSTDTTOTDB(t.tt_, t.tdb_);
      return t;
    }
    case Scale::TDB: {
      // TT from TDB: TDB - TT is below 2 ms, so three substitutions settle.
      long double tt = mjd;
      for (int k = 0; k < 3; ++k) {
        long double tdb;
        TRANSTDTTOTDB(tt, tdb);
        tt = mjd - (tdb - tt);
      }
      t.tt_ = tt;
      t.tdb_ = mjd;
      break;
    }
    case Scale::TT:
      t.tt_ = mjd;
      TRANSTDTTOTDB(t.tt_, t.tdb_);
      break;
  }
  // UTC from TT by substitution; a TT inside a leap second has no UTC MJD
  // of its own (the substitution swings between the two sides): the UTC
  // MJD then repeats the day's last second, by the new TT - UTC.
  const long double tt = t.tt_;
  long double d = delta_days(*table, tt - 69.0L / SECDAY);
  long double utc = tt - d;
  for (int k = 0; k < 6; ++k) {
    const long double dn = delta_days(*table, utc);
    const long double un = tt - dn;
    if (un == utc) {
      d = dn;
      break;
    }
    if (dn != d && delta_days(*table, un) == d) {  // swinging: inside a positive step
      const long double dhigh = d > dn ? d : dn;
      utc = tt - dhigh;
      t.in_leap_second_ = delta_days(*table, utc) != dhigh;
      d = dhigh;
      break;
    }
    d = dn;
    utc = un;
  }
  // A negative step of UTC at the next midnight (1961 August 1) leaves two
  // UTC MJDs for a TT of its skipped interval: the one after the step is
  // the moment, the one before names no time.
  const long double next = std::floor(utc) + 1.0L;
  const long double skipped = step_after_day(*table, next - 1.0L);
  if (skipped < 0.0L && utc >= next + skipped / SECDAY) {
    d = delta_days(*table, next);
    utc = tt - d;
  }
  t.utc_ = utc;
  t.delta_ = d;
  check_range(who, "the moment's UTC MJD", utc);
  return t;
}

long double Time::mjd(Scale scale) const {
  switch (scale) {
    case Scale::UTC: return utc_;
    case Scale::TT: return tt_;
    case Scale::TDB: return tdb_;
  }
  return NOTANUMBER;
}

long double Time::tt_minus_utc() const { return delta_ * SECDAY; }

bool Time::past_expiry() const { return utc_ >= table_->expiry_mjd() + 1.0L; }

Time Time::plus_seconds(long double seconds) const {
  if (!std::isfinite(seconds))
    throw error("Time::plus_seconds: seconds = " + num(seconds) + " is not a finite number");
  return from_mjd(tt_ + seconds / SECDAY, Scale::TT, table_);
}

Time Time::with_table_handle(std::shared_ptr<const LeapSecondTable> handle) const {
  if (handle == nullptr || handle.get() != table_.get())
    throw error("Time::with_table_handle: the handle does not point to the moment's own leap-second table");
  Time t = *this;
  t.table_ = std::move(handle);
  return t;
}

long double Time::seconds_since(const Time& other) const { return (tt_ - other.tt_) * SECDAY; }

bool Time::operator==(const Time& other) const {
  return utc_ == other.utc_ && tt_ == other.tt_ && tdb_ == other.tdb_ &&
         in_leap_second_ == other.in_leap_second_;
}

namespace {

// "YYYY-MM-DDTHH:MM:SS[.f]" of an MJD, the seconds of the day rounded half
// up to decimals (0 to 18). With leap_s > 0 the day ends in a leap second of
// leap_s seconds: with leap the MJD is one of the repeated last leap_s
// seconds of the day, read as 23:59:60 on; without, a time rounded up to
// midnight reads 23:59:60. The text ends with suffix (the scale's mark).
// leap_s is that of UTC's table at the day's end (table null: none), looked
// up only where it matters: in a leap second, or at a time rounded up to
// midnight.
// floor(x) without switching the x87 rounding mode (std::floor switches it
// there and back, which stalls the unit): the nearest integer in the mode in
// force, less one where that is above x; exact whatever the mode.
long double floor_in_place(long double x) {
  const long double r = std::rint(x);
  return r > x ? r - 1.0L : r;
}

std::string iso_of(long double mjd, int decimals, bool leap, const LeapSecondTable* table, std::string_view suffix) {
  long double day = floor_in_place(mjd);
  const long double leap_day = day;
  const auto leap_seconds = [table, leap_day] {
    if (table == nullptr) return 0.0L;
    const long double step = step_after_day(*table, leap_day);
    return step > 0.0L ? step : 0.0L;
  };
  long double leap_s = leap ? leap_seconds() : 0.0L;
  long double sod = (mjd - day) * SECDAY;
  if (leap) sod += leap_s;  // 23:59:(60 - n).x of the repeated seconds reads 23:59:60.x on
  long double scale = 1.0L;
  for (int k = 0; k < decimals; ++k) scale *= 10.0L;
  __extension__ typedef unsigned __int128 U128;
  // (Below 2^63, as with up to 13 decimals, the 64-bit conversion of the
  // whole number, in the rounding mode in force, and the 64-bit divisions
  // are exact and many times quicker than the 128-bit ones.)
  constexpr long double TWO63 = 9223372036854775808.0L;
  const long double rounded = floor_in_place(sod * scale + 0.5L);
  U128 units = rounded < TWO63 ? static_cast<U128>(std::llrint(rounded)) : static_cast<U128>(rounded);
  U128 unit = 1;
  for (int k = 0; k < decimals; ++k) unit *= 10;
  const U128 dayunits = static_cast<U128>(86400) * unit;
  if (!leap && units >= dayunits) {
    leap_s = leap_seconds();
    if (leap_s > 0.0L) {
      leap = true;
      units = dayunits;  // 23:59:60.000...
    } else {
      units -= dayunits;
      day += 1.0L;
    }
  }
  const bool narrow = (units >> 64) == 0 && (unit >> 64) == 0;
  long long sec = narrow ? static_cast<long long>(static_cast<std::uint64_t>(units) / static_cast<std::uint64_t>(unit))
                         : static_cast<long long>(units / unit);
  U128 frac = narrow ? static_cast<U128>(static_cast<std::uint64_t>(units) % static_cast<std::uint64_t>(unit))
                     : units % unit;
  long long hh, mm, ss;
  if (leap && sec >= 86400) {
    if (units >= dayunits + static_cast<U128>(std::ceil(leap_s * scale))) {  // rounded past the leap second: the next day
      day += 1.0L;
      hh = 0, mm = 0, ss = 0;
      frac = 0;
    } else {
      hh = 23, mm = 59, ss = 60 + (sec - 86400);
    }
  } else {
    hh = sec / 3600;
    mm = (sec / 60) % 60;
    ss = sec % 60;
  }
  long long y, m, d;
  civil_from_days(std::llrint(day) - MJDOF1970, y, m, d);  // day is whole: exact
  // Digits formed here, not by the C library's formatting: no locale.
  char text[48];  // "YYYY-MM-DDTHH:MM:SS" and at most 18 decimals
  char* o = text;
  const auto digits = [&o](long long v, int n) {
    for (int k = n; k-- > 0; v /= 10) o[k] = static_cast<char>('0' + v % 10);
    o += n;
  };
  digits(y, 4);
  *o++ = '-';
  digits(m, 2);
  *o++ = '-';
  digits(d, 2);
  *o++ = 'T';
  digits(hh, 2);
  *o++ = ':';
  digits(mm, 2);
  *o++ = ':';
  digits(ss, 2);
  if (decimals > 0) {
    *o++ = '.';
    if ((frac >> 64) == 0) {
      std::uint64_t v = static_cast<std::uint64_t>(frac);
      for (int k = decimals - 1; k >= 0; --k, v /= 10) o[k] = static_cast<char>('0' + static_cast<int>(v % 10));
    } else {
      U128 v = frac;
      for (int k = decimals - 1; k >= 0; --k, v /= 10) o[k] = static_cast<char>('0' + static_cast<int>(v % 10));
    }
    o += decimals;
  }
  std::string out;
  out.reserve(static_cast<std::size_t>(o - text) + suffix.size());
  out.append(text, o);
  out += suffix;
  return out;
}

void check_decimals(const char* who, int decimals) {
  if (decimals < 0 || decimals > 18)
    throw error(std::string(who) + ": decimals = " + std::to_string(decimals) +
                " is not in 0 to 18 (the digits of the second an 80-bit MJD can carry)");
}

}  // namespace

std::string Time::iso_utc(int decimals) const {
  check_decimals("Time::iso_utc", decimals);
  return iso_of(utc_, decimals, in_leap_second_, table_.get(), "Z");
}

std::string Time::iso(Scale scale, int decimals) const {
  check_decimals("Time::iso", decimals);
  if (scale == Scale::UTC) return iso_utc(decimals);
  return iso_of(mjd(scale), decimals, false, nullptr, std::string(" ") + scale_name(scale));
}

}  // namespace satastro
