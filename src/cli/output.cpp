#include "output.h"

#include <satastro/utf8.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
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
std::string json_string(std::string_view s) {
  std::string out = "\"";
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
  return out + "\"";
}

std::string csv_field(const std::string& s) {
  if (s.find_first_of(",\"\r\n") == std::string::npos) return s;
  std::string out = "\"";
  for (const char ch : s) {
    if (ch == '"') out += '"';
    out += ch;
  }
  return out + "\"";
}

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

}  // namespace

std::string json_text(std::string_view text) { return json_string(text); }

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

std::string Formatter::real(long double x, const std::string& key) const {
  if (!std::isfinite(x)) throw NotFinite(key + " is not a finite number");
  char buf[96];
  const auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::general, digits_);
  return std::string(buf, r.ptr);
}

std::string Formatter::cell_text(const Cell& cell, const std::string& key) const {
  // A name's control characters would act on a terminal (an escape
  // sequence retitles it): text output shows them escaped, as messages do.
  if (const auto* s = std::get_if<std::string>(&cell)) return format_ == Format::Text ? printable(*s) : *s;
  if (const auto* x = std::get_if<long double>(&cell)) return real(*x, key);
  if (const auto* n = std::get_if<long long>(&cell)) return std::to_string(*n);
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
        out += csv_field(columns[k].key);
      }
      out += "\n";
      break;
    case Format::Json:
      break;
  }
  return out;
}

std::string Formatter::row(const Columns& columns, const Row& cells, bool record, bool first) const {
  std::string out;
  switch (format_) {
    case Format::Text:
      if (record) {
        std::size_t w = 0;
        for (const auto& c : columns) w = std::max(w, c.label.size());
        if (!first) out += "\n";
        for (std::size_t k = 0; k < columns.size(); ++k) {
          std::string line = columns[k].label;
          pad_right(line, w + 2);
          line += cell_text(cells[k], columns[k].key);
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
          out += aligned(cell_text(cells[k], columns[k].key), width(columns[k]),
                         std::holds_alternative<std::string>(cells[k]), k + 1 == columns.size());
        }
        out += "\n";
      }
      break;
    case Format::Csv:
      for (std::size_t k = 0; k < columns.size(); ++k) {
        if (k) out += ",";
        out += csv_field(cell_text(cells[k], columns[k].key));
      }
      out += "\n";
      break;
    case Format::Json:
      out += "{";
      for (std::size_t k = 0; k < columns.size(); ++k) {
        if (k) out += ",";
        out += json_string(columns[k].key);
        out += ":";
        const std::string text = cell_text(cells[k], columns[k].key);
        out += std::holds_alternative<std::string>(cells[k]) ? json_string(text) : text;
      }
      out += "}\n";
      break;
  }
  return out;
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

void OrderedRows::row(std::size_t k, const std::string& text) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (k == next_) sink_.write(text);
  else waiting_[k] += text;
}

void OrderedRows::finish(std::size_t k) {
  std::lock_guard<std::mutex> lock(mutex_);
  done_[k] = true;
  while (next_ < done_.size() && (done_[next_] || next_ == k)) {
    write_waiting(next_);
    ++next_;
  }
  if (next_ < done_.size()) write_waiting(next_);  // it streams from here on
}

void OrderedRows::write_waiting(std::size_t k) {
  sink_.write(waiting_[k]);
  std::string().swap(waiting_[k]);
}

}  // namespace satastro::cli
