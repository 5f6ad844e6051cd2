// conjunctions: the close approaches of the objects of a catalogue of
// two-line sets over a span.
#pragma once

#include "app.h"

namespace satastro::cli {

/// Adds the subcommand conjunctions; its callback sets action.
void add_conjunctions_command(CLI::App& app, Common& common, Action& action);

}  // namespace satastro::cli
