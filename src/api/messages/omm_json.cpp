// OMM JSON: an array of flat objects keyed by the keywords (or one object),
// values numbers or strings, read and written.
#include <satastro/omm.h>
#include <satastro/utf8.h>

#include <optional>
#include <string>

#include "internal/omm_common.h"

namespace satastro {

namespace omm_internal {

namespace {

// The JSON of the form: an array of flat objects, or one object.
class Json {
 public:
  // Keeps a view of the text, not a copy, so the text must outlive the reader.
  Json(std::string_view text, Sink& sink) : s_(text), sink_(sink) {}

  // Runs one cursor, k_, over the whole text. A fault at any depth arrives here as a thrown Bad
  // and is reported once. Sets closed before it have already gone to the sink, while the object
  // open at the fault is not handed over.
  void read() {
    try {
      space();
      if (peek() == '[') {
        ++k_;
        space();
        if (peek() == ']') {
          ++k_;
        } else {
          // After a comma the loop asks for '{' again, so a comma before the closing bracket is an
          // error.
          while (true) {
            space();
            if (peek() != '{') fail("a JSON object for each set");
            object();
            space();
            if (peek() == ',') {
              ++k_;
              continue;
            }
            if (peek() == ']') {
              ++k_;
              break;
            }
            fail("',' or ']' after an object");
          }
        }
      } else if (peek() == '{') {
        object();
      } else {
        fail("a JSON array of objects or one object");
      }
      space();
      if (k_ != s_.size()) fail("the end of the text after the JSON value");
    } catch (const Bad& b) {
      sink_.broken(b.line, b.what);
    }
  }

 private:
  // The wording depends on where k_ stands, so callers leave it at the offending character; at the
  // end of the text the message says that the text ended instead.
  [[noreturn]] void fail(const std::string& wanted) const {
    throw Bad{line_, "the JSON is broken: " + (k_ < s_.size() ? "expected " + wanted : "the text ends where " + wanted + " was expected")};
  }
  // A '\0' stands for the end of the text, so callers can compare without a bounds check: it
  // matches no character they look for.
  char peek() const { return k_ < s_.size() ? s_[k_] : '\0'; }
  // Lines are counted here alone. That is enough because string() refuses a raw newline as a
  // control character.
  void space() {
    while (k_ < s_.size() && (s_[k_] == ' ' || s_[k_] == '\t' || s_[k_] == '\r' || s_[k_] == '\n')) {
      if (s_[k_] == '\n') ++line_;
      ++k_;
    }
  }

  // Reads four digits from k_ and leaves k_ after them: 00e9 gives 0xE9. At the end of the text
  // peek() returns '\0', which is no digit, and the read fails.
  unsigned long hex4() {
    unsigned long v = 0;
    for (int j = 0; j < 4; ++j, ++k_) {
      const char c = peek();
      v <<= 4;
      if (is_digit(c)) v |= static_cast<unsigned long>(c - '0');
      else if (c >= 'a' && c <= 'f') v |= static_cast<unsigned long>(c - 'a' + 10);
      else if (c >= 'A' && c <= 'F') v |= static_cast<unsigned long>(c - 'A' + 10);
      else fail("four hexadecimal digits after \\u");
    }
    return v;
  }
  // Begins with k_ on the opening quote and ends with it past the closing one; returns the
  // contents with the escapes decoded.
  std::string string() {
    ++k_;  // the quote
    std::string out;
    while (true) {
      if (k_ >= s_.size()) fail("the closing quote of a string");
      const char c = s_[k_];
      if (c == '"') {
        ++k_;
        return out;
      }
      if (static_cast<unsigned char>(c) < 0x20) fail("no control character inside a string");
      if (out.size() > LONGEST_BYTES)
        throw Bad{line_, "a JSON string of more than " + std::to_string(LONGEST_BYTES) + " bytes"};
      if (c != '\\') {
        out += c;
        ++k_;
        continue;
      }
      ++k_;
      const char e = peek();
      ++k_;
      switch (e) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case '/': out += '/'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'u': {
          unsigned long u = hex4();
          if (u >= 0xD800 && u < 0xDC00 && peek() == '\\' && k_ + 1 < s_.size() && s_[k_ + 1] == 'u') {
            k_ += 2;
            const unsigned long low = hex4();
            if (low < 0xDC00 || low > 0xDFFF) fail("a low surrogate after a high one");
            u = 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00);
          } else if (u >= 0xD800 && u < 0xE000) {
            // A surrogate without its partner is no character and has no UTF-8 form, so the
            // replacement character takes its place.
            u = 0xFFFD;
          }
          put_utf8(out, u);
          break;
        }
        // Back onto the character after the backslash; without this, an unknown escape as the last
        // character would be reported as the end of the text.
        default: --k_; fail("an escape of \\\" \\\\ \\/ \\b \\f \\n \\r \\t or \\u");
      }
    }
  }
  // A scalar as its text: a string's contents or a number's literal; null
  // as absent (nullopt).
  std::optional<std::string> scalar(int depth) {
    const char c = peek();
    if (c == '"') return string();
    // A nested object or array is read past and then counts as absent, just as null does.
    if (c == '{' || c == '[') {
      skip(depth + 1);
      return std::nullopt;
    }
    // Lower-case letters belong to the run so that null, true, false or a misspelt word is taken
    // whole and judged as one.
    const std::size_t start = k_;
    while (k_ < s_.size() && (is_digit(s_[k_]) || s_[k_] == '-' || s_[k_] == '+' || s_[k_] == '.' || s_[k_] == 'e' ||
                              s_[k_] == 'E' || (s_[k_] >= 'a' && s_[k_] <= 'z')))
      ++k_;
    const std::string word(s_.substr(start, k_ - start));
    if (word == "null") return std::nullopt;
    if (word == "true" || word == "false") return word;
    long double v = 0.0L;
    // The number is converted just to check it; the literal itself is returned, so no digit is
    // lost here.
    if (word.empty() || word.size() > LONGEST_VALUE || !read_real(word, v)) {
      // Back to the start of the word, so that a bad word ending the text is not reported as
      // missing text.
      k_ = start;
      fail("a JSON value");
    }
    return word;
  }
  // A nested value, read past (no keyword of a set is one).
  void skip(int depth) {
    // skip() and scalar() call each other, one level deeper for each nested value, so this limit
    // also bounds the recursion. A member of a set is at depth 1, and an array in it at depth 2.
    if (depth > DEEPEST) throw Bad{line_, "the JSON is nested deeper than " + std::to_string(DEEPEST)};
    const char open = peek();
    const char close = open == '{' ? '}' : ']';
    ++k_;
    space();
    if (peek() == close) {
      ++k_;
      return;
    }
    while (true) {
      space();
      if (open == '{') {
        if (peek() != '"') fail("a member name");
        string();
        space();
        if (peek() != ':') fail("':'");
        ++k_;
        space();
      }
      scalar(depth);
      space();
      if (peek() == ',') {
        ++k_;
        continue;
      }
      if (peek() == close) {
        ++k_;
        return;
      }
      fail(std::string("',' or '") + close + "'");
    }
  }
  // Begins with k_ on '{'. The record goes to the sink at the closing brace, and an empty object
  // hands over a record without fields.
  void object() {
    Record r(line_);
    ++k_;
    space();
    if (peek() == '}') {
      ++k_;
      sink_.take(r);
      return;
    }
    while (true) {
      space();
      if (peek() != '"') fail("a member name in quotes");
      // The value may stand on a later line than its name; the field is reported at the name's.
      const int at = line_;
      std::string key = string();
      space();
      if (peek() != ':') fail("':' after a member name");
      ++k_;
      space();
      const std::optional<std::string> v = scalar(1);
      // A null adds no field, while an empty string is still passed on. Names match in either
      // case, as they are upper-cased first.
      if (v) add_field(r, upper(key), trim(*v), at);
      space();
      if (peek() == ',') {
        ++k_;
        continue;
      }
      if (peek() == '}') {
        ++k_;
        break;
      }
      fail("',' or '}' after a member");
    }
    sink_.take(r);
  }

  std::string_view s_;
  // The next unread byte; equal to the size at the end of the text.
  std::size_t k_ = 0;
  int line_ = 1;
  Sink& sink_;
};

// A JSON string: quotes, backslashes and controls escaped, a byte that is
// not part of valid UTF-8 (a Latin-1 name, say) written as U+FFFD.
std::string json_text(std::string_view s) {
  std::string out = "\"";
  for (std::size_t k = 0; k < s.size();) {
    const auto c = static_cast<unsigned char>(s[k]);
    const std::size_t n = utf8_sequence_length(s, k);
    if (n == 0) {
      out += "\\ufffd";
      // One byte only, so that the bytes after a bad one are tried afresh as the start of a
      // sequence.
      ++k;
      continue;
    }
    if (c == '"' || c == '\\') {
      out += '\\';
      out += s[k];
    } else if (c < 0x20 || c == 0x7F) {
      static const char hex[] = "0123456789abcdef";
      out += "\\u00";
      out += hex[c >> 4];
      out += hex[c & 15];
    } else {
      out += s.substr(k, n);
    }
    k += n;
  }
  return out + "\"";
}

}  // namespace

void read_json(std::string_view text, Sink& sink) { Json(text, sink).read(); }

}  // namespace omm_internal

using namespace omm_internal;

std::string omm_json(const TwoLineElements& s) {
  std::string o = "{";
  for (const Written& w : written(s, "omm_json")) {
    // A size of 1 is the opening brace alone, so the first field gets no comma.
    if (o.size() > 1) o += ',';
    o += '"';
    o += w.key;
    o += "\":";
    o += w.text ? json_text(w.value) : w.value;
  }
  return o + "}";
}

// One set to a line, with the comma at the line's end; no sets give "[]" and a newline.
std::string omm_json(const std::vector<TwoLineElements>& sets) {
  std::string out = "[";
  for (std::size_t k = 0; k < sets.size(); ++k) out += (k ? ",\n" : "\n") + omm_json(sets[k]);
  return out + (sets.empty() ? "]\n" : "\n]\n");
}

}  // namespace satastro
