// One position in each reference system of the library: the fixed system
// (mean equator and equinox of J2000.0), the mean and the true system of
// date, and the terrestrial system (true pole of date, Greenwich meridian,
// no polar motion); sidereal time; and the Moon's right ascension and
// declination of date.
#include <cstdio>

#include <satastro/satastro.h>

int main() {
  using namespace satastro;

  const Time t = Time::parse("2026-03-20T12:00:00Z");
  const long double dut1 = -0.05L;  // UT1 - UTC, s: the terrestrial system needs it

  // [frames]
  // A position in the fixed system, km.
  const Vec3 r = from_elements(t, 7000.0L, 0.0L, 51.6L, 10.0L, 0.0L, 45.0L).position;
  for (const Frame f : {Frame::Fixed, Frame::Mean, Frame::True, Frame::Terrestrial}) {
    // target = M * source; the way back is the transpose.
    const Vec3 p = satastro::apply(frame_matrix(Frame::Fixed, f, t, dut1), r);
    std::printf("%-12s %14.6Lf %14.6Lf %14.6Lf km\n", frame_name(f), p[0], p[1], p[2]);
  }
  // [frames]

  // [sidereal]
  std::printf("GMST %.9Lf h, GAST %.9Lf h\n", gmst(t, dut1) * 12.0L / PI, gast(t, dut1) * 12.0L / PI);
  // [sidereal]

  // [moon]
  // The Moon in the true system of date: apparent-place frame, geometric position.
  const RaDec moon = ra_dec(moon_position(t, false, Frame::True));
  std::printf("Moon, true equator of date: RA %.5Lf deg, Dec %.5Lf deg, %.1Lf km\n", moon.ra_rad * RADGRA,
              moon.dec_rad * RADGRA, moon.distance_km);
  // [moon]
  return 0;
}
