// The Sun and the Moon at a moment, in the fixed system (mean equator and
// equinox of J2000.0).
//
// The ephemerides take the moment in TDB. They give ecliptic longitude,
// latitude and distance of date (the Sun's distance in astronomical units,
// the Moon's in km); BRMFIXPOS turns such a triple into a geocentric vector
// of the fixed system.
#include <cstdio>

#include <satastro/satastro.h>

namespace {

void print_body(const char* name, const satastro::TVECT3& R, long double lon, long double lat) {
  using satastro::RADGRA;
  std::printf("%s ecliptic longitude, deg:  %.6Lf\n", name, lon * RADGRA);
  std::printf("%s ecliptic latitude, deg:   %.6Lf\n", name, lat * RADGRA);
  std::printf("%s x, y, z (J2000.0), km:    %.3Lf %.3Lf %.3Lf\n", name, R[1], R[2], R[3]);
  std::printf("%s distance, km:             %.3Lf\n", name,
              satastro::xm::sqrt(R[1] * R[1] + R[2] * R[2] + R[3] * R[3]));
}

}  // namespace

int main() {
  using namespace satastro;

  // 17 June 2019, 05:45 Moscow decree winter time (02:45 UTC).
  const long double UTC = FROMDATETOMJD(17, 6, 2019, 5, 45, 0.0L);
  long double TT = 0.0L, TT_UTC = 0.0L, TDB = 0.0L;
  TRANSUTCTOTDT(UTC, TT, TT_UTC);
  TRANSTDTTOTDB(TT, TDB);
  std::printf("UTC, MJD:  %.8Lf\n", UTC);
  std::printf("TDB, MJD:  %.8Lf\n", TDB);

  // The Moon by the full series: longitude, latitude (rad), distance (km).
  long double LON = 0.0L, LAT = 0.0L, DIST = 0.0L;
  TVECT3 MOON;
  MOONECLPOS(TDB, LON, LAT, DIST);
  BRMFIXPOS(TDB, LON, LAT, DIST, MOON);
  print_body("Moon", MOON, LON, LAT);

  // The Sun by Newcomb's theory: the distance comes in astronomical units.
  TVECT3 SUN;
  SUNNEWCOMB(TDB, LON, LAT, DIST);
  BRMFIXPOS(TDB, LON, LAT, DIST * ASTRUNIT, SUN);
  print_body("Sun ", SUN, LON, LAT);
  return 0;
}
