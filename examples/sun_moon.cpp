// The Sun and the Moon at a moment with the typed API: ecliptic coordinates
// of date, the geocentric vector in the fixed system (mean equator and
// equinox of J2000.0), and right ascension and declination.
//
// The ephemerides take the moment in TDB, which the Time carries, with TT -
// UTC from the complete table of leap seconds.
#include <cstdio>

#include <satastro/satastro.h>

namespace {

void print_body(const char* name, const satastro::Ecliptic& e, const satastro::Vec3& r) {
  using satastro::RADGRA;
  const satastro::RaDec s = satastro::ra_dec(r);
  std::printf("%s ecliptic longitude, deg:  %.6Lf\n", name, e.longitude_rad * RADGRA);
  std::printf("%s ecliptic latitude, deg:   %.6Lf\n", name, e.latitude_rad * RADGRA);
  std::printf("%s x, y, z (J2000.0), km:    %.3Lf %.3Lf %.3Lf\n", name, r[0], r[1], r[2]);
  std::printf("%s distance, km:             %.3Lf\n", name, s.distance_km);
  std::printf("%s RA, Dec (J2000.0), deg:   %.6Lf %.6Lf\n", name, s.ra_rad * RADGRA, s.dec_rad * RADGRA);
}

}  // namespace

int main() {
  using namespace satastro;

  const Time t = Time::parse("2019-06-17T02:45:00Z");
  std::printf("UTC, MJD:  %.8Lf\n", t.mjd(Scale::UTC));
  std::printf("TDB, MJD:  %.8Lf\n", t.mjd(Scale::TDB));

  // The Moon by the full series, the Sun by Newcomb's theory (low = true
  // would take the short formulas).
  print_body("Moon", moon_ecliptic(t), moon_position(t));
  print_body("Sun ", sun_ecliptic(t), sun_position(t));
  return 0;
}
