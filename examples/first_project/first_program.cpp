// A first program with satastro: a moment in its time scales, the Sun at
// that moment, and a low orbit propagated for a day under every force of
// the model, drag included. Bad input is answered by satastro::error.
#include <cstdio>
#include <vector>

#include <satastro/satastro.h>

int main() {
  using namespace satastro;

  // A moment is given in UTC; the Time carries TT and TDB as well.
  const Time t = Time::parse("2026-03-20T12:00:00Z");
  std::printf("%s = MJD %.8Lf TT, TT - UTC %.3Lf s\n", t.iso_utc(0).c_str(), t.mjd(Scale::TT),
              t.tt_minus_utc());

  // The geocentric Sun in the fixed system (mean equator and equinox of
  // J2000.0), km, and its right ascension and declination.
  const RaDec sun = ra_dec(sun_position(t));
  std::printf("Sun: RA %.5Lf deg, Dec %.5Lf deg, %.0Lf km\n", sun.ra_rad * RADGRA, sun.dec_rad * RADGRA,
              sun.distance_km);

  // [orbit]
  // Osculating elements at t: a (km), e, i, node, argument of perigee,
  // mean anomaly (deg), in the fixed system.
  const State start = from_elements(t, 6878.0L, 0.001L, 51.6L, 10.0L, 20.0L, 30.0L);
  // Every force (geopotential to degree 12, Moon, Sun), with drag on a
  // satellite of 2 m^2 and 500 kg; fixed steps of 120 s.
  Propagator propagator(ForceModel::all().with_drag(2.0L, 500.0L), 120.0L);
  const State end = propagator.propagate(start, t.plus_seconds(86400.0L));
  const Elements el = to_elements(end);
  std::printf("after a day: %s, r = (%.3Lf, %.3Lf, %.3Lf) km\n", end.epoch.iso_utc(0).c_str(), end.position[0],
              end.position[1], end.position[2]);
  std::printf("a %.3Lf km, e %.6Lf, i %.4Lf deg; lowest height %.1Lf km in %ld steps\n", el.a_km, el.e, el.i_deg,
              propagator.lowest_height_km(), propagator.steps_taken());
  // One trajectory through many moments: the states at each hour of the first six.
  std::vector<Time> hours;
  for (int h = 0; h <= 6; ++h) hours.push_back(t.plus_seconds(3600.0L * h));
  const std::vector<State> track = propagator.ephemeris(start, hours);
  std::printf("ephemeris: %zu states, the last at %s\n", track.size(), track.back().epoch.iso_utc(0).c_str());
  // [orbit]

  // Bad input is an exception that names the argument and its value.
  try {
    (void)Time::parse("2026-13-01T00:00:00Z");
  } catch (const error& e) {
    std::printf("error: %s\n", e.what());
  }
  return 0;
}
