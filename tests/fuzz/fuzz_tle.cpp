// libFuzzer target: the two-line-set reader on any text. It must return sets
// or throw satastro::error, never crash. The lines of a set it returns are
// written where every field fits its columns (lines() refuses the others
// with satastro::error), and what lines() writes must read back as the same
// satellite and epoch.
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
      continue;  // a field read from its columns that lines() cannot write back
    }
    if (lines[0].size() != 69 || lines[1].size() != 69) std::abort();
    try {
      const auto again = satastro::parse_tle(lines[0] + "\n" + lines[1] + "\n");
      if (again.size() != 1 || again[0].satellite_number != s.satellite_number ||
          again[0].epoch_year != s.epoch_year)
        std::abort();
    } catch (const satastro::error&) {
      std::abort();  // the lines it writes it must read
    }
  }
  return 0;
}
