#include <satastro/eop.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <utility>

#include <satastro/error.h>
#include <satastro/uncontyp.h>

#include "../internal/common.h"

namespace satastro {

namespace {

using internal::num;

constexpr std::size_t MAXFILEBYTES = 64U * 1024U * 1024U;
constexpr std::size_t MAXLINE = 1024U;
constexpr long double MAXPOLE = 10.0L;   // arcsec
constexpr long double MAXDUT = 2.0L;     // s
constexpr long double MAXOFFSET = 1000.0L;  // mas, the celestial pole offsets
constexpr long double MAXGAP = 31.0L;    // days
constexpr long double TTMINUSTAI = 32.184L;

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// A decimal number, the whole of TEXT (blanks around it allowed), in the
// classic notation whatever the locale; false if it is not one. The text
// is copied, NUL-terminated, into a buffer of its own first: the library's
// long double from_chars may read its input up to a NUL, past the end of
// a field in the middle of a file.
bool read_real(std::string_view text, long double& x) {
  text = trim(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  char buf[64];
  if (text.empty() || text.size() >= sizeof buf) return false;
  std::memcpy(buf, text.data(), text.size());
  buf[text.size()] = '\0';
  const char* end = buf + text.size();
  const auto r = std::from_chars(buf, end, x, std::chars_format::fixed);
  return r.ec == std::errc() && r.ptr == end && std::isfinite(x);
}

bool read_int(std::string_view text, long long& n) {
  text = trim(text);
  if (text.empty()) return false;
  const char* end = text.data() + text.size();
  const auto r = std::from_chars(text.data(), end, n);
  return r.ec == std::errc() && r.ptr == end;
}

std::string_view field(std::string_view line, std::size_t first, std::size_t last) {
  // Columns first..last, 1-based, inclusive, as the format's byte table.
  if (line.size() < first) return {};
  return line.substr(first - 1, last - first + 1);
}

bool blank(std::string_view s) { return trim(s).empty(); }

std::vector<std::string_view> tokens(std::string_view line) {
  std::vector<std::string_view> t;
  std::size_t k = 0;
  while (k < line.size()) {
    while (k < line.size() && (line[k] == ' ' || line[k] == '\t')) ++k;
    const std::size_t b = k;
    while (k < line.size() && line[k] != ' ' && line[k] != '\t') ++k;
    if (k > b) t.push_back(line.substr(b, k - b));
  }
  return t;
}

enum class Format { Unknown, C04, Finals };

// Whether a line has the fixed columns of finals2000A: the date in 1-6 and
// the MJD in 8-15 with its point (a line cut short after them is still
// one, to be refused as such).
bool finals_line(std::string_view line) {
  if (line.size() < 15) return false;
  long double mjd = 0.0L;
  const std::string_view m = field(line, 8, 15);
  if (!read_real(m, mjd) || m.find('.') == std::string_view::npos) return false;
  long long d = 0;
  return read_int(field(line, 1, 2), d) && read_int(field(line, 3, 4), d) && read_int(field(line, 5, 6), d);
}

// Whether a line is a day of EOP C04: a year, month, day and MJD, then
// numbers.
bool c04_line(std::string_view line) {
  const auto t = tokens(line);
  long long y = 0, n = 0;
  return t.size() >= 7 && t[0].size() == 4 && read_int(t[0], y) && y >= 1900 && y <= 2100 && read_int(t[1], n) &&
         read_int(t[2], n) && read_int(t[3], n);
}

// The decimals of a number's text (the digits after its point).
std::size_t decimals(std::string_view number) {
  const std::size_t point = number.find('.');
  return point == std::string_view::npos ? 0 : number.size() - point - 1;
}

// The fields of a finals2000A line, by the columns of the format; the
// optional ones after UT1 - UTC end where the line ends.
struct FinalsField {
  std::size_t first, last;
  const char* name;
};
constexpr FinalsField FINALS_FIELDS[] = {
    {1, 6, "the date"},
    {8, 15, "the MJD"},
    {17, 17, "the flag of the pole"},
    {19, 27, "x"},
    {28, 36, "the error of x"},
    {38, 46, "y"},
    {47, 55, "the error of y"},
    {58, 58, "the flag of UT1-UTC"},
    {59, 68, "UT1-UTC"},
    {69, 78, "the error of UT1-UTC"},
    {80, 86, "LOD"},
    {87, 93, "the error of LOD"},
    {96, 96, "the flag of the nutation"},
    {98, 106, "dX"},
    {107, 115, "the error of dX"},
    {117, 125, "dY"},
    {126, 134, "the error of dY"},
    {135, 144, "Bulletin B x"},
    {145, 154, "Bulletin B y"},
    {155, 165, "Bulletin B UT1-UTC"},
    {166, 175, "Bulletin B dX"},
    {176, 185, "Bulletin B dY"},
};

struct Reader {
  std::string where;  // "EOP table \"source\""
  bool bulletin_b = false;
  std::vector<EopRecord> records;
  int line_number = 0;
  // EOP C04: the first day's line, its number of fields and the decimals
  // of each, which every later line must have (the series is written in
  // fixed formats; a line cut short differs).
  int c04_first_line = 0;
  std::vector<std::size_t> c04_decimals;
  // finals2000A: the first line of the days without values that end the
  // series (0 before it).
  int finals_end_line = 0;

  [[noreturn]] void fail(const std::string& what) const {
    throw error(where + ", line " + std::to_string(line_number) + ": " + what);
  }

  void check_date(long long y, long long m, long long d, long double mjd) const {
    if (y < 1900 || y > 2100 || m < 1 || m > 12 || d < 1 || d > 31) fail("the date " + std::to_string(y) + " " + std::to_string(m) + " " +
                                                  std::to_string(d) + " is not a calendar date");
    const long long day = internal::days_from_civil(y, m, d) + internal::MJDOF1970;
    if (static_cast<long double>(day) != mjd)
      fail("the MJD " + num(mjd) + " is not that of the date " + std::to_string(y) + "-" + std::to_string(m) + "-" +
           std::to_string(d) + " (" + std::to_string(day) + ")");
  }

  void add(const EopRecord& r) {
    if (std::fabs(r.x_pole_arcsec) > MAXPOLE) fail("x = " + num(r.x_pole_arcsec) + " arcsec is not within +-10");
    if (std::fabs(r.y_pole_arcsec) > MAXPOLE) fail("y = " + num(r.y_pole_arcsec) + " arcsec is not within +-10");
    if (std::fabs(r.ut1_minus_utc_s) > MAXDUT)
      fail("UT1-UTC = " + num(r.ut1_minus_utc_s) + " s is not within +-2");
    if (std::fabs(r.dx_mas) > MAXOFFSET) fail("dX = " + num(r.dx_mas) + " mas is not within +-1000");
    if (std::fabs(r.dy_mas) > MAXOFFSET) fail("dY = " + num(r.dy_mas) + " mas is not within +-1000");
    if (!records.empty()) {
      const long double before = records.back().mjd;
      if (!(r.mjd > before)) fail("the MJD " + num(r.mjd) + " does not follow the one before (" + num(before) + ")");
      if (r.mjd - before > MAXGAP)
        fail("the MJD " + num(r.mjd) + " leaves a gap of " + num(r.mjd - before) + " days after the one before");
    }
    records.push_back(r);
  }

  void c04(std::string_view line) {
    const auto t = tokens(line);
    if (t.empty() || !(t[0].front() >= '0' && t[0].front() <= '9')) return;  // a header line
    // 14 C04: year month day MJD x y UT1-UTC ...; 20 C04 has the hour
    // before a fractional MJD: year month day hour MJD x y UT1-UTC ...
    const bool hour = t.size() >= 5 && t[3].size() <= 2 && t[4].find('.') != std::string_view::npos;
    const std::size_t first = hour ? 5 : 4;
    if (t.size() < first + 3)
      fail("\"" + std::string(line) + "\" has fewer than " + std::to_string(first + 3) +
           " fields (date, MJD, x, y, UT1-UTC)");
    long long y = 0, m = 0, d = 0, h = 0, mjd = 0;
    long double fmjd = 0.0L;
    const bool dated = read_int(t[0], y) && read_int(t[1], m) && read_int(t[2], d);
    if (!dated || (hour ? !(read_int(t[3], h) && read_real(t[4], fmjd)) : !read_int(t[3], mjd))) {
      std::string fields;
      for (std::size_t k = 0; k < first; ++k) {
        if (k > 0) fields.push_back(' ');
        fields.append(t[k].data(), t[k].size());
      }
      fail("the date and MJD \"" + fields + "\" are not numbers");
    }
    EopRecord r;
    if (hour) {
      if (h != 0) fail("the hour " + std::to_string(h) + " is not 0: the table holds days at 0 h");
      if (fmjd != std::floor(fmjd)) fail("the MJD " + num(fmjd) + " is not a whole day");
      r.mjd = fmjd;
    } else {
      r.mjd = static_cast<long double>(mjd);
    }
    check_date(y, m, d, r.mjd);
    const char* names[3] = {"x", "y", "UT1-UTC"};
    long double* out[3] = {&r.x_pole_arcsec, &r.y_pole_arcsec, &r.ut1_minus_utc_s};
    for (std::size_t k = 0; k < 3; ++k)
      if (!read_real(t[first + k], *out[k]))
        fail(std::string(names[k]) + " \"" + std::string(t[first + k]) + "\" is not a number");
    // A whole line: the fields and decimals of the first day's.
    if (c04_first_line == 0) {
      c04_first_line = line_number;
      for (const std::string_view f : t) c04_decimals.push_back(decimals(f));
    } else {
      const std::string first_day = " of the first day (line " + std::to_string(c04_first_line) + ")";
      if (t.size() != c04_decimals.size())
        fail("has " + std::to_string(t.size()) + " fields, not the " + std::to_string(c04_decimals.size()) +
             first_day + ": the line is not whole");
      for (std::size_t k = 0; k < t.size(); ++k)
        if (decimals(t[k]) != c04_decimals[k])
          fail("field " + std::to_string(k + 1) + " \"" + std::string(t[k]) + "\" has " +
               std::to_string(decimals(t[k])) + " decimals, not the " + std::to_string(c04_decimals[k]) + first_day +
               ": the line is not whole");
    }
    // dX, dY in arcsec: after LOD in 14 C04, right after UT1-UTC in 20 C04.
    const std::size_t offsets = hour ? first + 3 : first + 4;
    const char* dnames[2] = {"dX", "dY"};
    long double* dout[2] = {&r.dx_mas, &r.dy_mas};
    for (std::size_t k = 0; k < 2 && offsets + k < t.size(); ++k) {
      if (!read_real(t[offsets + k], *dout[k]))
        fail(std::string(dnames[k]) + " \"" + std::string(t[offsets + k]) + "\" is not a number");
      *dout[k] *= 1000.0L;
    }
    add(r);
  }

  // dX, dY in mas from fixed columns, where the line has them (blank: 0).
  void read_offsets(std::string_view line, std::size_t x0, std::size_t x1, std::size_t y0, std::size_t y1,
                    EopRecord& r) const {
    const std::string_view dx = field(line, x0, x1), dy = field(line, y0, y1);
    if (blank(dx) || blank(dy)) return;
    if (!read_real(dx, r.dx_mas))
      fail("dX \"" + std::string(dx) + "\" in columns " + std::to_string(x0) + "-" + std::to_string(x1) + " is not a number");
    if (!read_real(dy, r.dy_mas))
      fail("dY \"" + std::string(dy) + "\" in columns " + std::to_string(y0) + "-" + std::to_string(y1) + " is not a number");
  }

  // A line of finals2000A: a day, or one of the days without values that
  // end the series (after the predictions), after which no day may have
  // values.
  void finals(std::string_view line) {
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
    if (line.empty()) return;
    if (line.size() <= 16 || blank(line.substr(15))) {
      if (finals_end_line == 0) finals_end_line = line_number;
      return;
    }
    if (finals_end_line != 0)
      fail("a day with values after the day without them of line " + std::to_string(finals_end_line) +
           ": the series has a gap");
    // The line ends at the end of a field (the format's numbers are right
    // aligned), else it was cut short.
    const std::size_t end = line.size();
    for (const FinalsField& f : FINALS_FIELDS)
      if (end >= f.first && end < f.last)
        fail("ends at column " + std::to_string(end) + ", inside " + f.name + " (columns " + std::to_string(f.first) +
             "-" + std::to_string(f.last) + "): the line is not whole");
    for (const FinalsField& f : {FINALS_FIELDS[3], FINALS_FIELDS[5], FINALS_FIELDS[8]})
      if (end < f.last || blank(field(line, f.first, f.last)))
        fail(std::string(f.name) + " in columns " + std::to_string(f.first) + "-" + std::to_string(f.last) +
             " is blank" + (end < f.last ? " (the line ends at column " + std::to_string(end) + ")" : std::string()));
    long long y = 0, m = 0, d = 0;
    long double mjd = 0.0L;
    if (!read_int(field(line, 1, 2), y) || !read_int(field(line, 3, 4), m) || !read_int(field(line, 5, 6), d))
      fail("the date \"" + std::string(field(line, 1, 6)) + "\" in columns 1-6 is not YYMMDD");
    if (!read_real(field(line, 8, 15), mjd))
      fail("the MJD \"" + std::string(field(line, 8, 15)) + "\" in columns 8-15 is not a number");
    if (mjd != std::floor(mjd)) fail("the MJD " + num(mjd) + " is not a whole day");
    y += mjd <= 51543.0L ? 1900 : 2000;
    check_date(y, m, d, mjd);
    EopRecord r;
    r.mjd = mjd;
    const std::string_view x = field(line, 19, 27), yp = field(line, 38, 46), dut = field(line, 59, 68);
    if (!read_real(x, r.x_pole_arcsec)) fail("x \"" + std::string(x) + "\" in columns 19-27 is not a number");
    if (!read_real(yp, r.y_pole_arcsec)) fail("y \"" + std::string(yp) + "\" in columns 38-46 is not a number");
    if (!read_real(dut, r.ut1_minus_utc_s))
      fail("UT1-UTC \"" + std::string(dut) + "\" in columns 59-68 is not a number");
    r.predicted = line[16] == 'P' || line[57] == 'P';
    read_offsets(line, 98, 106, 117, 125, r);
    // Bulletin B: the three values, or none (the days it has not reached).
    const std::string_view bx = field(line, 135, 144), by = field(line, 145, 154), bdut = field(line, 155, 165);
    const int given = !blank(bx) + !blank(by) + !blank(bdut);
    if (bulletin_b && given == 3) {
      if (!read_real(bx, r.x_pole_arcsec)) fail("x \"" + std::string(bx) + "\" in columns 135-144 is not a number");
      if (!read_real(by, r.y_pole_arcsec)) fail("y \"" + std::string(by) + "\" in columns 145-154 is not a number");
      if (!read_real(bdut, r.ut1_minus_utc_s))
        fail("UT1-UTC \"" + std::string(bdut) + "\" in columns 155-165 is not a number");
      r.predicted = false;
      read_offsets(line, 166, 175, 176, 185, r);
    } else if (bulletin_b && given != 0) {
      for (const FinalsField& f : {FINALS_FIELDS[17], FINALS_FIELDS[18], FINALS_FIELDS[19]})
        if (blank(field(line, f.first, f.last)))
          fail(std::string(f.name) + " in columns " + std::to_string(f.first) + "-" + std::to_string(f.last) +
               " is blank where the other Bulletin B values are given");
    }
    add(r);
  }
};

// Four-point Lagrange interpolation at x on the points k-1..k+2, or linear
// on k, k+1 when those four do not exist.
long double interpolate(const std::vector<EopRecord>& r, const std::vector<long double>& y, std::size_t k,
                        long double x, bool lagrange) {
  if (!lagrange || k == 0 || k + 2 >= r.size()) {
    const long double w = (x - r[k].mjd) / (r[k + 1].mjd - r[k].mjd);
    return y[k] + (y[k + 1] - y[k]) * w;
  }
  long double sum = 0.0L;
  for (std::size_t i = k - 1; i <= k + 2; ++i) {
    long double w = 1.0L;
    for (std::size_t j = k - 1; j <= k + 2; ++j)
      if (j != i) w *= (x - r[j].mjd) / (r[i].mjd - r[j].mjd);
    sum += w * y[i];
  }
  return sum;
}

std::string day_count(std::size_t n) {
  return "holds " + std::to_string(n) + (n == 1 ? " day" : " days") + ": a table needs at least two";
}

long double tai_minus_utc(const LeapSecondTable& t, long double mjd) { return t.tt_minus_utc(mjd) - TTMINUSTAI; }

}  // namespace

EopTable::EopTable(std::vector<EopRecord> records, std::string format, std::string source, EopOptions options)
    : records_(std::move(records)), format_(std::move(format)), source_(std::move(source)), options_(std::move(options)) {
  if (!options_.leap_seconds) options_.leap_seconds = LeapSecondTable::standard();
  const std::string who = "EopTable";
  if (records_.size() < 2) throw error(who + " \"" + source_ + "\": " + day_count(records_.size()));
  for (std::size_t k = 0; k < records_.size(); ++k) {
    const EopRecord& r = records_[k];
    const std::string at = who + " \"" + source_ + "\": records[" + std::to_string(k) + "].";
    internal::require_finite(at.substr(0, at.size() - 1), "mjd", r.mjd);
    if (!std::isfinite(r.x_pole_arcsec) || !std::isfinite(r.y_pole_arcsec) || !std::isfinite(r.ut1_minus_utc_s) ||
        !std::isfinite(r.dx_mas) || !std::isfinite(r.dy_mas))
      throw error(at + "values are not finite numbers");
    if (k > 0 && !(r.mjd > records_[k - 1].mjd)) throw error(at + "mjd = " + num(r.mjd) + " is not increasing");
    if (!(r.mjd >= 15020.0L && r.mjd <= 88069.0L))
      throw error(at + "mjd = " + num(r.mjd) + " is outside 1900 March 1 to 2100 February 28");
  }
  for (const EopRecord& r : records_) {
    ut1_tai_.push_back(r.ut1_minus_utc_s - tai_minus_utc(*options_.leap_seconds, r.mjd));
    x_.push_back(r.x_pole_arcsec);
    y_.push_back(r.y_pole_arcsec);
    dx_.push_back(r.dx_mas);
    dy_.push_back(r.dy_mas);
  }
}

std::shared_ptr<const EopTable> EopTable::from_text(std::string_view text, const std::string& source,
                                                    const EopOptions& options) {
  Reader rd;
  rd.where = "EOP table \"" + source + "\"";
  rd.bulletin_b = options.bulletin_b;
  if (text.size() > MAXFILEBYTES) throw error(rd.where + ": larger than 64 MiB");
  Format format = Format::Unknown;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t nl = text.find('\n', pos);
    if (nl == std::string_view::npos) nl = text.size();
    std::string_view line = text.substr(pos, nl - pos);
    pos = nl + 1;
    ++rd.line_number;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.size() > MAXLINE) rd.fail("longer than 1024 characters");
    if (line.find('\0') != std::string_view::npos) rd.fail("holds a NUL character");
    if (format == Format::Unknown) {
      if (finals_line(line))
        format = Format::Finals;
      else if (c04_line(line))
        format = Format::C04;
      else
        continue;
    }
    if (format == Format::C04)
      rd.c04(line);
    else
      rd.finals(line);
  }
  if (format == Format::Unknown) throw error(rd.where + ": no line of EOP C04 or finals2000A data");
  if (rd.records.size() < 2) throw error(rd.where + ": " + day_count(rd.records.size()));
  return std::make_shared<const EopTable>(std::move(rd.records), format == Format::C04 ? "EOP C04" : "finals2000A",
                                          source, options);
}

std::shared_ptr<const EopTable> EopTable::from_file(const std::string& path, const EopOptions& options) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw error("EOP table: cannot read the file \"" + path + "\"");
  std::string text;
  char buf[65536];
  while (in) {
    in.read(buf, sizeof buf);
    text.append(buf, static_cast<std::size_t>(in.gcount()));
    if (text.size() > MAXFILEBYTES) throw error("EOP table \"" + path + "\": larger than 64 MiB");
  }
  if (in.bad()) throw error("EOP table: cannot read the file \"" + path + "\"");
  return from_text(text, path, options);
}

EopValues EopTable::at(long double utc_mjd) const {
  if (!std::isfinite(utc_mjd)) throw error("EopTable::at: utc_mjd = " + num(utc_mjd) + " is not a finite number");
  const LeapSecondTable& leap = *options_.leap_seconds;
  EopValues v;
  const std::size_t n = records_.size();
  if (utc_mjd < first_mjd() || utc_mjd > last_mjd()) {
    if (options_.outside == EopOutside::Refuse)
      throw error("EopTable::at: the moment MJD " + num(utc_mjd) + " (UTC) is outside the table \"" + source_ +
                  "\", MJD " + num(first_mjd()) + " to " + num(last_mjd()));
    const std::size_t k = utc_mjd < first_mjd() ? 0 : n - 1;
    v.ut1_minus_utc_s = ut1_tai_[k] + tai_minus_utc(leap, utc_mjd);
    v.x_pole_arcsec = records_[k].x_pole_arcsec;
    v.y_pole_arcsec = records_[k].y_pole_arcsec;
    v.dx_mas = records_[k].dx_mas;
    v.dy_mas = records_[k].dy_mas;
    v.held = true;
    v.predicted = records_[k].predicted;
    return v;
  }
  // The interval [k, k+1] that holds the moment (the last one for the last day).
  std::size_t lo = 0, hi = n - 1;
  while (hi - lo > 1) {
    const std::size_t mid = lo + (hi - lo) / 2;
    if (records_[mid].mjd <= utc_mjd)
      lo = mid;
    else
      hi = mid;
  }
  const std::size_t k = lo;
  const bool lagrange = options_.interpolation == EopInterpolation::Lagrange4;
  if (utc_mjd == records_[k].mjd || utc_mjd == records_[k + 1].mjd) {
    // A day of the table: its own values.
    const EopRecord& r = utc_mjd == records_[k].mjd ? records_[k] : records_[k + 1];
    v.ut1_minus_utc_s = r.ut1_minus_utc_s;
    v.x_pole_arcsec = r.x_pole_arcsec;
    v.y_pole_arcsec = r.y_pole_arcsec;
    v.dx_mas = r.dx_mas;
    v.dy_mas = r.dy_mas;
    v.predicted = r.predicted;
    return v;
  }
  const std::size_t first = k == 0 ? 0 : k - 1, last = std::min(n - 1, k + 2);
  for (std::size_t i = first; i <= last; ++i) v.predicted = v.predicted || records_[i].predicted;
  v.x_pole_arcsec = interpolate(records_, x_, k, utc_mjd, lagrange);
  v.y_pole_arcsec = interpolate(records_, y_, k, utc_mjd, lagrange);
  v.dx_mas = interpolate(records_, dx_, k, utc_mjd, lagrange);
  v.dy_mas = interpolate(records_, dy_, k, utc_mjd, lagrange);
  v.ut1_minus_utc_s = interpolate(records_, ut1_tai_, k, utc_mjd, lagrange) + tai_minus_utc(leap, utc_mjd);
  return v;
}

EopValues EopTable::at(const Time& t) const { return at(t.mjd(Scale::UTC)); }

}  // namespace satastro
