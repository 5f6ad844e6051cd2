// simulate, od and fit-tle: observations of an orbit made by stations
// (written as a tracking data message), the orbit determined from such a
// message by batch least squares, and two-line sets refitted to SGP4's own
// ephemeris.
#pragma once

#include "app.h"

namespace satastro::cli {

/// Adds the subcommands simulate, od and fit-tle; their callbacks set action.
void add_od_commands(CLI::App& app, Common& common, Action& action);

}  // namespace satastro::cli
