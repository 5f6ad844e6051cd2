// What a subcommand works with: the shared options, the output, and the
// registration of the options every subcommand takes.
#pragma once

#include <functional>
#include <string>

#include <CLI/CLI.hpp>

#include "args.h"
#include "output.h"

namespace satastro::cli {

/// The run of one subcommand.
struct Context {
  Common& common;
  Sink& sink;
  Formatter format;
  int status = 0;  ///< the exit status of a run that completed: 0, or 3 when some objects of a catalogue failed

  /// Writes one table: the header, then the rows.
  void emit(const std::string& title, const Columns& columns, const std::vector<Row>& rows, bool record);
};

/// The work of the chosen subcommand, set by its callback.
using Action = std::function<void(Context&)>;

/// Option groups for add_common.
enum Options : unsigned {
  OUTPUT = 1,     ///< --format, --digits, -o
  MOMENTS = 2,    ///< --scale, --mjd, --leap-seconds
  UT1 = 4,        ///< --ut1
  THREADS = 8,    ///< --threads
  PROGRESS = 16,  ///< --quiet
  OMM_JSON = 32,  ///< --format omm-json as well (with OUTPUT)
  OEM = 64,       ///< --format oem as well (with OUTPUT)
  CDM = 128,      ///< --format cdm as well (with OUTPUT)
};

/// Adds the shared options of the groups to a subcommand.
void add_common(CLI::App* sub, Common& common, unsigned groups);

}  // namespace satastro::cli
