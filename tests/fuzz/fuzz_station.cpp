// libFuzzer target: the readers of a station's height and horizon mask on
// any text. Each must return or throw satastro::error, never crash; a
// height read is finite (with a warning only for a bare one above 9 km) and
// a mask read gives a finite elevation within [-pi/2, pi/2] everywhere.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include <satastro/error.h>
#include <satastro/station.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    const satastro::HeightReading h = satastro::read_height(text);
    if (!std::isfinite(h.km)) std::abort();
    if (!h.warning.empty() && !(h.bare && h.km > satastro::BARE_HEIGHT_WARN_KM)) std::abort();
  } catch (const satastro::error&) {
  }
  try {
    const satastro::HorizonMask m = satastro::read_mask(text);
    for (int k = 0; k < 16; ++k) {
      const long double el = m.elevation_rad(0.4L * k);
      if (!std::isfinite(el) || std::fabs(el) > 1.5707963267948967L) std::abort();
    }
  } catch (const satastro::error&) {
  }
  return 0;
}
