// Stations from the command line and from a CSV file of stations.
#include "sites.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <set>

#include <sys/stat.h>

#include "args.h"
#include "output.h"

namespace satastro::cli {

namespace {

// Digits beyond the 64-bit mantissa of long double are rounded away when the literal is read. DEG
// below is degrees per radian: it multiplies radians, so pi/2 becomes 90.
constexpr long double PI = 3.141592653589793238462643383279502884L;
constexpr long double DEG = 180.0L / PI;

// A table of stations is a small text file: one of more than this is no
// such table.
constexpr long long SITES_FILE_MOST = 16LL << 20;

// The line is built whole and written in one call, then flushed, so it is out before the run goes
// on. The text passes through printable because it can carry what the user typed.
void warn(const std::string& text) {
  const std::string line = "satastro: warning: " + printable(text) + "\n";
  std::fputs(line.c_str(), stderr);
  std::fflush(stderr);
}

// Cuts blanks, tabs and carriage returns from both ends and keeps those inside, so a file with
// CRLF line ends reads like one with LF. A string of nothing else gives "".
std::string trimmed(const std::string& s) {
  const std::size_t a = s.find_first_not_of(" \t\r");
  if (a == std::string::npos) return "";
  const std::size_t b = s.find_last_not_of(" \t\r");
  return s.substr(a, b - a + 1);
}

// The rows of --sites FILE: NAME,LAT_DEG,LON_DEG,HEIGHT[,MASK], the mask
// the rest of the line (its points may be separated by commas too); blank
// lines, '#' comments and a first line starting "name" are skipped.
std::vector<Station> read_sites_file(const std::string& path, const Ellipsoid& e, const HorizonMask& mask) {
  struct stat st {};
  // A failed stat is not reported here: the open below fails too for a missing file and gives the
  // system's reason.
  if (::stat(path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) throw BadInput("--sites " + path, "is a directory, not a table of stations");
    // Only a regular file's size is known beforehand. A pipe passes this test and is bounded by
    // the byte count in the loop.
    if (S_ISREG(st.st_mode) && st.st_size > SITES_FILE_MOST)
      throw BadInput("--sites " + path, "holds " + std::to_string(st.st_size) +
                                            " bytes, more than a table of stations' bound of 16 MiB");
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) throw BadInput("--sites " + path, std::string("cannot open: ") + std::strerror(errno));
  std::vector<Station> out;
  std::set<std::string> names;
  std::string line;
  std::size_t bytes = 0;
  bool first_row = true;  // a header may stand there
  for (int n = 1; std::getline(in, line); ++n) {
    // The added 1 is the newline that getline drops. Blank and comment lines count too, as this
    // stands before they are skipped.
    bytes += line.size() + 1;
    if (bytes > static_cast<std::size_t>(SITES_FILE_MOST))
      throw BadInput("--sites " + path, "more than a table of stations' bound of 16 MiB");
    const std::string where = path + ": line " + std::to_string(n);
    const std::string row = trimmed(line);
    if (row.empty() || row[0] == '#') continue;
    const std::vector<std::string> f = split_commas(row);
    std::string first = trimmed(f[0]);
    for (char& c : first) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Only the first row that is neither blank nor a comment can be a header, so one may follow
    // leading comments. The lower-cased copy serves this test alone: "NAME" is a header, while a
    // later row named "name" is a station.
    const bool header = first_row && first == "name";
    first_row = false;
    if (header) continue;
    if (f.size() < 4)
      throw BadInput(where, "expected NAME,LAT_DEG,LON_DEG,HEIGHT[,MASK], got " + std::to_string(f.size()) + " fields");
    const std::string name = trimmed(f[0]);
    if (name.empty()) throw BadInput(where, "the station has no name");
    // insert reports false for a name already in the set. Names are compared trimmed but with
    // their case, so "Kiev" and "KIEV" are two stations.
    if (!names.insert(name).second) throw BadInput(where, "a second station named '" + name + "'");
    HorizonMask m = mask;
    if (f.size() > 4) {
      std::string rest;
      // The split also cut the mask at its commas, so its pieces are joined again: fields 4 and 5
      // of "A,50,30,0.1,0:5,90:12" give "0:5,90:12". When nothing but blanks is left, the row
      // keeps the shared mask.
      for (std::size_t k = 4; k < f.size(); ++k) rest += (k > 4 ? "," : "") + f[k];
      if (!trimmed(rest).empty()) m = for_argument(where, [&] { return read_mask(trimmed(rest)); });
    }
    // The three fields are put back into the form of --site so that both sources go through one
    // parser. where takes the option's place in messages, which then point to the file's line.
    out.push_back(parse_site(trimmed(f[1]) + "," + trimmed(f[2]) + "," + trimmed(f[3]), e, m, name, where));
  }
  // getline ends the loop both at the end of the file and on a read error, and bad() tells them
  // apart. It is tested before the empty check, or a failed read could be reported as a file
  // without stations.
  if (in.bad()) throw BadInput("--sites " + path, "cannot be read");
  if (out.empty()) throw BadInput("--sites " + path, "holds no station");
  return out;
}

}  // namespace

void add_site_options(CLI::App* sub, SiteArgs& a, const std::string& what) {
  // The option fills a vector, which would otherwise take several values after one flag. With
  // allow_extra_args(false) each --site takes one, and further stations need the flag again.
  sub->add_option("--site", a.site,
                  what + ": geodetic latitude, longitude (deg, east positive), height (km, or with its unit: "
                         "144m, 0.144km); repeated for several stations (site1, site2, ...)")
      ->type_name("LAT_DEG,LON_DEG,HEIGHT")
      ->allow_extra_args(false);
  sub->add_option("--sites", a.sites,
                  "stations from a CSV file, one a line: NAME,LAT_DEG,LON_DEG,HEIGHT[,MASK] ('#' comments; the mask "
                  "as --mask's)")
      ->type_name("FILE");
  sub->add_option("--mask", a.mask,
                  "the horizon mask of the stations, deg: one elevation (5), or points AZ:EL from north through "
                  "east (0:5,90:12,180:3), linear in azimuth between them (default 0)")
      ->type_name("MASK");
  // default_str sets only the text shown in the help; the value used when the option is absent is
  // the initialiser in SiteArgs.
  sub->add_option("--ellipsoid", a.ellipsoid, "the ellipsoid of the stations: wgs84 (default) or reference (the library's)")
      ->default_str("wgs84");
}

// The ellipsoid is left out because its default is not empty, so the string cannot tell whether it
// was given. A mask alone counts, though read_sites refuses it without a station.
bool any_site(const SiteArgs& a) { return !a.site.empty() || !a.sites.empty() || !a.mask.empty(); }

Station parse_site(const std::string& site, const Ellipsoid& e, const HorizonMask& mask, const std::string& name,
                   const std::string& argument) {
  const std::vector<std::string> parts = split_commas(site);
  if (parts.size() != 3)
    throw BadInput(argument, "expected 3 comma-separated values (LAT_DEG,LON_DEG,HEIGHT_KM), got " +
                                 std::to_string(parts.size()));
  const long double lat = parse_real(parts[0], argument);
  const long double lon = parse_real(parts[1], argument);
  const HeightReading h = for_argument(argument, [&] { return read_height(parts[2]); });
  const Station s = for_argument(argument, [&] { return Station::from_degrees(lat, lon, h.km, e, name, mask); });
  // The warning waits until the station has been built, so a refused site gives its error alone.
  if (!h.warning.empty()) warn(argument + " " + site + ": " + h.warning);
  return s;
}

std::vector<Station> read_sites(const SiteArgs& a, const std::string& who) {
  if (a.site.empty() && a.sites.empty())
    throw BadInput(who, "give the site: --site LAT_DEG,LON_DEG,HEIGHT_KM (or --sites FILE)");
  // The ellipsoid and the mask are read once, before any station, since both sources share them.
  // An absent --mask gives a default HorizonMask.
  const Ellipsoid e = for_argument("--ellipsoid", [&] { return Ellipsoid::from_name(a.ellipsoid); });
  const HorizonMask mask = a.mask.empty() ? HorizonMask{} : for_argument("--mask", [&] { return read_mask(a.mask); });
  std::vector<Station> out;
  for (std::size_t k = 0; k < a.site.size(); ++k)
    out.push_back(parse_site(a.site[k], e, mask, "site" + std::to_string(k + 1), "--site"));
  if (!a.sites.empty()) {
    std::vector<Station> rows = read_sites_file(a.sites, e, mask);
    // Only pairs across the two sources need comparing: the numbered names differ among
    // themselves, and read_sites_file has refused repeats within the file. A row named "site1"
    // clashes as soon as one --site is given.
    for (const Station& s : rows)
      for (const Station& t : out)
        if (s.name() == t.name()) throw BadInput("--sites " + a.sites, "a station named '" + s.name() + "' as a --site");
    out.insert(out.end(), rows.begin(), rows.end());
  }
  return out;
}

std::string site_text(const Station& s, int digits) {
  const Formatter f(Format::Text, digits);
  // The station holds its angles in radians, hence the factor; the height is already in km.
  return f.real(s.geodetic().latitude_rad * DEG, "--site") + " deg, " +
         f.real(s.geodetic().longitude_rad * DEG, "--site") + " deg, " + f.real(s.geodetic().height_km, "--site") +
         " km";
}

}  // namespace satastro::cli
