// The passes of an ISS-like two-line set over Paris for two days above 10
// degrees: rise, culmination and set with azimuth and elevation, the time in
// sunlight, and whether the pass can be seen by eye.
#include <cstdio>

#include <satastro/passes.h>
#include <satastro/sgp4.h>
#include <satastro/station.h>
#include <satastro/tle.h>
#include <satastro/uncontyp.h>

int main() {
  using namespace satastro;
  const char* iss =
      "ISS (ZARYA)\n"
      "1 25544U 98067A   24061.25000000  .00016717  00000-0  30000-3 0  9998\n"
      "2 25544  51.6400 120.0000 0004000  80.0000 280.0000 15.49000000    02\n";
  const Sgp4 sgp4(parse_tle(iss).front());
  const Station paris = Station::from_degrees(48.8566L, 2.3522L, 0.035L, Ellipsoid::wgs84(), "Paris");
  PassOptions options;
  options.min_elevation_rad = 10.0L * GRARAD;
  const Time start = sgp4.epoch();
  const std::vector<Pass> found = passes(sgp4, paris, start, start.plus_seconds(2.0L * 86400.0L), options);

  std::printf("%-20s %7s  %-8s %6s  %-8s %7s  %6s %s\n", "rise (UTC)", "az", "culm.", "el", "set", "az", "lit s",
              "visible");
  for (const Pass& p : found) {
    long double lit = 0.0L;
    for (const TimeSpan& s : p.sunlit) lit += s.duration_s();
    std::printf("%.19s %7.1Lf  %.8s %6.1Lf  %.8s %7.1Lf  %6.0Lf %s\n", p.rise.time.iso_utc(0).c_str(),
                p.rise.azimuth_rad * RADGRA, p.culmination.time.iso_utc(0).c_str() + 11,
                p.culmination.elevation_rad * RADGRA, p.set.time.iso_utc(0).c_str() + 11, p.set.azimuth_rad * RADGRA,
                lit, p.is_visible() ? "yes" : "no");
  }
  return found.empty() ? 1 : 0;
}
