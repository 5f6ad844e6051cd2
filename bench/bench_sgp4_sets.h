// The SGP4 sets of the benchmarks: a fixed sequence of made-up sets near
// Earth or in deep space, the same in every run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <satastro/tle.h>

namespace bench {

// A fixed sequence of reals in [0, 1) (a 64-bit linear congruential
// generator), so that every run times the same sets.
struct Sequence {
  std::uint64_t s = 0x9E3779B97F4A7C15ULL;
  long double next() {
    s = s * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<long double>(s >> 11) / 9007199254740992.0L;
  }
};

// Sets of the epoch 2024 day 100.5: near Earth (11 to 16.4 rev/day, e below
// 0.1) or deep space (0.9 to 6.3 rev/day, e below 0.7, every third a 12-hour
// or one-day resonance); MIXED alternates them.
inline std::vector<satastro::TwoLineElements> sgp4_elements(std::size_t n, bool deep, bool mixed = false) {
  Sequence q;
  std::vector<satastro::TwoLineElements> out;
  for (std::size_t k = 0; k < n; ++k) {
    const bool d = mixed ? k % 2 == 1 : deep;
    satastro::TwoLineElements e;
    e.satellite_number = static_cast<long>(k + 1);
    e.epoch_year = 2024;
    e.epoch_day = 100.5L + q.next();
    e.bstar = (q.next() - 0.2L) * 1.0E-4L;
    e.inclination_deg = 180.0L * q.next();
    e.node_deg = 360.0L * q.next();
    e.arg_perigee_deg = 360.0L * q.next();
    e.mean_anomaly_deg = 360.0L * q.next();
    if (!d) {
      e.mean_motion = 11.0L + 5.4L * q.next();
      e.eccentricity = 0.1L * q.next();
    } else if (k % 3 == 0) {
      e.mean_motion = 2.0L + 0.02L * q.next();
      e.eccentricity = 0.5L + 0.2L * q.next();
    } else if (k % 3 == 1) {
      e.mean_motion = 1.0027L + 0.002L * q.next();
      e.eccentricity = 0.001L * q.next();
    } else {
      e.mean_motion = 0.9L + 5.4L * q.next();
      e.eccentricity = 0.7L * q.next();
    }
    out.push_back(e);
  }
  return out;
}

}  // namespace bench
