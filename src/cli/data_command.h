// data: the Earth orientation and leap-second files of the data directory,
// brought up to date (update) and listed (status).
#pragma once

#include "app.h"

namespace satastro::cli {

/// Adds the data subcommand (update, status) to the program.
void add_data_command(CLI::App& app, Common& common, Action& action);

}  // namespace satastro::cli
