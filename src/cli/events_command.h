// events and passes: the events of an orbit (eclipses, nodes, apsides, a
// height, rises and sets over a site) and its passes over a site, from
// two-line sets (SGP4) or a state or elements propagated numerically.
#pragma once

#include "app.h"

namespace satastro::cli {

/// Adds the subcommands events and passes; the callback of the one chosen
/// sets action.
void add_events_commands(CLI::App& app, Common& common, Action& action);

}  // namespace satastro::cli
