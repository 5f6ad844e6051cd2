// pc: the probability of collision of the two objects of a conjunction
// data message.
#pragma once

#include "app.h"

namespace satastro::cli {

/// Adds the subcommand pc; its callback sets action.
void add_pc_command(CLI::App& app, Common& common, Action& action);

}  // namespace satastro::cli
