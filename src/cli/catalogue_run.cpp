// A run over a catalogue: its bad sets and failed objects, one line each.
#include "catalogue_run.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <tuple>

#include <satastro/error.h>
#include <satastro/omm.h>

#include "args.h"
#include "output.h"

namespace satastro::cli {

std::vector<CatalogueEntry> CatalogueRun::read(const std::string& text, bool omm) {
  Catalogue cat = omm ? read_omm(text) : read_catalogue(text);
  if (cat.errors.empty() && cat.sets.empty()) throw BadInput(input_, omm ? "no OMM" : "no two-line set");
  for (const CatalogueError& e : cat.errors) {
    const std::string line = label(e.line, e.satellite_number, e.name) + e.what;
    if (strict_) throw BadInput(input_, line);
    if (cat.sets.empty() && &e == &cat.errors.back()) throw BadInput(input_, line);
    say(input_ + ": " + line);
  }
  failed_ = !cat.errors.empty();
  // A set of the same object and epoch as an earlier one is run as well,
  // with a note: a catalogue that holds one set twice is often a mistake.
  // The first few are named, the others counted.
  constexpr std::size_t NAMED = 10;
  std::map<std::tuple<long, int, long double>, int> seen;
  std::size_t twice = 0;
  for (const CatalogueEntry& e : cat.sets) {
    const auto key = std::make_tuple(e.elements.satellite_number, e.elements.epoch_year, e.elements.epoch_day);
    const auto [at, fresh] = seen.emplace(key, e.line);
    if (fresh || ++twice > NAMED) continue;
    say("note: " + input_ + ": " + label(e) + "the same object and epoch as the set of line " +
        std::to_string(at->second) + " (both are run)");
  }
  if (twice > NAMED)
    say("note: " + input_ + ": " + std::to_string(twice - NAMED) +
        " more sets of an object and epoch given before (all are run)");
  return std::move(cat.sets);
}

std::string CatalogueRun::label(int line, long number, const std::string& name) {
  std::string s = "line " + std::to_string(line) + ": ";
  if (number >= 0) s += "object " + std::to_string(number) + (name.empty() ? "" : " (" + name + ")") + ": ";
  return s;
}

void CatalogueRun::object_failed(std::size_t k, const CatalogueEntry& e, const std::string& what) {
  std::lock_guard<std::mutex> lock(mutex_);
  failures_.emplace_back(k, input_ + ": " + label(e) + what);
}

void CatalogueRun::stop_if_strict() {
  // Threads add failures in the order they meet them; sorting the pairs puts the place in the
  // catalogue first, so the output does not depend on timing.
  std::sort(failures_.begin(), failures_.end());
  if (strict_ && !failures_.empty()) throw reentry_error(failures_.front().second);
}

int CatalogueRun::report() {
  stop_if_strict();
  for (const auto& f : failures_) say(f.second);
  // Status 3 covers both kinds of failure: sets that could not be read and objects that failed
  // later.
  return failed_ || !failures_.empty() ? 3 : 0;
}

void CatalogueRun::say(const std::string& text) {
  // The line is put together first and written with one call, with the text passed through
  // printable.
  const std::string line = "satastro: " + printable(text) + "\n";
  std::fputs(line.c_str(), stderr);
  std::fflush(stderr);
}

}  // namespace satastro::cli
