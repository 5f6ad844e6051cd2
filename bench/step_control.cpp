// Fixed against adaptive steps with every force: for LEO, Molniya, GTO
// (200 x 35,786 km) and GEO, the position error after DAYS days against a
// fixed 10 s integration, and the right-hand-side evaluations it took, for
// a range of tolerances and of fixed steps. Prints one table per orbit:
//   build/bench/satastro_step_control [DAYS [ORBIT]]   (default 7 days, every orbit)
// ORBIT: the orbits whose name starts with it (LEO, Molniya, GTO, GEO).
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <satastro/propagator.h>
#include <satastro/time.h>
#include <satastro/uncontyp.h>

using namespace satastro;

namespace {

struct Orbit {
  const char* name;
  long double a_km, e, i_deg;
  std::vector<long double> fixed_steps;
};

long double distance_m(const State& a, const State& b) {
  long double s = 0.0L;
  for (std::size_t k = 0; k < 3; ++k) s += (a.position[k] - b.position[k]) * (a.position[k] - b.position[k]);
  return std::sqrt(s) * 1000.0L;
}

}  // namespace

int main(int argc, char** argv) {
  long double days = 7.0L;
  if (argc > 1) {
    double d = 0.0;
    const auto r = std::from_chars(argv[1], argv[1] + std::strlen(argv[1]), d);
    if (r.ec != std::errc() || !(d > 0.0)) {
      std::fprintf(stderr, "satastro_step_control: DAYS '%s' is not a positive number\n", argv[1]);
      return 2;
    }
    days = d;
  }
  const Time t0 = Time::parse("2026-03-20T00:00:00Z");
  const Time t1 = t0.plus_seconds(days * SECDAY);
  const ForceModel model = ForceModel::all().with_drag(4.0L, 500.0L).with_radiation_pressure(1.3L, 4.0L, 500.0L);
  const long double rp_gto = GEOR0 + 200.0L, ra_gto = GEOR0 + 35786.0L;
  const std::vector<Orbit> orbits = {
      {"LEO 500 km, i 51.6", GEOR0 + 500.0L, 0.001L, 51.6L, {60, 120, 240, 300, 450, 600, 900}},
      {"Molniya, i 63.4", 26554.0L, 0.72L, 63.4L, {120, 300, 450, 600, 700, 800, 900}},
      {"GTO 200 x 35786 km, i 27", (rp_gto + ra_gto) / 2.0L, (ra_gto - rp_gto) / (ra_gto + rp_gto), 27.0L,
       {60, 120, 180, 240, 270, 300, 360, 450}},
      {"GEO, i 0.05", 42164.0L, 0.0002L, 0.05L, {600, 1200, 1800, 2400, 3600, 5400}},
  };
  const std::vector<long double> tolerances = {1e-3L, 1e-4L, 1e-5L, 1e-6L, 1e-7L, 1e-8L, 1e-9L, 1e-10L, 1e-12L};
  std::printf("Position error after %.3Lg days against a fixed 10 s integration, every force\n", days);
  std::printf("(harmonics 12x12, Moon, Sun, radiation pressure, drag)\n");
  const std::string only = argc > 2 ? argv[2] : "";
  for (const Orbit& o : orbits) {
    if (std::string(o.name).rfind(only, 0) != 0) continue;
    const State s0 = from_elements(t0, o.a_km, o.e, o.i_deg, 40.0L, 250.0L, 10.0L);
    Propagator ref(model, 10.0L);
    const State want = ref.propagate(s0, t1);
    // The fixed steps' clock rounds each step's end to the MJD's last bit
    // (about 1e-10 s a step in 2026): the second reference, adaptive steps
    // at a tight tolerance, is free of that drift.
    Propagator tight(model, Tolerance{1e-14L});
    const State want2 = tight.propagate(s0, t1);
    std::printf("\n%s: fixed 10 s: %ld evaluations; it and the adaptive 1e-14 %.6Lf m apart\n", o.name,
                ref.evaluations(), distance_m(want, want2));
    std::printf("  %-22s %14s %14s %12s %8s\n", "steps", "vs 10 s (m)", "vs 1e-14 (m)", "evaluations", "steps");
    for (const long double tol : tolerances) {
      Propagator p(model, Tolerance{tol});
      try {
        const State got = p.propagate(s0, t1);
        std::printf("  tolerance %-12.0Le %14.6Lf %14.9Lf %12ld %8ld%s\n", tol, distance_m(got, want),
                    distance_m(got, want2), p.evaluations(),
                    p.steps_taken(), tol == Tolerance{}.relative ? "  (default)" : "");
      } catch (const std::exception& e) {
        std::printf("  tolerance %-12.0Le  %s\n", tol, e.what());
      }
    }
    for (const long double h : o.fixed_steps) {
      Propagator p(model, h);
      p.set_error_bound(INFINITY);  // to show the error of a step refused by default
      p.set_max_error(INFINITY);
      try {
        const State got = p.propagate(s0, t1);
        std::printf("  fixed %-5.0Lf s %9s %14.6Lf %14.6Lf %12ld %8ld   (largest estimate %.1Le)\n", h, "",
                    distance_m(got, want), distance_m(got, want2), p.evaluations(), p.steps_taken(), p.largest_error_estimate());
      } catch (const std::exception& e) {
        std::printf("  fixed %-5.0Lf s  %s\n", h, e.what());
      }
    }
    std::fflush(stdout);
  }
  return 0;
}
