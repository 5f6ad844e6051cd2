// The orbit subcommands: elements, tle and propagate.
#pragma once

#include "app.h"

namespace satastro::cli {

/// Adds the subcommands elements, tle and propagate; the callback of the one
/// chosen sets action.
void add_orbit_commands(CLI::App& app, Common& common, Action& action);

}  // namespace satastro::cli
