// The fixed steps' estimated position error against their error: for LEO,
// Molniya, GTO (200 x 35,786 km) and GEO with the geopotential (12 x 12),
// over DAYS days, steps of 30, 120, 600 and 1800 s; the error against an
// adaptive run at a tolerance of 1e-13, the estimate (error_estimate_m),
// their ratio and whether the default bound (1000 m) refuses the run.
//   build/bench/satastro_step_error [DAYS]   (default 7)
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

#include <satastro/propagator.h>
#include <satastro/time.h>
#include <satastro/uncontyp.h>

using namespace satastro;

int main(int argc, char** argv) {
  long double days = 7.0L;
  if (argc > 1) {
    double d = 0.0;
    const auto r = std::from_chars(argv[1], argv[1] + std::strlen(argv[1]), d);
    if (r.ec != std::errc() || !(d > 0.0)) {
      std::fprintf(stderr, "satastro_step_error: DAYS '%s' is not a positive number\n", argv[1]);
      return 2;
    }
    days = d;
  }
  struct Orbit {
    const char* name;
    long double a_km, e, i_deg;
  };
  const long double rp = GEOR0 + 200.0L, ra = GEOR0 + 35786.0L;
  const Orbit orbits[] = {{"LEO 500 km", GEOR0 + 500.0L, 0.001L, 51.6L},
                          {"Molniya", 26554.0L, 0.72L, 63.4L},
                          {"GTO", (rp + ra) / 2.0L, (ra - rp) / (ra + rp), 27.0L},
                          {"GEO", 42164.0L, 0.0002L, 0.05L}};
  std::vector<long double> steps = {30.0L, 120.0L, 600.0L, 1800.0L};
  if (argc > 2) steps = {300.0L, 600.0L, 900.0L, 1200.0L, 1800.0L};
  const Time t0 = Time::parse("2026-03-20T00:00:00Z");
  const Time t1 = t0.plus_seconds(days * SECDAY);
  const ForceModel model = ForceModel::geopotential();
  const long double inf = std::numeric_limits<long double>::infinity();
  std::printf("| orbit | step (s) | error (m) | estimate (m) | estimate / error | default bound |\n");
  std::printf("|---|---:|---:|---:|---:|---|\n");
  for (const Orbit& o : orbits) {
    const State s0 = from_elements(t0, o.a_km, o.e, o.i_deg, 40.0L, 250.0L, 10.0L);
    Propagator ref(model, Tolerance{1e-13L});
    const State want = ref.propagate(s0, t1);
    for (const long double h : steps) {
      Propagator p(model, h);
      p.set_error_bound(inf);
      p.set_max_error(1.0E30L);  // the estimate formed, no run refused
      try {
        const State got = p.propagate(s0, t1);
        long double d = 0.0L;
        for (std::size_t k = 0; k < 3; ++k) d += (got.position[k] - want.position[k]) * (got.position[k] - want.position[k]);
        d = std::sqrt(d) * 1000.0L;
        const long double e = p.error_estimate_m();
        std::printf("| %s | %.0Lf | %.3Lg | %.3Lg | %.2Lf | %s |\n", o.name, h, d, e, e / d,
                    e > 1000.0L ? "refused" : "runs");
      } catch (const std::exception& ex) {
        std::printf("| %s | %.0Lf | %s | | | |\n", o.name, h, ex.what());
      }
      std::fflush(stdout);
    }
  }
  return 0;
}
