// What the OMM readers and writers of the four forms share: the keywords of
// a message as read, where the messages read go, the text helpers, and the
// keywords of a set as written. Private to src/api/messages.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include <satastro/omm.h>

namespace satastro::omm_internal {

// A value holds at most LONGEST_VALUE characters (each UTF-8 sequence, and
// each byte that is not part of one, a character); while a string is being
// decoded its bytes are bounded at four times that.
constexpr std::size_t LONGEST_VALUE = 1000;
constexpr std::size_t LONGEST_BYTES = 4 * LONGEST_VALUE;
// The depth of nesting an XML or JSON text may have.
constexpr int DEEPEST = 16;
// Past this many keywords a message finds them by a hash index, below by
// looking through them.
constexpr std::size_t INDEXED_FROM = 32;

inline bool is_digit(char c) { return c >= '0' && c <= '9'; }
inline bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// The text without the blanks (is_space) at its ends.
std::string trim(std::string_view s);
// The text with its ASCII letters in upper case.
std::string upper(std::string s);
// The characters of a text, as LONGEST_VALUE counts them.
std::size_t characters(std::string_view s);
// A real: [+-]digits[.digits][(e|E)[+-]digits], at least one mantissa
// digit, finite, into 80 bits independently of the locale.
bool read_real(std::string_view s, long double& v);
// A code point as UTF-8.
void put_utf8(std::string& out, unsigned long c);

// The keywords of one message, each with the line it is on.
struct Field {
  std::string key, value;
  int line = 0;
};

struct Record {
  int line = 0;
  std::vector<Field> fields;
  std::string fault;  // a fault of the form within the message ("" none)
  int fault_line = 0;
  // The place of each keyword in fields, once there are INDEXED_FROM of
  // them: a message of many keywords is read in time linear in their
  // number.
  std::unordered_map<std::string, std::size_t> index;

  explicit Record(int at = 0) : line(at) {}

  const Field* find(const std::string& key) const {
    if (fields.size() < INDEXED_FROM) {
      for (const Field& f : fields)
        if (f.key == key) return &f;
      return nullptr;
    }
    const auto it = index.find(key);
    return it == index.end() ? nullptr : &fields[it->second];
  }
  void add(Field f) {
    fields.push_back(std::move(f));
    if (fields.size() == INDEXED_FROM) {
      index.reserve(2 * INDEXED_FROM);
      for (std::size_t k = 0; k < fields.size(); ++k) index.emplace(fields[k].key, k);
    } else if (fields.size() > INDEXED_FROM) {
      index.emplace(fields.back().key, fields.size() - 1);
    }
  }
  void fail(int at, const std::string& what) {
    if (fault.empty()) {
      fault = what;
      fault_line = at;
    }
  }
};

// A fault of a message, or of the form, at a line.
struct Bad {
  int line;
  std::string what;
};

// Appends a field, refusing a value past the bound and a keyword given
// before.
void add_field(Record& r, std::string key, std::string value, int line);

// Where the messages read go: each message becomes a set or an error as it
// is read (a catalogue is never held as text keywords), and a fault of the
// form ends the reading with one error at its line.
class Sink {
 public:
  explicit Sink(Catalogue& out) : out_(out) {}

  void take(const Record& r);
  void broken(int line, const std::string& what) { out_.errors.push_back(CatalogueError{line, -1, "", what}); }
  std::size_t taken() const { return taken_; }

 private:
  Catalogue& out_;
  std::size_t taken_ = 0;
};

// Calls each(number, line) for the lines of a text, from 1, CR LF taken as LF.
template <class Each>
void each_line(std::string_view text, Each&& each) {
  std::size_t start = 0;
  int number = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view l = text.substr(start, end - start);
    if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
    each(++number, l);
    start = end + 1;
  }
}

// The readers of the forms, the byte-order mark already dropped.
void read_json(std::string_view text, Sink& sink);
void read_xml(std::string_view text, Sink& sink);
void read_kvn(std::string_view text, Sink& sink);
void read_csv(std::string_view text, Sink& sink);

// A keyword of a set as written: its text, and whether it is text (quoted
// in JSON) or a number.
struct Written {
  const char* key;
  std::string value;
  bool text;
};

// The keywords of a set in CelesTrak's order, OBJECT_NAME to
// MEAN_MOTION_DDOT; WHO names the writer in the errors.
std::vector<Written> written(const TwoLineElements& s, const char* who);

// The frame, centre, scale and theory of every set written.
inline constexpr std::pair<const char*, const char*> WRITTEN_METADATA[] = {
    {"CENTER_NAME", "EARTH"}, {"REF_FRAME", "TEME"}, {"TIME_SYSTEM", "UTC"}, {"MEAN_ELEMENT_THEORY", "SGP4"}};

// Text for the XML, KVN and CSV forms, which cannot carry every byte: a
// byte that is not part of valid UTF-8, and a control character other than
// the tab (XML 1.0 has none of them; KVN and CSV end a value at a line
// end), as U+FFFD, one character for one.
std::string plain_text(std::string_view s);

}  // namespace satastro::omm_internal
