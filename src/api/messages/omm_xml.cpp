// OMM XML: the CCSDS NDM/XML of <omm> elements, read (elements with text,
// the names without a namespace prefix) and written in CelesTrak's
// structure.
#include <satastro/omm.h>

#include <charconv>
#include <string>
#include <vector>

#include "internal/omm_common.h"

namespace satastro {

namespace omm_internal {

namespace {

// The XML of the form: elements with text, in <omm> elements; the names
// without a namespace prefix.
class Xml {
 public:
  Xml(std::string_view text, Sink& sink) : s_(text), sink_(sink) {}

  void read() {
    try {
      document();
    } catch (const Bad& b) {
      // The message open at the break is not one.
      sink_.broken(b.line, b.what);
      return;
    }
    if (sink_.taken() == 0) sink_.broken(1, "no <omm> element");
  }

 private:
  // An element whose end tag has not come. Its text gathers until a first child shows that it is
  // no leaf; from then on its text is dropped.
  struct Open {
    std::string name;
    std::string text;
    bool children = false;
  };

  [[noreturn]] void fail(const std::string& what) const { throw Bad{line_, "the XML is broken: " + what}; }
  // Near the end substr() gives a shorter view, which compares unequal, so no bounds check is
  // needed.
  bool at(std::string_view w) const { return s_.substr(k_, w.size()) == w; }
  // Each move of k_ goes through here, which keeps line_ right; it stops at the end of the text.
  void advance(std::size_t n) {
    for (std::size_t j = 0; j < n && k_ < s_.size(); ++j, ++k_)
      if (s_[k_] == '\n') ++line_;
  }
  // Past the next `end`, failing with what for an unclosed construct.
  void past(std::string_view end, const char* what) {
    const std::size_t e = s_.find(end, k_);
    if (e == std::string_view::npos) fail(std::string("an unclosed ") + what);
    advance(e + end.size() - k_);
  }
  static std::string local(std::string_view name) {
    // "ndm:omm" gives "omm"; a name without a colon stays whole.
    const std::size_t colon = name.find(':');
    return std::string(colon == std::string_view::npos ? name : name.substr(colon + 1));
  }
  // The text with its entity and character references replaced.
  void text_into(std::string_view raw, std::string& out) {
    for (std::size_t j = 0; j < raw.size(); ++j) {
      if (raw[j] != '&') {
        out += raw[j];
        continue;
      }
      const std::size_t semi = raw.find(';', j);
      // The longest useful reference, &#x10FFFF;, has its semicolon 9 places after the '&'. The
      // limit keeps a stray '&' from reaching for a semicolon far on in the text.
      if (semi == std::string_view::npos || semi - j > 10) fail("an '&' that begins no reference");
      const std::string_view ref = raw.substr(j + 1, semi - j - 1);
      if (ref == "lt") out += '<';
      else if (ref == "gt") out += '>';
      else if (ref == "amp") out += '&';
      else if (ref == "quot") out += '"';
      else if (ref == "apos") out += '\'';
      else if (!ref.empty() && ref[0] == '#') {
        unsigned long c = 0;
        const bool hex = ref.size() > 1 && (ref[1] == 'x' || ref[1] == 'X');
        // The digits after "#x" or "#": both x41 and 65 give 'A'. The conversion stops at the
        // first character that is no digit, so an end short of the last one means a bad reference.
        const std::string_view d = ref.substr(hex ? 2 : 1);
        const auto r = std::from_chars(d.data(), d.data() + d.size(), c, hex ? 16 : 10);
        if (d.empty() || r.ptr != d.data() + d.size() || c == 0 || c > 0x10FFFF) fail("a bad character reference");
        put_utf8(out, c);
      } else {
        fail("the entity &" + std::string(ref) + "; is not one of XML's own");
      }
      // Onto the semicolon; the loop's own step then passes it.
      j = semi;
    }
    // Tested on the whole of out, as one element's text can come in several pieces, parted by
    // comments or CDATA.
    if (out.size() > LONGEST_BYTES)
      throw Bad{line_, "an element's text of more than " + std::to_string(LONGEST_BYTES) + " bytes"};
  }
  // Walks the text with its own stack of open elements instead of recursion. At each '<' the kind
  // of construct is told by its first characters; start tags push, and end tags and empty elements
  // go through close(), which hands on fields and sets.
  void document() {
    std::vector<Open> stack;
    std::size_t omm_depth = 0;
    while (k_ < s_.size()) {
      if (s_[k_] != '<') {
        const std::size_t e = s_.find('<', k_);
        const std::size_t end = e == std::string_view::npos ? s_.size() : e;
        const std::string_view raw = s_.substr(k_, end - k_);
        if (stack.empty()) {
          if (!trim(raw).empty()) fail("text outside the root element");
        } else if (!stack.back().children) {
          // The text of a leaf; that between the children of an element
          // (its indentation) is not kept.
          text_into(raw, stack.back().text);
        }
        advance(end - k_);
        continue;
      }
      if (at("<?")) {
        past("?>", "processing instruction");
      } else if (at("<!--")) {
        past("-->", "comment");
      } else if (at("<![CDATA[")) {
        if (stack.empty()) fail("CDATA outside the root element");
        const std::size_t e = s_.find("]]>", k_);
        if (e == std::string_view::npos) fail("an unclosed CDATA section");
        // CDATA is taken as it stands, with no references replaced; 9 is the length of its opening
        // mark.
        if (!stack.back().children) stack.back().text += s_.substr(k_ + 9, e - k_ - 9);
        if (stack.back().text.size() > LONGEST_BYTES)
          throw Bad{line_, "an element's text of more than " + std::to_string(LONGEST_BYTES) + " bytes"};
        advance(e + 3 - k_);
      } else if (at("<!")) {
        // Comments and CDATA also begin with these two characters, so they must be tested first.
        // With declarations refused, no entities can be defined, and text_into() needs to know
        // just the five built in.
        fail("a DOCTYPE or declaration is not read");
      } else if (at("</")) {
        const std::size_t e = s_.find('>', k_);
        if (e == std::string_view::npos) fail("an unclosed end tag");
        // Blanks before the '>' are allowed. The names are compared with their prefixes, so the
        // end tag must repeat the start tag's.
        const std::string name = trim(s_.substr(k_ + 2, e - k_ - 2));
        if (stack.empty() || stack.back().name != name)
          fail("</" + name + "> does not close " + (stack.empty() ? std::string("an element") : "<" + stack.back().name + ">"));
        // Closed before the cursor moves, so a field is reported at the line where its end tag
        // begins.
        close(stack, omm_depth);
        advance(e + 1 - k_);
      } else {
        const int start_line = line_;
        std::size_t j = k_ + 1;
        while (j < s_.size() && !is_space(s_[j]) && s_[j] != '>' && s_[j] != '/') ++j;
        const std::string name(s_.substr(k_ + 1, j - k_ - 1));
        if (name.empty()) fail("a '<' that begins no element");
        // The attributes, read past: quoted values may hold '>'.
        char quote = 0;
        while (j < s_.size() && (quote || (s_[j] != '>'))) {
          if (quote && s_[j] == quote) quote = 0;
          else if (!quote && (s_[j] == '"' || s_[j] == '\'')) quote = s_[j];
          ++j;
        }
        if (j >= s_.size()) fail("an unclosed start tag <" + name);
        // The '/' just before the '>' marks an empty element, which has no end tag and is closed
        // at once below.
        const bool empty = s_[j - 1] == '/';
        if (!stack.empty()) {
          // The parent is no leaf any more, so the text gathered before this child is dropped.
          stack.back().children = true;
          stack.back().text.clear();
        }
        if (stack.size() >= static_cast<std::size_t>(DEEPEST)) fail("elements nested deeper than " + std::to_string(DEEPEST));
        stack.push_back(Open{name, "", false});
        if (local(name) == "omm") {
          // There is one current_ and one omm_depth, so a nested message would overwrite the outer
          // one.
          if (open_) fail("an <omm> inside an <omm>");
          current_ = Record(start_line);
          // Taken after the push, so it counts the omm element itself: inside an ndm root it is 2.
          omm_depth = stack.size();
          open_ = true;
        }
        advance(j + 1 - k_);
        if (empty) close(stack, omm_depth);
      }
    }
    if (!stack.empty()) fail("<" + stack.back().name + "> is not closed");
  }
  // Takes the top element off the stack and acts on it. The end of the message hands current_ to
  // the sink; a leaf inside the message becomes a field; elements with children, or outside a
  // message, add nothing.
  void close(std::vector<Open>& stack, std::size_t& omm_depth) {
    Open e = std::move(stack.back());
    stack.pop_back();
    // The stack is one shorter after the pop, hence the 1: with omm_depth 2, the message ends when
    // one element is left.
    if (open_ && stack.size() + 1 == omm_depth) {
      open_ = false;
      sink_.take(current_);
    } else if (open_ && !e.children) {
      // An empty element is absent, but for the blank classification.
      const std::string key = local(e.name);
      if (key != "COMMENT" && key != "USER_DEFINED") {
        const std::string value = trim(e.text);
        if (!value.empty() || key == "CLASSIFICATION_TYPE") add_field(current_, key, value, line_);
      }
    }
  }

  std::string_view s_;
  std::size_t k_ = 0;
  int line_ = 1;
  bool open_ = false;  // an <omm> not yet closed, read into current_
  // Holds a message just while open_ is true; each omm start tag replaces it.
  Record current_;
  Sink& sink_;
};

// Escapes in one pass over the characters, so the '&' of an escape already written is not escaped
// again: A<B gives A&lt;B.
std::string xml_text(std::string_view s) {
  std::string out;
  for (const char c : plain_text(s)) {
    if (c == '&') out += "&amp;";
    else if (c == '<') out += "&lt;";
    else if (c == '>') out += "&gt;";
    else out += c;
  }
  return out;
}

// The XML of one set: an <omm> of CelesTrak's elements, indented by two.
std::string xml_of(const TwoLineElements& set) {
  // The fields are placed by their position: 0 and 1 in the metadata, 2 to 8 in meanElements, from
  // 9 on in tleParameters. A change to the order or number that written() gives must be matched
  // here.
  const std::vector<Written> w = written(set, "omm_xml");
  const auto element = [&](const std::string& key, const std::string& value) {
    // The indentation fits the metadata; the fields of the data lie one level deeper and get two
    // more blanks where they are added.
    return "          <" + key + ">" + xml_text(value) + "</" + key + ">\n";
  };
  std::string o = "  <omm id=\"CCSDS_OMM_VERS\" version=\"2.0\">\n    <header><CREATION_DATE/><ORIGINATOR/></header>\n"
                  "    <body>\n      <segment>\n        <metadata>\n";
  o += element(w[0].key, w[0].value) + element(w[1].key, w[1].value);
  for (const auto& [key, value] : WRITTEN_METADATA) o += element(key, value);
  o += "        </metadata>\n        <data>\n          <meanElements>\n";
  for (std::size_t k = 2; k < 9; ++k) o += "  " + element(w[k].key, w[k].value);
  o += "          </meanElements>\n          <tleParameters>\n";
  for (std::size_t k = 9; k < w.size(); ++k) o += "  " + element(w[k].key, w[k].value);
  return o + "          </tleParameters>\n        </data>\n      </segment>\n    </body>\n  </omm>\n";
}

}  // namespace

void read_xml(std::string_view text, Sink& sink) { Xml(text, sink).read(); }

}  // namespace omm_internal

using namespace omm_internal;

// All sets go into one ndm root; with no sets it is written empty.
std::string omm_xml(const std::vector<TwoLineElements>& sets) {
  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ndm>\n";
  for (const TwoLineElements& s : sets) out += xml_of(s);
  return out + "</ndm>\n";
}

}  // namespace satastro
