// libFuzzer target: SGP4/SDP4 on any elements and moments. The input's
// bytes are read as 80-bit reals (the elements of a set, then moments in
// minutes); an Sgp4 must be made or refused with satastro::error, and every
// evaluation must return a code of the model (0 to 6, never 5) with a finite
// state for 0 and NaN otherwise, in bounded time.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <satastro/error.h>
#include <satastro/sgp4.h>
#include <satastro/tle.h>

namespace {

// The next 10 bytes as an 80-bit real (0 past the end).
long double next(const std::uint8_t*& p, std::size_t& left) {
  long double v = 0.0L;
  if (left >= 10) {
    std::memcpy(&v, p, 10);
    p += 10;
    left -= 10;
  } else {
    left = 0;
  }
  return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::uint8_t* p = data;
  std::size_t left = size;
  if (left < 1) return 0;
  const std::uint8_t flags = *p++;
  --left;
  satastro::TwoLineElements e;
  e.epoch_year = 2000 + (flags & 31);
  e.epoch_day = 1.0L + std::fabs(std::fmod(next(p, left), 365.0L));
  if (!std::isfinite(e.epoch_day)) e.epoch_day = 1.0L;
  e.bstar = next(p, left);
  e.inclination_deg = next(p, left);
  e.node_deg = next(p, left);
  e.eccentricity = next(p, left);
  e.arg_perigee_deg = next(p, left);
  e.mean_anomaly_deg = next(p, left);
  e.mean_motion = next(p, left);
  satastro::Sgp4Options o;
  o.mode = (flags & 32) ? satastro::Sgp4Mode::Historical : satastro::Sgp4Mode::Improved;
  o.gravity = (flags & 64) ? satastro::Sgp4Gravity::WGS84 : satastro::Sgp4Gravity::WGS72;
  try {
    const satastro::Sgp4 sat(e, o);
    std::vector<long double> minutes;
    // At most 8 moments, within a year (the resonance integrator's steps grow
    // with the time).
    while (left >= 10 && minutes.size() < 8) minutes.push_back(std::fmod(next(p, left), 525960.0L));
    minutes.push_back(0.0L);
    const satastro::Sgp4States s = sat.at_minutes(minutes);
    for (std::size_t k = 0; k < minutes.size(); ++k) {
      const int c = s.error[k];
      if (c < 0 || c > 6 || c == 5) std::abort();
      for (std::size_t j = 0; j < 3; ++j) {
        if (c == 0 && !(std::isfinite(s.position[k][j]) && std::isfinite(s.velocity[k][j]))) std::abort();
        if (c != 0 && !(std::isnan(s.position[k][j]) && std::isnan(s.velocity[k][j]))) std::abort();
      }
    }
  } catch (const satastro::error&) {
  }
  return 0;
}
