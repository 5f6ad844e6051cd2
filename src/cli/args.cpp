/*
 * Turns command-line text into numbers, moments and lists, and reports bad text as a BadInput that
 * names the argument. Moments pass through parse_moment, which takes the scale and the leap-second
 * table from Common, then notes the result so that expiry_warning() can later name the latest one
 * past the table's expiry. The table is loaded once, on first use, and shared between threads; the
 * noted moment is shared too, under its own mutex. Common::check() has to run after parsing, since
 * it reads the option text.
 */
#include "args.h"

#include <charconv>
#include <cmath>
#include <locale>
#include <sstream>
#include <string_view>
#include <sys/stat.h>
#include <thread>

namespace satastro::cli {

namespace {

// The UTC date of an MJD, YYYY-MM-DD.
std::string date_of_mjd(long double mjd) {
  const Time t = Time::from_mjd(mjd, Scale::UTC, LeapSecondTable::builtin());
  return t.iso_utc(0).substr(0, 10);
}

// A leap-second table is a small text file: a directory, a device or a
// FIFO is refused before it is read, and so is a file of more than this.
constexpr long long LEAP_FILE_MOST = 1LL << 20;

void check_leap_file(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return;  // the reader says why it cannot be opened
  if (S_ISDIR(st.st_mode)) throw BadInput("--leap-seconds", path + " is a directory, not a leap-second table");
  // Reading a FIFO could block for want of a writer. stat follows links, so a link to a regular
  // file passes.
  if (!S_ISREG(st.st_mode)) throw BadInput("--leap-seconds", path + " is not a regular file");
  if (st.st_size > LEAP_FILE_MOST)
    throw BadInput("--leap-seconds", path + " holds " + std::to_string(st.st_size) +
                                         " bytes, more than a leap-second table's bound of 1 MiB");
}

}  // namespace

std::shared_ptr<const LeapSecondTable> Common::table() const {
  // A failed read (a bad --leap-seconds file) throws out of call_once and
  // leaves it to be tried again.
  std::call_once(table_once_, [this] {
    if (!leap_seconds.empty()) check_leap_file(leap_seconds);
    table_ = leap_seconds.empty()
                 ? LeapSecondTable::standard()
                 : for_argument("--leap-seconds", [&] { return LeapSecondTable::from_file(leap_seconds); });
  });
  return table_;
}

// Builds a second reference count for the same table. The new handle's deleter frees nothing; it
// only holds the original handle in keep, so the table lives as long as a copy of either handle
// does.
Time with_own_handle(const Time& t) {
  const std::shared_ptr<const LeapSecondTable>& table = t.table();
  return t.with_table_handle(std::shared_ptr<const LeapSecondTable>(table.get(), [keep = table](const LeapSecondTable*) {}));
}

Time Common::in_run_table(const Time& t) const { return Time::from_mjd(t.mjd(Scale::UTC), Scale::UTC, table()); }

// The unlocked early return keeps ordinary moments off the mutex; only those past expiry compete
// for it, and the latest by UTC MJD is kept.
void Common::note_moment(const Time& t) const {
  if (!t.past_expiry()) return;
  std::lock_guard<std::mutex> lock(past_mutex_);
  if (!past_ || t.mjd(Scale::UTC) > past_->mjd(Scale::UTC)) past_ = t;
}

std::string Common::expiry_warning() const {
  std::lock_guard<std::mutex> lock(past_mutex_);
  if (!past_) return "";
  const LeapSecondTable& table = *past_->table();
  return past_->iso_utc(0) + " is past the expiry of the leap-second table (" + date_of_mjd(table.expiry_mjd()) +
         ", " + table.source() + "): TT - UTC is the last step's, not a certain value";
}

CLI::Validator whole_number(long lo, long hi) {
  const std::string range = std::to_string(lo) + " to " + std::to_string(hi);
  return CLI::Validator(
      [lo, hi, range](std::string& text) -> std::string {
        long v = 0;
        const char* end = text.data() + text.size();
        const auto r = std::from_chars(text.data(), end, v);
        // from_chars takes no leading + or space and stops at the first foreign character, so "+5"
        // and "8x" are both refused here. A whole number too large for long is still consumed to
        // its end and gets the range message below.
        if (text.empty() || r.ptr != end || r.ec == std::errc::invalid_argument)
          return "'" + text + "' is not a whole number (" + range + ")";
        if (r.ec == std::errc::result_out_of_range || v < lo || v > hi) return "Value " + text + " not in range " + range;
        return std::string();
      },
      "INT in [" + std::to_string(lo) + " - " + std::to_string(hi) + "]");
}

// omm-json, oem and cdm also come out as Text here, so code handling them has to look at format
// itself.
Format Common::output_format() const {
  if (format == "csv") return Format::Csv;
  if (format == "json") return Format::Json;
  if (format == "none") return Format::None;
  return Format::Text;
}

unsigned Common::thread_count() const {
  if (threads) return threads;
  const unsigned n = std::thread::hardware_concurrency();
  // hardware_concurrency() may return 0 when the count is unknown, which gives 1 thread; 2000
  // would give 1024.
  return n == 0 ? 1 : (n > THREADS_MOST ? THREADS_MOST : n);
}

void Common::check() {
  // The result is dropped: the call is made for the error it throws on an unknown name.
  for_argument("--scale", [&] { return scale_from_name(scale); });
  if (!ut1_text.empty()) {
    ut1_minus_utc = parse_real(ut1_text, "--ut1");
    if (std::fabs(ut1_minus_utc) > 1.0L) throw BadInput("--ut1", "UT1 - UTC = " + ut1_text + " s is not within 1 s");
  }
}

long double parse_real(const std::string& text, const std::string& argument) {
  // bad always throws, so the code after each call can rely on the test having passed.
  const auto bad = [&](const char* what) { throw BadInput(argument, "'" + text + "' " + what); };
  if (text.empty() || text.find_first_of(" \t\n\v\f\r") != std::string::npos) bad("is not a number");
  std::string_view body = text;
  // The sign is taken off by hand because from_chars accepts no + and, in hex, no 0x prefix.
  // "-0x1p3" becomes "1p3", is read as 8 and returned as -8; a second sign, as in "--5" or "0x-5",
  // is refused.
  const bool negative = body[0] == '-';
  if (body[0] == '+' || body[0] == '-') body.remove_prefix(1);
  if (body.empty() || body[0] == '+' || body[0] == '-') bad("is not a number");
  const bool hex = body.size() > 2 && body[0] == '0' && (body[1] == 'x' || body[1] == 'X');
  if (hex) body.remove_prefix(2);
  if (body.empty() || body[0] == '-') bad("is not a number");
  const char* end = body.data() + body.size();
  long double x = 0.0L;
  const auto r = std::from_chars(body.data(), end, x, hex ? std::chars_format::hex : std::chars_format::general);
  if (r.ec == std::errc::invalid_argument || r.ptr != end) bad("is not a number");
  if (r.ec == std::errc::result_out_of_range) {
    // Past the largest 80-bit real, or below the smallest normal one:
    // from_chars keeps neither. The classic locale's reading keeps a
    // subnormal (1e-4940) and tells an overflow.
    if (hex) bad("is not a finite number");
    std::istringstream in{std::string(body)};
    in.imbue(std::locale::classic());
    long double y = 0.0L;
    in >> y;
    if (in.fail() || !std::isfinite(y)) bad("is not a finite number");
    if (y == 0.0L) bad("is too small for an 80-bit real (it rounds to 0)");
    x = y;
  }
  // from_chars reads "inf" and "nan" without an error, so they are caught here.
  if (!std::isfinite(x)) bad("is not a finite number");
  return negative ? -x : x;
}

// Empty parts are kept: "1,,2" gives three parts and "" gives one, so a stray comma shows up as a
// wrong count or an empty number.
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
    const Time t = for_argument(argument, [&] { return Time::from_mjd(mjd, scale, table); });
    common.note_moment(t);
    return t;
  }
  const Time t = for_argument(argument, [&] {
    const Time read = Time::parse(text, table);
    if (scale == Scale::UTC) return read;
    // A TT or TDB calendar moment: the same calendar reading, in that scale.
    if (read.in_leap_second())
      throw BadInput(argument, "'" + text + "': second 60 exists in UTC only, not in " + scale_name(scale));
    // The text was read as if it were UTC and its MJD is reused as a count in the other scale:
    // 2000-01-01T12:00:00 with tt gives 51544.5 in TT, with no offset added.
    return Time::from_mjd(read.mjd(Scale::UTC), scale, table);
  });
  common.note_moment(t);
  return t;
}

std::pair<Time, std::vector<long double>> parse_epoch_reals(const std::string& text, std::size_t n,
                                                             const std::string& names, const Common& common,
                                                             const std::string& argument) {
  const auto parts = split_commas(text);
  // The epoch counts as one part, so n = 6 needs 7 parts.
  check_count(parts, n + 1, names, argument);
  const Time epoch = parse_moment(parts[0], common, argument);
  std::vector<long double> values;
  for (std::size_t k = 1; k < parts.size(); ++k) values.push_back(parse_real(parts[k], argument));
  return {epoch, values};
}

}  // namespace satastro::cli
