// libFuzzer target: the two-line-set reader on any text. It must return sets
// or throw satastro::error, never crash. Every set it returns is written by
// lines() (what the reader takes, the writer writes back), and what lines()
// writes must read back as the same elements.
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include <satastro/error.h>
#include <satastro/tle.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<satastro::TwoLineElements> sets;
  try {
    sets = satastro::parse_tle(text);
  } catch (const satastro::error&) {
    return 0;
  }
  for (const auto& s : sets) {
    if (!std::isfinite(s.mean_motion) || !std::isfinite(s.epoch_day)) std::abort();
    std::array<std::string, 2> lines;
    try {
      lines = s.lines();
    } catch (const satastro::error&) {
      std::abort();  // a set read that lines() cannot write back
    }
    if (lines[0].size() != 69 || lines[1].size() != 69) std::abort();
    try {
      const auto again = satastro::parse_tle(lines[0] + "\n" + lines[1] + "\n");
      if (again.size() != 1) std::abort();
      const satastro::TwoLineElements& a = again[0];
      if (a.satellite_number != s.satellite_number || a.classification != s.classification ||
          a.international_designator != s.international_designator || a.epoch_year != s.epoch_year ||
          a.epoch_day != s.epoch_day || a.mean_motion_dot != s.mean_motion_dot ||
          a.mean_motion_ddot != s.mean_motion_ddot || a.bstar != s.bstar || a.ephemeris_type != s.ephemeris_type ||
          a.element_number != s.element_number || a.inclination_deg != s.inclination_deg ||
          a.node_deg != s.node_deg || a.eccentricity != s.eccentricity || a.arg_perigee_deg != s.arg_perigee_deg ||
          a.mean_anomaly_deg != s.mean_anomaly_deg || a.mean_motion != s.mean_motion ||
          a.revolution_number != s.revolution_number)
        std::abort();
    } catch (const satastro::error&) {
      std::abort();  // the lines it writes it must read
    }
  }
  return 0;
}
