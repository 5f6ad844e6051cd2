// OMM KVN: the CCSDS keyword = value notation, one message after another,
// read and written.
#include <satastro/omm.h>

#include <string>

#include "internal/omm_common.h"

namespace satastro {

namespace omm_internal {

namespace {

// The keywords whose values are text, where brackets are not a unit.
bool text_keyword(const std::string& key) {
  return key == "OBJECT_NAME" || key == "OBJECT_ID" || key == "CLASSIFICATION_TYPE";
}

}  // namespace

void read_kvn(std::string_view text, Sink& sink) {
  Record current;
  bool open = false;
  std::string first_key;  // the keyword the message began with
  each_line(text, [&](int line, std::string_view raw) {
    const std::string l = trim(raw);
    if (l.empty() || l.rfind("COMMENT", 0) == 0 || l == "META_START" || l == "META_STOP" || l == "DATA_START" ||
        l == "DATA_STOP")
      return;
    const std::size_t eq = l.find('=');
    if (eq == std::string::npos) {
      if (!open) {
        current = Record(line);
        open = true;
      }
      current.fail(line, "\"" + (l.size() > 40 ? l.substr(0, 40) + "..." : l) + "\" is not KEYWORD = value");
      return;
    }
    const std::string key = trim(l.substr(0, eq));
    std::string value = trim(l.substr(eq + 1));
    // A unit in brackets after a value.
    if (!value.empty() && value.back() == ']' && !text_keyword(key)) {
      const std::size_t bracket = value.rfind('[');
      if (bracket != std::string::npos) value = trim(value.substr(0, bracket));
    }
    // A message begins at its version line, or, in a text without them,
    // where the keyword it began with comes again; any other keyword that
    // comes again is given twice.
    if (!open || key == "CCSDS_OMM_VERS" || key == first_key) {
      if (open) sink.take(current);
      current = Record(line);
      open = true;
      first_key = key;
    }
    add_field(current, key, value, line);
  });
  if (open) sink.take(current);
}

}  // namespace omm_internal

using namespace omm_internal;

std::string omm_kvn(const std::vector<TwoLineElements>& sets) {
  std::string out;
  for (const TwoLineElements& s : sets) {
    const std::vector<Written> w = written(s, "omm_kvn");
    if (!out.empty()) out += '\n';
    out += "CCSDS_OMM_VERS = 2.0\n";
    const auto line = [&](const std::string& key, const std::string& value) {
      out += key + " = " + plain_text(value) + "\n";
    };
    line(w[0].key, w[0].value);
    line(w[1].key, w[1].value);
    for (const auto& [key, value] : WRITTEN_METADATA) line(key, value);
    for (std::size_t k = 2; k < w.size(); ++k) line(w[k].key, w[k].value);
  }
  return out;
}

}  // namespace satastro
