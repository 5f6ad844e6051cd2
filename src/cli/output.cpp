#include "output.h"

#include <satastro/utf8.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

namespace satastro::cli {

namespace {

const char HEX[] = "0123456789abcdef";

// A JSON string: quotes, backslashes and control characters escaped, every
// byte that is not part of valid UTF-8 replaced by U+FFFD, so the line is
// valid UTF-8 whatever the input (a Latin-1 name line, say).
void append_json_string(std::string& out, std::string_view s) {
  out += '"';
  for (std::size_t k = 0; k < s.size();) {
    const char ch = s[k];
    const auto c = static_cast<unsigned char>(ch);
    const std::size_t n = utf8_sequence_length(s, k);
    if (n == 0) {
      out += "\\ufffd";
      ++k;
      continue;
    }
    if (n > 1) {
      out.append(s.substr(k, n));
      k += n;
      continue;
    }
    switch (ch) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20 || c == 0x7F) {
          out += "\\u00";
          out += HEX[c >> 4];
          out += HEX[c & 15];
        } else {
          out += ch;
        }
    }
    ++k;
  }
  out += '"';
}

// Whether a CSV field must be quoted: a comma, a quote or a line break in it.
// Eight bytes at a time: a byte of w equal to c makes (w ^ c...c) hold a zero
// byte, which the classic test below finds.
bool csv_quoted(std::string_view s) {
  constexpr std::uint64_t ONES = 0x0101010101010101ULL, HIGHS = 0x8080808080808080ULL;
  const auto has_zero = [](std::uint64_t v) { return ((v - ONES) & ~v & HIGHS) != 0; };
  std::size_t k = 0;
  for (; k + 8 <= s.size(); k += 8) {
    std::uint64_t w;
    std::memcpy(&w, s.data() + k, 8);
    if (has_zero(w ^ (ONES * ',')) || has_zero(w ^ (ONES * '"')) || has_zero(w ^ (ONES * '\r')) ||
        has_zero(w ^ (ONES * '\n')))
      return true;
  }
  for (; k < s.size(); ++k)
    if (s[k] == ',' || s[k] == '"' || s[k] == '\r' || s[k] == '\n') return true;
  return false;
}

void append_csv_field(std::string& out, std::string_view s) {
  if (!csv_quoted(s)) {
    out += s;
    return;
  }
  out += '"';
  for (const char ch : s) {
    if (ch == '"') out += '"';
    out += ch;
  }
  out += '"';
}

// A line gathered in a buffer on the stack and appended to its string in
// pieces of up to its size, rather than a character or a cell at a time.
class LineBuffer {
 public:
  explicit LineBuffer(std::string& out) : out_(out) {}
  ~LineBuffer() { flush(); }
  LineBuffer(const LineBuffer&) = delete;
  LineBuffer& operator=(const LineBuffer&) = delete;

  // Room for n characters at at(), n up to SIZE.
  char* room(std::size_t n) {
    if (static_cast<std::size_t>(buf_ + SIZE - o_) < n) flush();
    return o_;
  }
  void advance(char* to) { o_ = to; }
  void put(char c) { *room(1) = c, ++o_; }
  void put(std::string_view s) {
    if (s.size() > SIZE / 2) {
      flush();
      out_ += s;
      return;
    }
    std::memcpy(room(s.size()), s.data(), s.size());
    o_ += s.size();
  }
  void flush() {
    out_.append(buf_, o_);
    o_ = buf_;
  }
  static constexpr std::size_t SIZE = 512;

 private:
  std::string& out_;
  char buf_[SIZE];
  char* o_ = buf_;
};

std::string text_label(const Column& c) {
  std::string s = c.label;
  if (!c.unit.empty()) {
    s += " [";
    s += c.unit;
    s += "]";
  }
  return s;
}

void pad_right(std::string& s, std::size_t w) {
  if (s.size() < w) s.append(w - s.size(), ' ');
}

// A field of a table line, width w: text left-aligned (no padding in the
// last column), numbers right-aligned.
std::string aligned(std::string s, std::size_t w, bool left, bool last) {
  if (!left) {
    if (s.size() < w) s.insert(0, w - s.size(), ' ');
  } else if (!last) {
    pad_right(s, w);
  }
  return s;
}

// The temporary file of the output while it is being written, removed by
// the handler of a signal that ends the program. A signal handler reaches
// nothing but static storage, hence the static members; the path is the
// Sink's own string, which outlives its registration here.
//
// Several signals may come at once (timeout -s INT sends one to the
// program and one to its group), each to any thread: the first handler to
// run removes the file and ends the program by the signal; every later one,
// on another thread, waits for that end instead of ending the program
// before the file is gone. Within a handler the four signals are blocked on
// its thread, so a second signal there waits for the first's end too.
class PendingTemp {
 public:
  static void set(const char* path) {
    static const bool installed = (install(), true);
    (void)installed;
    path_.store(path);
  }
  static void clear() { path_.store(nullptr); }

 private:
  static constexpr int SIGNALS[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
  static void install() {
    for (const int sig : SIGNALS) {
      struct sigaction old {};
      if (::sigaction(sig, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) continue;  // nohup's SIGHUP stays ignored
      struct sigaction sa {};
      sa.sa_handler = on_signal;
      sigemptyset(&sa.sa_mask);
      for (const int other : SIGNALS) sigaddset(&sa.sa_mask, other);
      sa.sa_flags = 0;
      ::sigaction(sig, &sa, nullptr);
    }
  }
  // Only async-signal-safe calls: unlink, the default action restored and
  // the signal raised again, delivered when the handler returns (it is
  // blocked on this thread until then).
  static void on_signal(int sig) {
    const int saved = errno;
    if (ending_.exchange(true)) {
      for (;;) ::pause();  // the first handler ends the program
    }
    if (const char* p = path_.exchange(nullptr)) ::unlink(p);
    struct sigaction sa {};
    sa.sa_handler = SIG_DFL;
    sigemptyset(&sa.sa_mask);
    ::sigaction(sig, &sa, nullptr);
    ::raise(sig);
    errno = saved;
  }
  static std::atomic<const char*> path_;
  static std::atomic<bool> ending_;
};
std::atomic<bool> PendingTemp::ending_{false};
std::atomic<const char*> PendingTemp::path_{nullptr};

std::string error_text(int e) { return std::strerror(e != 0 ? e : EIO); }

// Whether a path names a descriptor of a process (/dev/stdout is a link to
// /proc/self/fd/1): written through, appending, as the descriptor it names.
bool names_descriptor(const std::string& p) { return p.rfind("/proc/", 0) == 0 || p.rfind("/dev/fd/", 0) == 0; }

// The end of a chain of symbolic links from path (path itself when it is no
// link or does not exist); sets descriptor when the chain passes through a
// process's descriptor.
std::string follow_links(const std::string& path, bool& descriptor) {
  std::string p = path;
  descriptor = names_descriptor(p);
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st {};
    if (::lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return p;
    std::string link(4096, '\0');
    const ssize_t n = ::readlink(p.c_str(), link.data(), link.size());
    if (n < 0) throw WriteError(path + ": " + error_text(errno));
    link.resize(static_cast<std::size_t>(n));
    if (link.empty() || link[0] != '/') {
      const std::size_t slash = p.rfind('/');
      link = (slash == std::string::npos ? std::string() : p.substr(0, slash + 1)) + link;
    }
    p = link;
    if (names_descriptor(p)) {
      descriptor = true;
      return p;
    }
  }
  throw WriteError(path + ": " + error_text(ELOOP));
}

// ---- reals as printf's %.*Lg, without printf --------------------------------

__extension__ typedef unsigned __int128 U128;

// 10^k as a 128-bit integer, k = 0 to 38.
struct PowersOfTen {
  U128 p[39];
  constexpr PowersOfTen() : p() {
    p[0] = 1;
    for (int k = 1; k < 39; ++k) p[k] = p[k - 1] * 10U;
  }
};
constexpr PowersOfTen POW10;

// 10^k as 80-bit reals (rounded where not exact), k = -low to high.
struct PowersOfTenReal {
  static constexpr int low = 210, high = 63;
  long double p[low + high + 1];
  constexpr PowersOfTenReal() : p() {
    p[low] = 1.0L;
    for (int k = 1; k <= high; ++k) p[low + k] = p[low + k - 1] * 10.0L;
    for (int k = 1; k <= low; ++k) p[low - k] = p[low - k + 1] / 10.0L;
  }
  constexpr long double at(int k) const { return p[low + k]; }
};
constexpr PowersOfTenReal TENS;

// "00" to "99", the two digits of each number below 100 in turn.
struct DigitPairs {
  char p[200];
  constexpr DigitPairs() : p() {
    for (int k = 0; k < 100; ++k) {
      p[2 * k] = static_cast<char>('0' + k / 10);
      p[2 * k + 1] = static_cast<char>('0' + k % 10);
    }
  }
};
constexpr DigitPairs PAIRS;

// The digits of %.*Lg of a finite 80-bit real x with n significant digits
// (1 to 19), written at out; returns the end, or nullptr where this path
// does not reach (a magnitude from about 2^63 up or below about 10^(n-40), a
// zero or subnormal, a long double that is not the x87 format): the caller
// then asks the library's formatter.
//
// The value is m 2^(b-63) with its 64-bit significand m. Its n digits are
// D = m 10^s / 2^(63-b) rounded to nearest, ties to even, with s = n-1-X and
// X = floor(log10 |x|): the product is exact in 192 bits and the division a
// shift, so the digits are those of the exact binary value, as printf's.
// Then printf's %g layout: fixed notation when -4 <= X < n, exponent form
// otherwise, trailing zeros of the fraction (and a bare point) removed.
char* general_digits(char* out, long double x, int n) {
  if constexpr (sizeof(long double) < 10 || std::numeric_limits<long double>::digits != 64) {
    return nullptr;
  } else {
    if (n < 1 || n > 19) return nullptr;
    unsigned char bytes[10];
    std::memcpy(bytes, &x, sizeof bytes);
    std::uint64_t m = 0;
    std::memcpy(&m, bytes, sizeof m);
    const unsigned se = static_cast<unsigned>(bytes[8]) | static_cast<unsigned>(bytes[9]) << 8;
    const bool negative = (se >> 15) != 0;
    const int b = static_cast<int>(se & 0x7FFFU) - 16383;
    if ((m >> 63) == 0 || b >= 63 || b < -200) return nullptr;
    const int sh = 63 - b;  // 1 to 263
    // X, floor(log10 |x|): floor(b log10 2) or one more.
    int X = (b * 78913) >> 18;  // b log10 2 to below 1e-6 over this range (the shift floors)
    // Most often the first power of ten above tells; the exact test below
    // settles the rest.
    if (X + 1 >= -TENS.low && X + 1 <= TENS.high && (negative ? -x : x) >= TENS.at(X + 1)) ++X;
    std::uint64_t d = 0;
    for (int tries = 0;; ++tries) {
      if (tries == 2) return nullptr;
      const int s = n - 1 - X;
      if (s < 0 || s > 38) return nullptr;
      U128 q = 0;
      bool half = false, sticky = false;
      if (s <= 19 && sh <= 127) {
        // The common case: 10^s in 64 bits, the product in 128.
        const U128 product = static_cast<U128>(m) * static_cast<std::uint64_t>(POW10.p[s]);
        const U128 bit = static_cast<U128>(1) << (sh - 1);
        q = product >> sh;
        half = (product & bit) != 0;
        sticky = (product & (bit - 1U)) != 0;
      } else {
        const U128 p = POW10.p[s];
        const U128 lo = static_cast<U128>(m) * static_cast<std::uint64_t>(p);
        const U128 hi = static_cast<U128>(m) * static_cast<std::uint64_t>(p >> 64);
        const U128 mid = (lo >> 64) + static_cast<std::uint64_t>(hi);
        const std::uint64_t limb[3] = {static_cast<std::uint64_t>(lo), static_cast<std::uint64_t>(mid),
                                       static_cast<std::uint64_t>((hi >> 64) + (mid >> 64))};
        if (sh >= 192) return nullptr;
        // q = product >> sh; the bit below it (half) and whether any bit under that is set (sticky).
        const int w = sh / 64, r = sh % 64;
        std::uint64_t shifted[3];
        for (int k = 0; k < 3; ++k) {
          const std::uint64_t low = k + w < 3 ? limb[k + w] : 0U;
          const std::uint64_t high = k + w + 1 < 3 ? limb[k + w + 1] : 0U;
          shifted[k] = r == 0 ? low : (low >> r) | (high << (64 - r));
        }
        if (shifted[2] != 0) return nullptr;  // q past 128 bits: not this magnitude
        q = static_cast<U128>(shifted[1]) << 64 | shifted[0];
        const int hbit = sh - 1;
        half = (limb[hbit / 64] >> (hbit % 64)) & 1U;
        for (int k = 0; k < hbit / 64; ++k) sticky = sticky || limb[k] != 0;
        if (hbit % 64 != 0) sticky = sticky || (limb[hbit / 64] & ((std::uint64_t{1} << (hbit % 64)) - 1U)) != 0;
      }
      if (q >= POW10.p[n]) {
        ++X;
        continue;
      }
      if (q < POW10.p[n - 1]) {
        --X;
        continue;
      }
      d = static_cast<std::uint64_t>(q);
      if (half && (sticky || (d & 1U) != 0)) ++d;
      if (d == static_cast<std::uint64_t>(POW10.p[n])) {
        d = static_cast<std::uint64_t>(POW10.p[n - 1]);
        ++X;
      }
      break;
    }
    // The digits, then room for the fixed-size copies below (40 characters
    // read from digits, at most 2 + 3 + 20 + 20 written at out, within
    // REAL_CHARS).
    char digits[40] = {};
    int k = n;
    // Eight digits at a time in 32 bits, two by two.
    while (k >= 8) {
      std::uint32_t low = static_cast<std::uint32_t>(d % 100000000U);
      d /= 100000000U;
      for (int j = 0; j < 4; ++j, low /= 100U) std::memcpy(digits + k - 2 - 2 * j, PAIRS.p + 2 * (low % 100U), 2);
      k -= 8;
    }
    std::uint32_t rest = static_cast<std::uint32_t>(d);
    for (; k >= 2; k -= 2, rest /= 100U) std::memcpy(digits + k - 2, PAIRS.p + 2 * (rest % 100U), 2);
    if (k == 1) digits[0] = static_cast<char>('0' + rest);
    int kept = n;  // significant digits up to the last that is not zero
    while (kept > 1 && digits[kept - 1] == '0') --kept;
    char* o = out;
    if (negative) *o++ = '-';
    // Copies of a fixed 20 characters, the pointer advanced by the ones kept.
    if (X >= -4 && X < n) {
      if (X >= 0) {
        const int whole = X + 1;
        std::memcpy(o, digits, 20);
        o += whole;
        if (kept > whole) {
          *o++ = '.';
          std::memcpy(o, digits + whole, 20);
          o += kept - whole;
        }
      } else {
        std::memcpy(o, "0.000", 5);
        o += 1 - X;  // "0." and -X - 1 zeros
        std::memcpy(o, digits, 20);
        o += kept;
      }
    } else {
      *o++ = digits[0];
      if (kept > 1) {
        *o++ = '.';
        std::memcpy(o, digits + 1, 20);
        o += kept - 1;
      }
      *o++ = 'e';
      *o++ = X < 0 ? '-' : '+';
      const int e = X < 0 ? -X : X;
      if (e >= 100) *o++ = static_cast<char>('0' + e / 100);
      *o++ = static_cast<char>('0' + e / 10 % 10);
      *o++ = static_cast<char>('0' + e % 10);
    }
    return o;
  }
}

}  // namespace

std::string json_text(std::string_view text) {
  std::string out;
  append_json_string(out, text);
  return out;
}

std::string printable(std::string_view text) {
  std::string out;
  for (std::size_t k = 0; k < text.size();) {
    const auto c = static_cast<unsigned char>(text[k]);
    const std::size_t n = utf8_sequence_length(text, k);
    // C1 controls (U+0080 to U+009F) act on some terminals as escapes do.
    const bool c1 = n == 2 && c == 0xC2 && static_cast<unsigned char>(text[k + 1]) < 0xA0;
    if (n > 1 && !c1) {
      out.append(text.substr(k, n));
      k += n;
      continue;
    }
    const std::size_t bytes = c1 ? 2 : 1;
    for (std::size_t j = 0; j < bytes; ++j) {
      const auto b = static_cast<unsigned char>(text[k + j]);
      if (b == '\n') out += "\\n";
      else if (b == '\r') out += "\\r";
      else if (b == '\t') out += "\\t";
      else if (b >= 0x20 && b < 0x7F) out += static_cast<char>(b);
      else {
        out += "\\x";
        out += HEX[b >> 4];
        out += HEX[b & 15];
      }
    }
    k += bytes;
  }
  return out;
}

char* Formatter::real_chars(char* out, long double x, const std::string& key) const {
  if (!std::isfinite(x)) throw NotFinite(key + " is not a finite number");
  if (char* end = general_digits(out, x, digits_)) return end;
  return std::to_chars(out, out + REAL_CHARS, x, std::chars_format::general, digits_).ptr;
}

std::string Formatter::real(long double x, const std::string& key) const {
  char buf[REAL_CHARS];
  return std::string(buf, real_chars(buf, x, key));
}

std::string_view Formatter::cell_chars(char (&buf)[REAL_CHARS], std::string& scratch, const Cell& cell,
                                       const std::string& key) const {
  if (const auto* s = std::get_if<std::string>(&cell)) {
    // A name's control characters would act on a terminal (an escape
    // sequence retitles it): text output shows them escaped, as messages do.
    if (format_ != Format::Text) return *s;
    scratch = printable(*s);
    return scratch;
  }
  if (const auto* x = std::get_if<long double>(&cell)) return {buf, static_cast<std::size_t>(real_chars(buf, *x, key) - buf)};
  if (const auto* n = std::get_if<long long>(&cell))
    return {buf, static_cast<std::size_t>(std::to_chars(buf, buf + REAL_CHARS, *n).ptr - buf)};
  return std::get<bool>(cell) ? (format_ == Format::Text ? "yes" : "true") : (format_ == Format::Text ? "no" : "false");
}

// A table column holds its label and any real of the digits in use: sign,
// point, the digits and an exponent "e-123".
std::size_t Formatter::width(const Column& column) const {
  const std::size_t number = static_cast<std::size_t>(digits_) + 7;
  const bool moment = column.key == "utc" || (column.key.size() > 4 && column.key.ends_with("_utc"));
  const std::size_t text = moment ? 24 : 8;
  return std::max(text_label(column).size(), column.text ? text : number);
}

std::string Formatter::header(const std::string& title, const Columns& columns, bool record) const {
  std::string out;
  switch (format_) {
    case Format::Text:
      if (!title.empty()) out += "# " + printable(title) + "\n";
      if (!record) {
        for (std::size_t k = 0; k < columns.size(); ++k) {
          if (k) out += "  ";
          out += aligned(text_label(columns[k]), width(columns[k]), columns[k].text, k + 1 == columns.size());
        }
        out += "\n";
      }
      break;
    case Format::Csv:
      for (std::size_t k = 0; k < columns.size(); ++k) {
        if (k) out += ",";
        append_csv_field(out, columns[k].key);
      }
      out += "\n";
      break;
    case Format::Json:
    case Format::None:
      break;
  }
  return out;
}

std::string Formatter::row(const Columns& columns, const Row& cells, bool record, bool first) const {
  std::string out;
  append_row(out, columns, cells, record, first);
  return out;
}

void Formatter::append_row(std::string& out, const Columns& columns, const Row& cells, bool record, bool first) const {
  char buf[REAL_CHARS];
  std::string scratch;
  switch (format_) {
    case Format::Text:
      if (record) {
        std::size_t w = 0;
        for (const auto& c : columns) w = std::max(w, c.label.size());
        if (!first) out += "\n";
        for (std::size_t k = 0; k < columns.size(); ++k) {
          std::string line = columns[k].label;
          pad_right(line, w + 2);
          line += cell_chars(buf, scratch, cells[k], columns[k].key);
          if (!columns[k].unit.empty()) {
            line += " ";
            line += columns[k].unit;
          }
          while (!line.empty() && line.back() == ' ') line.pop_back();
          out += line;
          out += "\n";
        }
      } else {
        for (std::size_t k = 0; k < columns.size(); ++k) {
          if (k) out += "  ";
          const std::string_view text = cell_chars(buf, scratch, cells[k], columns[k].key);
          const std::size_t w = width(columns[k]);
          const bool left = std::holds_alternative<std::string>(cells[k]);
          if (!left && text.size() < w) out.append(w - text.size(), ' ');
          out += text;
          if (left && k + 1 != columns.size() && text.size() < w) out.append(w - text.size(), ' ');
        }
        out += "\n";
      }
      break;
    case Format::Csv: {
      LineBuffer line(out);
      for (std::size_t k = 0; k < columns.size(); ++k) {
        if (k) line.put(',');
        const Cell& cell = cells[k];
        if (const auto* x = std::get_if<long double>(&cell)) {
          line.advance(real_chars(line.room(REAL_CHARS), *x, columns[k].key));
        } else if (const auto* t = std::get_if<std::string>(&cell)) {
          if (csv_quoted(*t)) {
            line.flush();
            append_csv_field(out, *t);
          } else {
            line.put(*t);
          }
        } else {
          line.put(cell_chars(buf, scratch, cell, columns[k].key));  // an integer, a yes/no: nothing to quote
        }
      }
      line.put('\n');
      break;
    }
    case Format::Json:
      out += '{';
      for (std::size_t k = 0; k < columns.size(); ++k) {
        if (k) out += ',';
        append_json_string(out, columns[k].key);
        out += ':';
        const std::string_view text = cell_chars(buf, scratch, cells[k], columns[k].key);
        if (std::holds_alternative<std::string>(cells[k])) append_json_string(out, text);
        else out += text;
      }
      out += "}\n";
      break;
    case Format::None:
      break;
  }
}

Sink::Sink(const std::string& path, bool stdout_closed) : path_(path), closed_(stdout_closed) {
  if (path.empty()) {
    file_ = stdout;
    return;
  }
  bool descriptor = false;
  target_ = follow_links(path, descriptor);
  struct stat st {};
  const bool exists = ::stat(target_.c_str(), &st) == 0;
  if (exists && S_ISDIR(st.st_mode)) throw WriteError(path + ": " + error_text(EISDIR));
  if (descriptor || (exists && !S_ISREG(st.st_mode))) {
    // A device, a FIFO, a descriptor: written in place, as a shell's > does
    // (appending to a descriptor, which may hold output before this).
    const int fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | (descriptor ? O_APPEND : 0));
    if (fd < 0) throw WriteError(path + ": " + error_text(errno));
    file_ = ::fdopen(fd, "w");
    if (!file_) {
      const int e = errno;
      ::close(fd);
      throw WriteError(path + ": " + error_text(e));
    }
    through_ = true;
    return;
  }
  if (exists && ::access(target_.c_str(), W_OK) != 0) throw WriteError(path + ": " + error_text(errno));
  // Registered before it is made, so that no signal falls between the two
  // (an unlink of the template's name, before, finds nothing).
  temp_ = target_ + ".XXXXXX";
  // The signals wait while mkostemp forms the name in place: a handler
  // then reads it whole (the Sink is made before any other thread starts).
  sigset_t block, was;
  sigemptyset(&block);
  for (const int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&block, sig);
  ::pthread_sigmask(SIG_BLOCK, &block, &was);
  PendingTemp::set(temp_.c_str());
  const int fd = ::mkostemp(temp_.data(), O_CLOEXEC);
  ::pthread_sigmask(SIG_SETMASK, &was, nullptr);
  if (fd < 0) {
    const int e = errno;
    PendingTemp::clear();
    temp_.clear();
    throw WriteError(path + ": cannot create a file beside it: " + error_text(e));
  }
  if (exists) {
    // The file replaced keeps its mode and, where allowed, its owner.
    if (::fchown(fd, st.st_uid, st.st_gid) != 0) {
      // not the owner's to give: the file becomes the writer's
    }
    ::fchmod(fd, st.st_mode & 07777);
  } else {
    // mkstemp gives 0600; a new file gets the usual 0666 less the umask.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
  }
  file_ = ::fdopen(fd, "w");
  if (!file_) {
    const int e = errno;
    ::close(fd);
    ::unlink(temp_.c_str());
    PendingTemp::clear();
    throw WriteError(path + ": " + error_text(e));
  }
}

Sink::~Sink() {
  if (path_.empty() || committed_) return;
  if (file_) std::fclose(file_);
  if (!temp_.empty()) {
    // Removed before it is unregistered: a signal between the two finds it
    // registered and removes it (again, harmlessly), never leaves it.
    ::unlink(temp_.c_str());
    PendingTemp::clear();
  }
}

std::string Sink::name() const { return path_.empty() ? std::string("standard output") : path_; }

void Sink::put(std::string_view text) {
  if (text.empty()) return;
  if (closed_) throw WriteError(name() + ": it was closed when the program started");
  errno = 0;
  if (std::fwrite(text.data(), 1, text.size(), file_) != text.size()) throw WriteError(name() + ": " + error_text(errno));
}

void Sink::write(std::string_view text) {
  if (held_.size() + text.size() <= HOLD) {
    held_.append(text);
    return;
  }
  put(held_);
  held_.clear();
  held_.shrink_to_fit();
  put(text);
}

std::FILE* Sink::stream() {
  put(held_);
  held_.clear();
  return file_;
}

void Sink::commit() {
  put(held_);
  held_.clear();
  errno = 0;
  if (std::fflush(file_) != 0 || std::ferror(file_)) throw WriteError(name() + ": " + error_text(errno));
  if (path_.empty()) return;
  if (!through_ && ::fsync(::fileno(file_)) != 0 && errno != EINVAL) throw WriteError(name() + ": " + error_text(errno));
  const int rc = std::fclose(file_);
  file_ = nullptr;
  if (rc != 0) throw WriteError(name() + ": " + error_text(errno));
  if (!through_ && std::rename(temp_.c_str(), target_.c_str()) != 0) throw WriteError(name() + ": " + error_text(errno));
  committed_ = true;
  if (!through_) PendingTemp::clear();
}

void OrderedRows::row(std::size_t k, std::string_view text) {
  std::string& pending = pending_[k].text;
  pending += text;
  if (pending.size() >= BLOCK) hand_over(k);
}

void OrderedRows::row(std::size_t k, const Formatter& format, const Columns& columns, const Row& cells) {
  std::string& pending = pending_[k].text;
  format.append_row(pending, columns, cells, false, true);
  if (pending.size() >= BLOCK) hand_over(k);
}

void OrderedRows::hand_over(std::size_t k) {
  std::string& pending = pending_[k].text;
  if (pending.empty()) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (k == next_) {
      sink_.write(pending);
    } else {
      // The block itself waits (moved, not copied: the lock is held
      // briefly); the next is gathered in a block written before, whose
      // memory is in place (fresh memory costs a page fault every 4 KB).
      waiting_[k].push_back(std::move(pending));
      pending = std::string();
      if (!spare_.empty()) {
        pending.swap(spare_.back());
        spare_.pop_back();
      }
    }
  }
  pending.clear();
  pending.reserve(BLOCK + BLOCK / 8);
}

void OrderedRows::finish(std::size_t k) {
  hand_over(k);
  std::string().swap(pending_[k].text);
  std::lock_guard<std::mutex> lock(mutex_);
  done_[k] = true;
  while (next_ < done_.size() && (done_[next_] || next_ == k)) {
    write_waiting(next_);
    ++next_;
  }
  if (next_ < done_.size()) write_waiting(next_);  // it streams from here on
}

void OrderedRows::write_waiting(std::size_t k) {
  for (std::string& block : waiting_[k]) {
    sink_.write(block);
    if (spare_.size() < SPARE) spare_.push_back(std::move(block));
  }
  std::vector<std::string>().swap(waiting_[k]);
}

}  // namespace satastro::cli
