// The XML form of the tracking data message: a small reader of the XML the
// messages use (elements, attributes, text, the five entities and numeric
// references, comments and declarations) into a tree, its walk into the
// events that assemble a Tdm, and the writer.
#include <memory>
#include <string>
#include <vector>

#include <satastro/error.h>
#include <satastro/tdm.h>

#include "internal/tdm_text.h"

namespace satastro {

namespace tdm_internal {

namespace {

// The root has depth 0, so 33 levels are accepted. Both the reading and the release of the tree
// recurse once per level, so this limit bounds the stack an input can use.
constexpr int DEEPEST = 32;

// An element of the parsed tree, which owns its children. The text is the element's own decoded
// character data, untrimmed: pieces before and after a child are joined, and the child's text is
// not included. The line is that of the opening '<'.
struct Node {
  std::string name, text;
  std::vector<std::pair<std::string, std::string>> attributes;
  std::vector<std::unique_ptr<Node>> children;
  int line = 0;
};

// Reads with one forward cursor. Every move goes through advance, so that line_ keeps pace for the
// error messages. Only a view is kept, so the text must outlive the reader. The code relies on
// fail not returning: positions are used right after the checks without a second test.
class XmlReader {
 public:
  explicit XmlReader(std::string_view text) : s_(text) {}

  // Takes an optional prolog, one root element, and after it only comments, declarations or white
  // space. A second root is therefore reported as text after the root.
  std::unique_ptr<Node> document() {
    skip_misc();
    if (at_ >= s_.size() || s_[at_] != '<') fail(line_, "", "the XML has no root element");
    auto root = element(0);
    skip_misc();
    if (at_ < s_.size()) fail(line_, "", "text after the root element");
    return root;
  }

 private:
  std::string_view s_;
  std::size_t at_ = 0;
  int line_ = 1;

  // Steps byte by byte because each newline passed must raise line_. A count past the end stops at
  // the end.
  void advance(std::size_t n) {
    for (std::size_t k = 0; k < n && at_ < s_.size(); ++k, ++at_)
      if (s_[at_] == '\n') ++line_;
  }
  // Near the end of the text substr gives a shorter view, which compares unequal, so callers need
  // no length check.
  bool starts(std::string_view p) const { return s_.substr(at_, p.size()) == p; }
  static bool space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
  void skip_space() {
    while (at_ < s_.size() && space(s_[at_])) advance(1);
  }
  // The failure is raised before the cursor moves, so it names the line where the construct began,
  // not the end of the text.
  void skip_to(std::string_view end, const char* what) {
    const std::size_t e = s_.find(end, at_);
    if (e == std::string_view::npos) fail(line_, "", std::string("an unclosed ") + what);
    advance(e + end.size() - at_);
  }
  // Declarations, comments and white space between elements.
  void skip_misc() {
    // The comment test must come before the plain declaration test: both match the same two
    // opening characters, and a comment taken for a declaration would end at the first '>' inside
    // it.
    for (;;) {
      skip_space();
      if (starts("<?")) skip_to("?>", "declaration");
      else if (starts("<!--")) skip_to("-->", "comment");
      else if (starts("<!")) skip_to(">", "declaration");
      else return;
    }
  }
  // Drops a namespace prefix, so ndm:tdm reads as tdm. End tags are read here too, so their
  // comparison with the start tag ignores prefixes.
  std::string name() {
    const std::size_t b = at_;
    while (at_ < s_.size() && !space(s_[at_]) && s_[at_] != '>' && s_[at_] != '/' && s_[at_] != '=' && s_[at_] != '<')
      advance(1);
    if (at_ == b) fail(line_, "", "an element or attribute without a name");
    std::string n(s_.substr(b, at_ - b));
    const std::size_t colon = n.find(':');
    return colon == std::string::npos ? n : n.substr(colon + 1);
  }
  // Replaces the references in a piece of text or an attribute value; other bytes pass unchanged.
  // The cursor still stands at the start of the piece, so an error names the line where the piece
  // begins.
  std::string decoded(std::string_view t) {
    std::string o;
    for (std::size_t i = 0; i < t.size(); ++i) {
      if (t[i] != '&') {
        o += t[i];
        continue;
      }
      const std::size_t e = t.find(';', i);
      // The longest hexadecimal reference without leading zeros, #x10FFFF, puts the ';' 9 places
      // after the '&'. The limit of 10 admits it and keeps a bare '&' from pairing with a distant
      // ';'.
      if (e == std::string_view::npos || e - i > 10) fail(line_, "", "an unterminated reference (&...;)");
      const std::string_view ref = t.substr(i + 1, e - i - 1);
      if (ref == "amp") o += '&';
      else if (ref == "lt") o += '<';
      else if (ref == "gt") o += '>';
      else if (ref == "quot") o += '"';
      else if (ref == "apos") o += '\'';
      else if (ref.size() > 1 && ref[0] == '#') {
        // c is tested before each digit is added, so it cannot exceed 0x10FFFF * 16 + 15, which an
        // unsigned long holds. The value after the last digit is tested below the loop.
        unsigned long c = 0;
        const bool hex = ref[1] == 'x';
        for (std::size_t k = hex ? 2 : 1; k < ref.size(); ++k) {
          const char d = ref[k];
          int v = -1;
          if (d >= '0' && d <= '9') v = d - '0';
          else if (hex && d >= 'a' && d <= 'f') v = d - 'a' + 10;
          else if (hex && d >= 'A' && d <= 'F') v = d - 'A' + 10;
          if (v < 0 || c > 0x10FFFF) fail(line_, "", "the reference &" + std::string(ref) + "; is not a character");
          c = c * (hex ? 16 : 10) + static_cast<unsigned long>(v);
        }
        // Zero also covers a reference with no digits after the x. D800 to DFFF are the
        // surrogates, which have no UTF-8 form.
        if (c == 0 || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
          fail(line_, "", "the reference &" + std::string(ref) + "; is not a character");
        // UTF-8 in one to four bytes by size. For 233 (0xE9) the two-byte form gives 0xC0 | 3 =
        // 0xC3 and 0x80 | 0x29 = 0xA9.
        if (c < 0x80) {
          o += static_cast<char>(c);
        } else if (c < 0x800) {
          o += static_cast<char>(0xC0 | (c >> 6));
          o += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
          o += static_cast<char>(0xE0 | (c >> 12));
          o += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
          o += static_cast<char>(0x80 | (c & 0x3F));
        } else {
          o += static_cast<char>(0xF0 | (c >> 18));
          o += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
          o += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
          o += static_cast<char>(0x80 | (c & 0x3F));
        }
      } else {
        fail(line_, "", "the reference &" + std::string(ref) + "; is not one of XML's");
      }
      // Goes on after the ';'. The decoded character is not scanned again, so an escaped ampersand
      // cannot start a second reference.
      i = e;
    }
    return o;
  }
  // Expects the cursor on the '<' and leaves it just past the element. Children are read by
  // recursion under the same rule, so the content loop can simply go on after each of them.
  std::unique_ptr<Node> element(int depth) {
    if (depth > DEEPEST) fail(line_, "", "elements nested deeper than " + std::to_string(DEEPEST));
    auto n = std::make_unique<Node>();
    n->line = line_;
    advance(1);  // '<'
    n->name = name();
    for (;;) {
      skip_space();
      if (at_ >= s_.size()) fail(line_, n->name, "an unclosed tag");
      if (starts("/>")) {
        advance(2);
        return n;
      }
      if (s_[at_] == '>') {
        advance(1);
        break;
      }
      const std::string a = name();
      skip_space();
      if (at_ >= s_.size() || s_[at_] != '=') fail(line_, n->name, "the attribute " + a + " has no value");
      advance(1);
      skip_space();
      if (at_ >= s_.size() || (s_[at_] != '"' && s_[at_] != '\''))
        fail(line_, n->name, "the attribute " + a + " is not quoted");
      // The value ends at the same kind of quote that opened it, so the other kind may appear
      // inside.
      const char q = s_[at_];
      advance(1);
      const std::size_t e = s_.find(q, at_);
      if (e == std::string_view::npos) fail(line_, n->name, "the attribute " + a + " is not closed");
      const std::string v = decoded(s_.substr(at_, e - at_));
      advance(e + 1 - at_);
      n->attributes.emplace_back(a, v);
    }
    for (;;) {
      const std::size_t lt = s_.find('<', at_);
      if (lt == std::string_view::npos) fail(line_, n->name, "the element is not closed");
      n->text += decoded(s_.substr(at_, lt - at_));
      advance(lt - at_);
      if (starts("<!--")) {
        skip_to("-->", "comment");
      } else if (starts("<![CDATA[")) {
        advance(9);
        // CDATA is copied without decoding: an '&' or '<' inside it is plain text.
        const std::size_t e = s_.find("]]>", at_);
        if (e == std::string_view::npos) fail(line_, n->name, "an unclosed CDATA section");
        n->text += std::string(s_.substr(at_, e - at_));
        advance(e + 3 - at_);
      } else if (starts("</")) {
        advance(2);
        const std::string closing = name();
        skip_space();
        if (at_ >= s_.size() || s_[at_] != '>') fail(line_, closing, "an unclosed end tag");
        advance(1);
        if (closing != n->name) fail(line_, closing, "the end tag does not close <" + n->name + ">");
        return n;
      } else if (starts("<?")) {
        skip_to("?>", "processing instruction");
      } else {
        n->children.push_back(element(depth + 1));
      }
    }
  }
};

// Removes the indentation and line breaks a file may put around a value. White space alone gives
// an empty string.
std::string trimmed(const std::string& s) {
  std::size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r' || s[b] == '\n')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r' || s[e - 1] == '\n')) --e;
  return s.substr(b, e - b);
}

// For elements that hold only text. A child's text is not part of its parent's, so without this
// check nested content would be lost silently.
void no_children(const Node& n) {
  if (!n.children.empty()) fail(n.children[0]->line, n.children[0]->name, "an element inside <" + n.name + ">");
}

}  // namespace

// Walks the tree in document order and flattens it into the events that assemble takes, with a
// start and a stop around each block. The nesting is checked here, while keyword names are passed
// on as read. Attributes other than the root's version, and text directly inside a container
// element, are not used.
Tdm read_xml(std::string_view text) {
  XmlReader reader(text);
  const std::unique_ptr<Node> root = reader.document();
  if (root->name != "tdm") fail(root->line, root->name, "the root element is not <tdm>");
  std::vector<Item> items;
  std::string version;
  for (const auto& [a, v] : root->attributes)
    if (a == "version") version = v;
  if (version.empty()) fail(root->line, "tdm", "the version attribute is missing");
  // XML carries the version as an attribute, so it is queued as if it were the first header
  // keyword.
  items.push_back(Item{Event::Header, "CCSDS_TDM_VERS", version, "", root->line});
  // The two flags enforce one header followed by one body. A missing header shows up as a
  // misplaced body, so only the body needs a test after the loop.
  bool header = false, body = false;
  for (const auto& part : root->children) {
    if (part->name == "header") {
      if (header || body) fail(part->line, "header", "misplaced or given twice");
      header = true;
      for (const auto& f : part->children) {
        no_children(*f);
        items.push_back(Item{Event::Header, f->name, trimmed(f->text), "", f->line});
      }
    } else if (part->name == "body") {
      if (!header || body) fail(part->line, "body", "misplaced or given twice");
      body = true;
      for (const auto& seg : part->children) {
        if (seg->name != "segment") fail(seg->line, seg->name, "is not a <segment>");
        // Borrowed pointers into the tree that root owns. Each is set once, metadata before data;
        // a repeat or another order falls to the error branch.
        const Node* meta = nullptr;
        const Node* data = nullptr;
        for (const auto& c : seg->children) {
          if (c->name == "metadata" && !meta && !data) meta = c.get();
          else if (c->name == "data" && meta && !data) data = c.get();
          else fail(c->line, c->name, "misplaced in a <segment>");
        }
        if (!meta) fail(seg->line, "metadata", "missing from the segment");
        if (!data) fail(seg->line, "data", "missing from the segment");
        items.push_back(Item{Event::MetaStart, "metadata", "", "", meta->line});
        for (const auto& f : meta->children) {
          no_children(*f);
          items.push_back(Item{Event::Meta, f->name, trimmed(f->text), "", f->line});
        }
        // A node keeps only the line of its start tag, so the stop events carry that line too.
        items.push_back(Item{Event::MetaStop, "metadata", "", "", meta->line});
        items.push_back(Item{Event::DataStart, "data", "", "", data->line});
        for (const auto& ob : data->children) {
          if (ob->name == "COMMENT") {
            no_children(*ob);
            // A comment has no moment: its text takes the field that holds the moment of an
            // observation, and the value field stays empty.
            items.push_back(Item{Event::Record, "COMMENT", trimmed(ob->text), "", ob->line});
            continue;
          }
          if (ob->name != "observation") fail(ob->line, ob->name, "is not an <observation>");
          // Exactly one keyword may follow EPOCH, so each observation gives one record.
          if (ob->children.size() != 2 || ob->children[0]->name != "EPOCH")
            fail(ob->line, "observation", "is not <EPOCH> and one keyword");
          const Node& value = *ob->children[1];
          no_children(*ob->children[0]);
          no_children(value);
          items.push_back(
              Item{Event::Record, value.name, trimmed(ob->children[0]->text), trimmed(value.text), value.line});
        }
        items.push_back(Item{Event::DataStop, "data", "", "", data->line});
      }
    } else {
      fail(part->line, part->name, "is not <header> or <body>");
    }
  }
  if (!body) fail(root->line, "body", "missing");
  return assemble(items, true);
}

}  // namespace tdm_internal

namespace {

// Works character by character, so the '&' of an inserted reference is not escaped again. The
// apostrophe can stay because the writer puts attribute values in double quotes.
std::string escaped(const std::string& s) {
  std::string o;
  for (const char c : s) {
    switch (c) {
      case '&': o += "&amp;"; break;
      case '<': o += "&lt;"; break;
      case '>': o += "&gt;"; break;
      case '"': o += "&quot;"; break;
      default: o += c;
    }
  }
  return o;
}

}  // namespace

std::string tdm_xml(const Tdm& tdm) {
  using namespace tdm_internal;
  // Must precede the output: keywords are written below as element names without escaping, so they
  // depend on this check.
  check_for_writing(tdm, "tdm_xml");
  std::string o = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  o += "<tdm id=\"CCSDS_TDM_VERS\" version=\"" + escaped(tdm.version) + "\">\n  <header>\n";
  auto el = [&](const char* indent, const std::string& k, const std::string& v) {
    o += std::string(indent) + "<" + k + ">" + escaped(v) + "</" + k + ">\n";
  };
  for (const std::string& c : tdm.comments) el("    ", "COMMENT", c);
  el("    ", "CREATION_DATE", tdm.creation_date);
  el("    ", "ORIGINATOR", tdm.originator);
  // An empty identifier stands for an absent one, so no element is written.
  if (!tdm.message_id.empty()) el("    ", "MESSAGE_ID", tdm.message_id);
  o += "  </header>\n  <body>\n";
  for (const TdmSegment& s : tdm.segments) {
    o += "    <segment>\n      <metadata>\n";
    for (const std::string& c : s.comments) el("        ", "COMMENT", c);
    for (const auto& [k, v] : s.metadata) el("        ", k, v);
    o += "      </metadata>\n      <data>\n";
    // The data comments all go before the first observation, because their place among the records
    // is not stored.
    for (const std::string& c : s.data_comments) el("        ", "COMMENT", c);
    for (const TdmRecord& r : s.data) {
      // Writes the two children in the order read_xml demands, EPOCH and then the keyword.
      o += "        <observation><EPOCH>" + moment_text(r.epoch) + "</EPOCH><" + r.keyword + ">" +
           number_text(r.value) + "</" + r.keyword + "></observation>\n";
    }
    o += "      </data>\n    </segment>\n";
  }
  o += "  </body>\n</tdm>\n";
  return o;
}

}  // namespace satastro
