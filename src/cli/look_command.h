// look: azimuth, elevation, range and range rate of an orbit from a site
// over a span; and the --eop option of the subcommands where UT1 - UTC or
// the polar motion enters.
#pragma once

#include <memory>
#include <string>

#include <satastro/eop.h>
#include <satastro/station.h>

#include "app.h"

namespace satastro::cli {

/// The Earth orientation options of a subcommand: --eop FILE, --eop-hold.
struct EopArgs {
  std::string file;
  bool hold = false;
};

/// Adds --eop and --eop-hold to a subcommand.
void add_eop_options(CLI::App* sub, EopArgs& args);

/// The table of --eop (nullptr without one), with the run's leap seconds;
/// BadInput naming --eop when it cannot be read. A given --ut1 as well is
/// refused: the table gives UT1 - UTC.
std::shared_ptr<const EopTable> read_eop(const EopArgs& args, const Common& common);

/// Where UT1 and the pole of an Earth-fixed result at t came from, for its
/// "ut1" field: the table's format and last observed day (with its flags),
/// "UT1 - UTC = X s (--ut1)", or "UTC (no data)".
std::string ut1_label(const EarthOrientation& orient, const Common& common, const Formatter& format, const Time& t);

/// Adds the subcommand look; its callback sets action.
void add_look_command(CLI::App& app, Common& common, Action& action);

}  // namespace satastro::cli
