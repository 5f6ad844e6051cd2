// The listing subcommand: the fixed worked-example listing.
#pragma once

#include "app.h"

namespace satastro::cli {

/// Adds the subcommand listing.
void add_listing_command(CLI::App& app, Common& common, Action& action);

}  // namespace satastro::cli
