// libFuzzer target: the Earth orientation reader on any text, both
// bulletins. It must return a table or throw satastro::error, never crash;
// a table it accepts has at least two increasing days and gives finite
// values inside its span (by either interpolation), held values outside
// with EopOutside::Hold, and an error there otherwise.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include <satastro/eop.h>
#include <satastro/error.h>

namespace {

void check(const satastro::EopTable& t) {
  const auto& r = t.records();
  if (r.size() < 2) std::abort();
  for (std::size_t k = 1; k < r.size(); ++k)
    if (!(r[k].mjd > r[k - 1].mjd)) std::abort();
  const long double first = t.first_mjd(), last = t.last_mjd();
  for (const long double f : {0.0L, 0.3L, 0.5L, 0.999L, 1.0L}) {
    const satastro::EopValues v = t.at(first + (last - first) * f);
    if (!std::isfinite(v.ut1_minus_utc_s) || !std::isfinite(v.x_pole_arcsec) || !std::isfinite(v.y_pole_arcsec) ||
        v.held)
      std::abort();
  }
  try {
    t.at(last + 1.0L);
    if (t.options().outside == satastro::EopOutside::Refuse) std::abort();
  } catch (const satastro::error&) {
    if (t.options().outside == satastro::EopOutside::Hold) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  static const auto leap = satastro::LeapSecondTable::builtin();
  const bool b = size > 0 && (data[0] & 1U) != 0;
  for (const auto how : {satastro::EopInterpolation::Linear, satastro::EopInterpolation::Lagrange4}) {
    const auto outside = how == satastro::EopInterpolation::Linear ? satastro::EopOutside::Refuse
                                                                    : satastro::EopOutside::Hold;
    try {
      check(*satastro::EopTable::from_text(text, "fuzz", satastro::EopOptions{how, outside, leap, b}));
    } catch (const satastro::error&) {
    }
  }
  return 0;
}
