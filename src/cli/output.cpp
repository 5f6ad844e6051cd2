#include "output.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace satastro::cli {

namespace {

std::string json_string(std::string_view s) {
  std::string out = "\"";
  for (const char ch : s) {
    const auto c = static_cast<unsigned char>(ch);
    switch (ch) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else {
          out += ch;
        }
    }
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

// The pending temporary file, removed at exit unless committed: the
// listing's writer ends the program with exit(1) on a failed write.
std::string* pending_temp = nullptr;
void remove_pending() {
  if (pending_temp) ::unlink(pending_temp->c_str());
}

}  // namespace

std::string Formatter::real(long double x, const std::string& key) const {
  if (!std::isfinite(x)) throw NotFinite(key + " is not a finite number");
  char buf[96];
  std::snprintf(buf, sizeof buf, "%.*Lg", digits_, x);
  return buf;
}

std::string Formatter::cell_text(const Cell& cell, const std::string& key) const {
  if (const auto* s = std::get_if<std::string>(&cell)) return *s;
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
      if (!title.empty()) out += "# " + title + "\n";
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

Sink::Sink(const std::string& path) : path_(path) {
  if (path.empty()) {
    file_ = stdout;
    return;
  }
  std::string templ = path + ".XXXXXX";
  const int fd = ::mkstemp(templ.data());
  if (fd < 0) throw WriteError(path + ": cannot create a file beside it: " + std::strerror(errno));
  // mkstemp gives 0600; the finished file gets the usual 0666 less the umask.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd, 0666 & ~mask);
  temp_ = templ;
  pending_temp = &temp_;
  static const bool registered = (std::atexit(remove_pending) == 0);
  (void)registered;
  file_ = ::fdopen(fd, "w");
  if (!file_) {
    ::close(fd);
    ::unlink(temp_.c_str());
    throw WriteError(path + ": " + std::strerror(errno));
  }
}

Sink::~Sink() {
  if (!path_.empty() && !committed_) {
    if (file_) std::fclose(file_);
    ::unlink(temp_.c_str());
    pending_temp = nullptr;
  }
}

int Sink::fd() const { return ::fileno(file_); }

void Sink::write(std::string_view text) {
  if (text.empty()) return;
  errno = 0;
  if (std::fwrite(text.data(), 1, text.size(), file_) != text.size())
    throw WriteError((path_.empty() ? std::string("standard output") : path_) + ": " + std::strerror(errno));
}

void Sink::commit() {
  const std::string name = path_.empty() ? std::string("standard output") : path_;
  errno = 0;
  if (std::fflush(file_) != 0 || std::ferror(file_))
    throw WriteError(name + ": " + std::strerror(errno ? errno : EIO));
  if (path_.empty()) return;
  if (::fsync(::fileno(file_)) != 0 && errno != EINVAL) throw WriteError(name + ": " + std::strerror(errno));
  const int rc = std::fclose(file_);
  file_ = nullptr;
  if (rc != 0) throw WriteError(name + ": " + std::strerror(errno));
  if (std::rename(temp_.c_str(), path_.c_str()) != 0) throw WriteError(name + ": " + std::strerror(errno));
  committed_ = true;
  pending_temp = nullptr;
}

}  // namespace satastro::cli
