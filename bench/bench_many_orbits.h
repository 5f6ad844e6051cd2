// The orbits of the many-orbit benchmarks: n orbits of one epoch with
// semi-major axes from 6900 km to 42164 km, spread in eccentricity,
// inclination and phase, under all forces with drag and radiation
// pressure, 300 s steps over six hours (72 steps an orbit).
#pragma once

#include <vector>

#include <satastro/propagator.h>
#include <satastro/time.h>

namespace satastro::bench {

inline constexpr long double MANY_SPAN_S = 6.0L * 3600.0L;
inline constexpr long double MANY_STEP_S = 300.0L;

inline const ForceModel& many_model() {
  static const ForceModel M =
      ForceModel::all().with_drag(5.0L, 400.0L).with_radiation_pressure(1.1L, 2.0L, 400.0L);
  return M;
}

inline std::vector<State> many_orbits(int n) {
  const Time t0 = Time::parse("2020-06-01T00:00:00Z");
  std::vector<State> v;
  for (int k = 0; k < n; ++k) {
    const long double f = n == 1 ? 0.0L : static_cast<long double>(k) / (n - 1);
    v.push_back(from_elements(t0, 6900.0L + f * (42164.0L - 6900.0L), 0.001L + 0.2L * f * (1.0L - f),
                              97.0L * (1.0L - f) + 0.1L, 7.0L * k, 13.0L * k, 29.0L * k));
  }
  return v;
}

}  // namespace satastro::bench
