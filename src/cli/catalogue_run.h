// A run over a catalogue of two-line sets (or OMM): the sets read, the bad
// ones and the objects that fail on the way reported one line each on
// standard error, and the run's exit status.
#pragma once

#include <cstddef>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <satastro/tle.h>

namespace satastro::cli {

/// The sets of a catalogue and what went wrong with its objects, reported
/// in the order of the catalogue: one line on standard error for each
/// object that failed.
///
/// Notes:
///  - object_failed may be called from several threads; read, stop_if_strict
///    and report from one.
class CatalogueRun {
 public:
  /// A run over the input named input (its name in messages: a path, or
  /// "standard input"); strict: the first failure ends the run.
  CatalogueRun(std::string input, bool strict) : input_(std::move(input)), strict_(strict) {}

  /// The sets of text, two-line sets (omm false) or OMM, in its order.
  ///
  /// Notes:
  ///  - A bad set is reported on standard error ("INPUT: line L: object N
  ///    (NAME): why"); with strict it ends the run instead (BadInput naming
  ///    the input, status 2), as does a text of no set or of bad sets only.
  std::vector<CatalogueEntry> read(const std::string& text, bool omm);

  /// "line L: object N (NAME): " of an object (number -1: "line L: ").
  static std::string label(int line, long number, const std::string& name);
  /// "line L: object N (NAME): " of a set read.
  static std::string label(const CatalogueEntry& e) {
    return label(e.line, e.elements.satellite_number, e.elements.name);
  }

  /// An object that failed on the way (a model error, a re-entry), held for
  /// stop_if_strict() and report(); k is its place in the catalogue.
  void object_failed(std::size_t k, const CatalogueEntry& e, const std::string& what);

  /// With strict, the end of the run at the first failed object in the
  /// catalogue's order (a satastro::reentry_error: status 1), whichever
  /// thread met it first.
  void stop_if_strict();

  /// The held failures written in the catalogue's order (after
  /// stop_if_strict()).
  ///
  /// Returned:
  ///  - the exit status of the run: 3 when a set was bad or an object
  ///    failed, 0 otherwise.
  int report();

 private:
  static void say(const std::string& text);
  std::string input_;
  bool strict_;
  bool failed_ = false;
  std::mutex mutex_;
  std::vector<std::pair<std::size_t, std::string>> failures_;
};

}  // namespace satastro::cli
