// Look angles from a station with the typed API: a station in Vienna on
// WGS-84, an orbit propagated with the geopotential, and at each moment the
// azimuth, elevation, range and range rate, the sub-satellite point, and the
// Sun's elevation. UT1 - UTC and the polar motion come from an IERS EOP C04
// file when one is given (the first argument; by default the copy Debian's
// python3-astropy installs), otherwise UT1 = UTC and no polar motion.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <satastro/satastro.h>

int main(int argc, char** argv) {
  using namespace satastro;

  const std::string eop_file =
      argc > 1 ? argv[1] : "/usr/lib/python3/dist-packages/astropy/utils/iers/data/eopc04_IAU2000.62-now";
  EarthOrientation orientation;  // UT1 = UTC, the terrestrial system of the true pole
  if (std::ifstream(eop_file).good()) {
    orientation.eop = EopTable::from_file(eop_file);  // UT1 - UTC and the pole: the ITRF
    std::printf("Earth orientation: %s (%s, MJD %.0Lf to %.0Lf)\n", eop_file.c_str(),
                orientation.eop->format().c_str(), orientation.eop->first_mjd(), orientation.eop->last_mjd());
  } else {
    std::printf("Earth orientation: none (UT1 = UTC, no polar motion)\n");
  }

  // Geodetic latitude and longitude in degrees, height in km; a mask of 10
  // degrees towards the south-west hills, 5 degrees elsewhere.
  const HorizonMask mask = HorizonMask::by_azimuth(
      {{0.0L, 5.0L * GRARAD}, {200.0L * GRARAD, 10.0L * GRARAD}, {250.0L * GRARAD, 10.0L * GRARAD},
       {280.0L * GRARAD, 5.0L * GRARAD}});
  const Station vienna = Station::from_degrees(48.2082L, 16.3738L, 0.19L, Ellipsoid::wgs84(), "Vienna", mask);

  // A low orbit, propagated with the harmonics to degree and order 12.
  const Time epoch = Time::parse("2021-05-01T00:00:00Z");
  const State start = from_elements(epoch, 6778.0L, 0.001L, 51.6L, 120.0L, 20.0L, 30.0L);
  std::vector<Time> moments;
  for (int k = 0; k <= 15; ++k) moments.push_back(epoch.plus_seconds(120.0L * k));
  Propagator propagator(ForceModel::geopotential(), 60.0L);
  const std::vector<State> states = propagator.ephemeris(start, moments);

  std::printf("%-24s %9s %9s %10s %9s %8s %9s %7s %s\n", "UTC", "az, deg", "el, deg", "range, km", "rate,km/s",
              "lat,deg", "lon, deg", "sun el", "");
  for (const State& s : states) {
    const LookAngles look = look_angles(vienna, s, orientation);
    const Geodetic sub = sub_satellite_point(s, orientation, Ellipsoid::wgs84());
    const LookAngles sun = sun_look_angles(vienna, s.epoch, orientation);
    const bool above = look.elevation_rad > vienna.mask().elevation_rad(look.azimuth_rad);
    std::printf("%-24s %9.4Lf %9.4Lf %10.3Lf %9.5Lf %8.3Lf %9.3Lf %7.2Lf %s\n", s.epoch.iso_utc(0).c_str(),
                look.azimuth_rad * RADGRA, look.elevation_rad * RADGRA, look.range_km, look.range_rate_km_s,
                sub.latitude_rad * RADGRA, sub.longitude_rad * RADGRA, sun.elevation_rad * RADGRA,
                above ? "above the mask" : "");
  }

  // The apparent elevation of a body near the horizon: Saemundsson's
  // refraction at the standard 1010 hPa and 10 C.
  std::printf("refraction at 0 deg: %.2Lf arcmin, at 10 deg: %.2Lf arcmin\n", refraction_rad(0.0L) * RADGRA * 60.0L,
              refraction_rad(10.0L * GRARAD) * RADGRA * 60.0L);
  return 0;
}
