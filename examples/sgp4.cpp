// A two-line set through SGP4: the TEME state at the epoch and at a moment,
// the same state in the fixed and the terrestrial systems, a decaying set
// whose error code is a value per moment, and a small catalogue on threads.
#include <cstdio>
#include <vector>

#include <satastro/satastro.h>

int main() {
  using namespace satastro;

  // Vanguard 1 (1958-002B), a set of 2000 June 27.
  const TwoLineElements vanguard = parse_tle(
      "1 00005U 58002B   00179.78495062  .00000023  00000-0  28098-4 0  4753\n"
      "2 00005  34.2682 348.7242 1859667 331.7664  19.3264 10.82419157413667\n")
      .at(0);
  const Sgp4 sat(vanguard);  // WGS-72, mode 'i'
  std::printf("epoch %s, %s\n", sat.epoch().iso_utc().c_str(), sat.deep_space() ? "SDP4" : "SGP4");

  const State s0 = sat.at_minutes(0.0L);
  std::printf("TEME r, km:    %14.6Lf %14.6Lf %14.6Lf\n", s0.position[0], s0.position[1], s0.position[2]);
  std::printf("TEME v, km/s:  %14.9Lf %14.9Lf %14.9Lf\n", s0.velocity[0], s0.velocity[1], s0.velocity[2]);

  // A moment as a Time; the state in the fixed system (J2000.0) and the
  // terrestrial one, through the TEME frame (satastro::apply by name: on
  // std::arrays a bare apply would find std::apply).
  const Time t = Time::parse("2000-06-28T12:00:00Z");
  const State s = sat.at(t);
  const Vec3 fixed = satastro::apply(frame_matrix(Frame::TEME, Frame::Fixed, t), s.position);
  const Vec3 earth = satastro::apply(frame_matrix(Frame::TEME, Frame::Terrestrial, t), s.position);
  std::printf("%s, %.3Lf min from the epoch\n", t.iso_utc().c_str(), sat.minutes_since_epoch(t));
  std::printf("TEME r, km:    %14.6Lf %14.6Lf %14.6Lf\n", s.position[0], s.position[1], s.position[2]);
  std::printf("fixed r, km:   %14.6Lf %14.6Lf %14.6Lf\n", fixed[0], fixed[1], fixed[2]);
  std::printf("terr. r, km:   %14.6Lf %14.6Lf %14.6Lf\n", earth[0], earth[1], earth[2]);

  // A Minotaur stage that decays within the hour: many moments give a code
  // per moment, one moment throws with the model's meaning.
  const Sgp4 minotaur(parse_tle("1 28872U 05037B   05333.02012661  .25992681  00000-0  24476-3 0  1534\n"
                                "2 28872  96.4736 157.9986 0303955 244.0492 110.6523 16.46015938 10708\n")
                          .at(0));
  const Sgp4States many = minotaur.at_minutes(std::vector<long double>{0.0L, 30.0L, 50.0L, 55.0L});
  for (std::size_t k = 0; k < many.error.size(); ++k)
    std::printf("28872 code %d: %s\n", many.error[k], sgp4_error_message(many.error[k]));
  try {
    minotaur.at_minutes(55.0L);
  } catch (const error& e) {
    std::printf("%s\n", e.what());
  }

  // Both sets at the same three moments on two threads.
  const Sgp4Grid grid = sgp4_catalogue_minutes({sat, minotaur}, {0.0L, 30.0L, 60.0L}, 2);
  for (std::size_t i = 0; i < grid.sets; ++i)
    for (std::size_t k = 0; k < grid.moments; ++k) {
      const std::size_t j = i * grid.moments + k;
      if (grid.error[j] == 0)
        std::printf("set %zu moment %zu: x = %.6Lf km\n", i, k, grid.position[j][0]);
      else
        std::printf("set %zu moment %zu: code %d, no state\n", i, k, grid.error[j]);
    }
  return 0;
}
