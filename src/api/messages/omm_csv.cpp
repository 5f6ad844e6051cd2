// OMM CSV: a header line of the keywords, then one line per set, read and
// written.
#include <satastro/omm.h>

#include <string>
#include <vector>

#include "internal/omm_common.h"

namespace satastro {

namespace omm_internal {

namespace {

// One CSV line split at commas, with "quoted" fields ("" a quote).
bool csv_split(std::string_view l, std::vector<std::string>& fields) {
  fields.clear();
  std::string f;
  bool quoted_field = false;
  std::size_t k = 0;
  while (true) {
    if (k < l.size() && l[k] == '"') {
      quoted_field = true;
      ++k;
      while (true) {
        if (k >= l.size()) return false;
        if (l[k] == '"') {
          if (k + 1 < l.size() && l[k + 1] == '"') {
            f += '"';
            k += 2;
            continue;
          }
          ++k;
          break;
        }
        f += l[k++];
      }
    }
    while (k < l.size() && l[k] != ',') {
      if (quoted_field && !is_space(l[k])) return false;
      f += l[k++];
    }
    fields.push_back(quoted_field ? f : trim(f));
    f.clear();
    quoted_field = false;
    if (k >= l.size()) return true;
    ++k;  // the comma
  }
}

// A CSV field, quoted where it holds a comma, a quote or blanks at its ends
// (which an unquoted field loses), or is a blank classification.
std::string csv_text(std::string_view s) {
  const std::string t = plain_text(s);
  const bool quote = t.find_first_of(",\"") != std::string::npos ||
                     (!t.empty() && (is_space(t.front()) || is_space(t.back())));
  if (!quote) return t;
  std::string out = "\"";
  for (const char c : t) out += c == '"' ? std::string("\"\"") : std::string(1, c);
  return out + "\"";
}

}  // namespace

void read_csv(std::string_view text, Sink& sink) {
  std::vector<std::string> header, fields;
  int header_line = 0;
  bool stop = false;
  each_line(text, [&](int line, std::string_view l) {
    if (stop || trim(l).empty()) return;
    if (!header_line) {
      if (!csv_split(l, header)) {
        sink.broken(line, "the header has an unclosed quote");
        stop = true;
        return;
      }
      for (std::string& h : header) h = upper(h);
      header_line = line;
      return;
    }
    Record r(line);
    if (!csv_split(l, fields))
      r.fail(line, "an unclosed quote, or text after a quoted field");
    else if (fields.size() != header.size())
      r.fail(line, std::to_string(fields.size()) + " fields, the header of line " + std::to_string(header_line) +
                       " has " + std::to_string(header.size()));
    else
      for (std::size_t j = 0; j < fields.size(); ++j)
        if (!fields[j].empty()) add_field(r, header[j], fields[j], line);
    sink.take(r);
  });
}

}  // namespace omm_internal

using namespace omm_internal;

std::string omm_csv(const std::vector<TwoLineElements>& sets) {
  std::string out;
  {
    TwoLineElements sample;
    sample.epoch_year = 2000;
    sample.epoch_day = 1.0L;
    for (const Written& w : written(sample, "omm_csv")) {
      if (!out.empty()) out += ',';
      out += w.key;
    }
    out += '\n';
  }
  for (const TwoLineElements& s : sets) {
    bool first = true;
    for (const Written& w : written(s, "omm_csv")) {
      if (!first) out += ',';
      first = false;
      out += w.text ? csv_text(w.value) : w.value;
    }
    out += '\n';
  }
  return out;
}

}  // namespace satastro
