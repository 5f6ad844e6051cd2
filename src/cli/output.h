// The output of the command-line program: tables of typed cells written as
// aligned text, CSV or JSON lines, and the stream they go to (standard
// output, or a file that appears complete or not at all).
#pragma once

#include <cstdio>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace satastro::cli {

/// The output formats.
enum class Format { Text, Csv, Json };

/// A column: the machine key (CSV header, JSON member; units in the key,
/// e.g. "x_km"), the label and unit shown in the text format, and whether
/// it holds text (left-aligned in a text table; numbers are right-aligned).
struct Column {
  std::string key;
  std::string label;
  std::string unit;
  bool text = false;
};
using Columns = std::vector<Column>;

/// One cell: text, an 80-bit real, an integer or a yes/no.
using Cell = std::variant<std::string, long double, long long, bool>;
using Row = std::vector<Cell>;

/// A result that cannot be printed (a NaN or an infinity): the program ends
/// with the column's name rather than print it.
class NotFinite : public std::runtime_error {
 public:
  explicit NotFinite(const std::string& what) : std::runtime_error(what) {}
};

/// Formats rows. In text, the control characters of text cells and titles
/// are shown escaped (printable). Text comes in two layouts: a record (one "label value
/// unit" line per column, records separated by a blank line) and a table
/// (a header, then one line per row in columns of fixed width, so rows can be
/// formatted one at a time in any order). CSV has a header line and one line
/// per row; JSON one object per row and line.
class Formatter {
 public:
  Formatter(Format format, int digits) : format_(format), digits_(digits) {}

  /// The text before the first row: the title (text only, as a "#" line)
  /// and the header (text tables and CSV).
  std::string header(const std::string& title, const Columns& columns, bool record) const;
  /// One row; first tells whether it is the first row of its table.
  std::string row(const Columns& columns, const Row& cells, bool record, bool first) const;

  /// A real with the formatter's significant digits (the shortest of fixed
  /// and exponent form, as printf's %.*Lg of the 80-bit value in the C
  /// locale, whatever the process's locale); throws NotFinite naming key for
  /// a NaN or infinity.
  std::string real(long double x, const std::string& key) const;

  Format format() const { return format_; }
  int digits() const { return digits_; }

 private:
  std::string cell_text(const Cell& cell, const std::string& key) const;
  std::size_t width(const Column& column) const;
  Format format_;
  int digits_;
};

/// A failure to write the output.
class WriteError : public std::runtime_error {
 public:
  explicit WriteError(const std::string& what) : std::runtime_error(what) {}
};

/// Text safe to print on a terminal in one line: control characters (line
/// breaks, escapes, C1 controls) and bytes that are not UTF-8 written as
/// \n, \r, \t or \xHH; valid UTF-8 otherwise as it is.
std::string printable(std::string_view text);

/// A JSON string of text: quotes, backslashes and control characters
/// escaped, a byte not part of valid UTF-8 as U+FFFD.
std::string json_text(std::string_view text);

/// The stream of the output: standard output, or FILE (-o).
///
/// Notes:
///  - A regular FILE (or one not there yet) is written as a temporary file
///    in its directory, renamed onto it by commit(): the file appears
///    complete or not at all, with the mode (and, where allowed, the owner)
///    of the file it replaces. A symbolic link is followed to its target,
///    which is the file replaced; the link stays.
///  - Anything else (a device, a FIFO, a socket's or terminal's
///    /dev/stdout) is written through, as a shell's redirection would; a
///    directory is refused.
///  - The temporary file is removed when the Sink ends without commit()
///    (an error on the way) and when the program is ended by SIGINT,
///    SIGTERM, SIGHUP or SIGQUIT.
///  - The first HOLD bytes are held back until commit() or until more
///    follow, so that a short output that fails half-way writes nothing.
class Sink {
 public:
  /// The bytes held back before anything is written.
  static constexpr std::size_t HOLD = std::size_t{1} << 20;

  /// Standard output when path is empty; stdout_closed tells that standard
  /// output was closed when the program started (writes to it fail).
  explicit Sink(const std::string& path, bool stdout_closed = false);
  ~Sink();
  Sink(const Sink&) = delete;
  Sink& operator=(const Sink&) = delete;

  void write(std::string_view text);
  /// Flushes, checks and (for a regular file) renames into place; throws WriteError.
  void commit();
  /// The C stream written to, for code that writes on its own: what is
  /// held back is written to it first, so that the order stays.
  std::FILE* stream();

 private:
  void put(std::string_view text);
  std::string name() const;
  std::string path_, target_, temp_, held_;
  std::FILE* file_ = nullptr;
  bool committed_ = false;
  bool through_ = false;  // written in place: not a regular file
  bool closed_ = false;   // standard output closed at the start
};

/// The rows of several objects in the order of the objects, while the
/// objects run on threads: the rows of the first object not yet written
/// out go straight to the sink; those of later objects wait in their own
/// text until every object before them is written.
///
/// Notes:
///  - row and finish may be called from several threads; each object's
///    rows from one thread, then its finish.
class OrderedRows {
 public:
  OrderedRows(Sink& sink, std::size_t objects) : sink_(sink), waiting_(objects), done_(objects, false) {}

  /// Text of object k (a row, or several).
  void row(std::size_t k, const std::string& text);
  /// Object k has no more rows.
  void finish(std::size_t k);

 private:
  void write_waiting(std::size_t k);
  Sink& sink_;
  std::mutex mutex_;
  std::vector<std::string> waiting_;
  std::vector<bool> done_;
  std::size_t next_ = 0;
};

}  // namespace satastro::cli
