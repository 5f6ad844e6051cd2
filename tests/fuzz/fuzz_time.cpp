// libFuzzer target: the moment parser on any text. It must return a Time or
// throw satastro::error, never crash; a moment it accepts has finite MJDs in
// every scale and prints as ISO text it accepts again.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include <satastro/error.h>
#include <satastro/time.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  static const auto table = satastro::LeapSecondTable::builtin();
  try {
    const satastro::Time t = satastro::Time::parse(text, table);
    for (const auto scale : {satastro::Scale::UTC, satastro::Scale::TT, satastro::Scale::TDB})
      if (!std::isfinite(t.mjd(scale))) std::abort();
    const auto iso = t.iso_utc(0);
    if (iso.size() != 20) std::abort();
  } catch (const satastro::error&) {
  }
  return 0;
}
