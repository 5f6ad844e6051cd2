// The stations of look, events and passes: --site (repeated), --sites FILE
// (a CSV table of name, latitude, longitude, height and mask), the horizon
// mask of --mask and the ellipsoid of --ellipsoid.
#pragma once

#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include <satastro/station.h>

namespace satastro::cli {

/// The station options of a subcommand as given.
struct SiteArgs {
  std::vector<std::string> site;  ///< --site LAT,LON,HEIGHT, each one station
  std::string sites;              ///< --sites FILE
  std::string mask;               ///< --mask: of every --site station and the rows of --sites without one
  std::string ellipsoid = "wgs84";
};

/// Adds --site, --sites, --mask and --ellipsoid to a subcommand; what says
/// what the stations are for (in the help).
void add_site_options(CLI::App* sub, SiteArgs& args, const std::string& what);

/// Whether any station option was given (--site, --sites or --mask).
bool any_site(const SiteArgs& args);

/// The stations of the options, --site ones first (named site1, site2, ...
/// in their order), then the rows of --sites. A bare height above 9 km is
/// warned of on standard error (as km, it is no place on the Earth).
///
/// Notes:
///  - Throws BadInput naming who when no station is given, and the option
///    (or the file and its line) at fault for a station that cannot be
///    read.
std::vector<Station> read_sites(const SiteArgs& args, const std::string& who);

/// The station of LAT_DEG,LON_DEG,HEIGHT (the height in km, or with a
/// unit: 144m, 0.144km), on an ellipsoid with a mask; argument names the
/// text in messages and warnings.
Station parse_site(const std::string& site, const Ellipsoid& ellipsoid, const HorizonMask& mask,
                   const std::string& name, const std::string& argument);

/// "LAT deg, LON deg, HEIGHT km" of a station, with a formatter's digits.
std::string site_text(const Station& s, int digits);

}  // namespace satastro::cli
