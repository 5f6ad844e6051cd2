// What the readers and writers of the orbit data messages (OEM, OPM) share:
// a message as a tree of elements (the XML form read as it is, the KVN form
// turned into the same tree), the fault of a line and keyword, numbers,
// units, moments and the covariance's terms. The text helpers are those of
// the conjunction messages. Private to src/api/messages.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include <satastro/time.h>

#include "cdm_text.h"

namespace satastro::odm_internal {

using cdm_internal::calendar_text;
using cdm_internal::is_digit;
using cdm_internal::is_keyword;
using cdm_internal::is_space;
using cdm_internal::LONGEST_VALUE;
using cdm_internal::quoted;
using cdm_internal::same_units;
using cdm_internal::shortest;
using cdm_internal::trim;
using cdm_internal::upper;

// An element of a message: a leaf holds a value (and its units), a block
// holds elements. line is where it begins, end_line where it ends.
struct Node {
  std::string tag, value, units;
  std::string version;  // the version attribute of the message's element
  int line = 0, end_line = 0;
  bool leaf = true;
  std::vector<Node> children;

  // The first child of a tag, nullptr none.
  const Node* find(std::string_view t) const {
    for (const Node& c : children)
      if (c.tag == t) return &c;
    return nullptr;
  }
};

// The reader of a message: "parse_oem" or "parse_opm", the prefix of its
// errors.
struct Reader {
  const char* who;

  [[noreturn]] void fail(int line, const std::string& key, const std::string& what) const;
  // The message of an XML text: its element, whose tag must be root.
  Node xml(std::string_view text, const char* root) const;
  // The real of a leaf, its units (where given) those wanted ("" none).
  long double number(const Node& leaf, const char* units) const;
  // A positive whole number of a leaf.
  int whole(const Node& leaf) const;
  // An epoch of a leaf: its text, checked to be a moment.
  std::string epoch(const Node& leaf) const;
  // The moment of an epoch's text read as if it were UTC: the order of the
  // epochs of any time system (but for the labels of a leap second).
  Time moment(const Node& leaf) const;
  // Refuses a keyword given twice among the children of a block.
  void unique(const Node& block) const;
  // The leaf of a tag among the children of a block; a fault naming it and
  // the block's last line when it is missing.
  const Node& need(const Node& block, const char* tag) const;
  // The covariance block's 21 terms (CX_X ... CZ_DOT_Z_DOT) as a
  // symmetric matrix, each keyword once, the variances >= 0.
  std::array<long double, 36> covariance(const Node& block) const;
};

// A file's text; throws satastro::error "who: path: ..." when it cannot be read.
std::string file_text(const char* who, const std::string& path);

// The covariance's terms, lower triangle row by row: CX_X, CY_X, CY_Y, ...
const std::array<std::string, 21>& covariance_terms();
// The units of the term of row i, column j (from 0): km**2, km**2/s, km**2/s**2.
const char* covariance_units(int i, int j);

// The KVN form of a message as the tree of its XML form: the lines of
// KEYWORD = value [units], of COMMENT text, of the structural keywords
// (META_START, COVARIANCE_START, ...) and of the data lines (an OEM's
// ephemeris and covariance rows), each as a leaf with its line; a data line
// is a leaf of tag "" whose value is the line.
struct KvnLine {
  std::string key, value, units;
  int line = 0;
  std::string fault;  // what is wrong with the line ("" nothing), told when it is reached
};
std::vector<KvnLine> kvn_lines(std::string_view text);

// Writing: a real in the shortest text that reads back as the same 80-bit
// value (a fault naming key for a NaN or infinity), a text value without a
// line break, XML's escapes.
std::string real_text(const char* who, const std::string& key, long double x);
std::string kvn_text(const char* who, const std::string& key, const std::string& value);
std::string xml_escape(std::string_view s);

}  // namespace satastro::odm_internal
