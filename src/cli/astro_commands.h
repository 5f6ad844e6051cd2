// The astrometry subcommands: time, sun, moon and frame.
#pragma once

#include "app.h"

namespace satastro::cli {

/// Adds the subcommands time, sun, moon and frame; the callback of the one
/// chosen sets action.
void add_astro_commands(CLI::App& app, Common& common, Action& action);

}  // namespace satastro::cli
