#include "args.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <thread>

namespace satastro::cli {

std::shared_ptr<const LeapSecondTable> Common::table() const {
  // A failed read (a bad --leap-seconds file) throws out of call_once and
  // leaves it to be tried again.
  std::call_once(table_once_, [this] {
    table_ = leap_seconds.empty()
                 ? LeapSecondTable::standard()
                 : for_argument("--leap-seconds", [&] { return LeapSecondTable::from_file(leap_seconds); });
  });
  return table_;
}

Format Common::output_format() const {
  if (format == "csv") return Format::Csv;
  if (format == "json") return Format::Json;
  return Format::Text;
}

unsigned Common::thread_count() const {
  if (threads) return threads;
  const unsigned n = std::thread::hardware_concurrency();
  return n ? n : 1;
}

void Common::check() {
  for_argument("--scale", [&] { return scale_from_name(scale); });
  if (!ut1_text.empty()) {
    ut1_minus_utc = parse_real(ut1_text, "--ut1");
    if (std::fabs(ut1_minus_utc) > 1.0L) throw BadInput("--ut1", "UT1 - UTC = " + ut1_text + " s is not within 1 s");
  }
}

long double parse_real(const std::string& text, const std::string& argument) {
  const char* begin = text.c_str();
  char* end = nullptr;
  errno = 0;
  const long double x = std::strtold(begin, &end);
  const bool blank = text.empty() || text.find_first_of(" \t\n") != std::string::npos;
  if (blank || end == begin || *end != '\0')
    throw BadInput(argument, "'" + text + "' is not a number");
  if (!std::isfinite(x) || errno == ERANGE) throw BadInput(argument, "'" + text + "' is not a finite number");
  return x;
}

std::vector<std::string> split_commas(const std::string& text) {
  std::vector<std::string> parts;
  std::size_t at = 0;
  for (;;) {
    const std::size_t comma = text.find(',', at);
    parts.push_back(text.substr(at, comma == std::string::npos ? std::string::npos : comma - at));
    if (comma == std::string::npos) return parts;
    at = comma + 1;
  }
}

namespace {

void check_count(const std::vector<std::string>& parts, std::size_t n, const std::string& names,
                 const std::string& argument) {
  if (parts.size() != n)
    throw BadInput(argument, "expected " + std::to_string(n) + " comma-separated values (" + names + "), got " +
                                 std::to_string(parts.size()));
}

}  // namespace

std::vector<long double> parse_reals(const std::string& text, std::size_t n, const std::string& names,
                                     const std::string& argument) {
  const auto parts = split_commas(text);
  check_count(parts, n, names, argument);
  std::vector<long double> values;
  for (const auto& p : parts) values.push_back(parse_real(p, argument));
  return values;
}

Time parse_moment(const std::string& text, const Common& common, const std::string& argument) {
  const Scale scale = for_argument("--scale", [&] { return scale_from_name(common.scale); });
  const auto table = common.table();
  if (common.mjd) {
    const long double mjd = parse_real(text, argument);
    return for_argument(argument, [&] { return Time::from_mjd(mjd, scale, table); });
  }
  return for_argument(argument, [&] {
    const Time t = Time::parse(text, table);
    if (scale == Scale::UTC) return t;
    // A TT or TDB calendar moment: the same calendar reading, in that scale.
    if (t.in_leap_second())
      throw BadInput(argument, "'" + text + "': second 60 exists in UTC only, not in " + scale_name(scale));
    return Time::from_mjd(t.mjd(Scale::UTC), scale, table);
  });
}

std::pair<Time, std::vector<long double>> parse_epoch_reals(const std::string& text, std::size_t n,
                                                             const std::string& names, const Common& common,
                                                             const std::string& argument) {
  const auto parts = split_commas(text);
  check_count(parts, n + 1, names, argument);
  const Time epoch = parse_moment(parts[0], common, argument);
  std::vector<long double> values;
  for (std::size_t k = 1; k < parts.size(); ++k) values.push_back(parse_real(parts[k], argument));
  return {epoch, values};
}

}  // namespace satastro::cli
