// What the sources of the typed API share and do not publish: the text of a
// number in a message, the finite checks that throw satastro::error, the
// change between 0-based std::arrays and the library's 1-based arrays, and
// the Gregorian day count.
#pragma once

#include <array>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <string>

#include <satastro/error.h>
#include <satastro/uncontyp.h>

namespace satastro::internal {

// A number as a message shows it: 17 significant digits, the shortest of
// them that %g gives (0.1L reads "0.1", not its 21-digit expansion), with a
// point whatever the C locale (std::to_chars).
inline std::string num(long double x) {
  if (std::isnan(x)) return std::signbit(x) ? "-nan" : "nan";
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::general, 17);
  return std::string(buf, r.ptr);
}

// Throws satastro::error "WHO: NAME = VALUE is not a finite number".
inline void require_finite(const std::string& who, const char* name, long double v) {
  if (!std::isfinite(v)) throw error(who + ": " + name + " = " + num(v) + " is not a finite number");
}

// The same for each component, named NAME[k].
inline void require_finite(const std::string& who, const char* name, const std::array<long double, 3>& v) {
  for (std::size_t k = 0; k < 3; ++k)
    if (!std::isfinite(v[k]))
      throw error(who + ": " + name + "[" + std::to_string(k) + "] = " + num(v[k]) + " is not a finite number");
}

// 0-based x, y, z to the library's TVECT3 (1-based) and back.
inline TVECT3 to_lib(const std::array<long double, 3>& v) { return TVECT3{{v[0], v[1], v[2]}}; }
inline std::array<long double, 3> from_lib(const TVECT3& v) { return {v[1], v[2], v[3]}; }

// MJD of 1970 January 1.
inline constexpr long long MJDOF1970 = 40587;

// Days from 1970 January 1 of a Gregorian date (H. Hinnant's algorithm).
inline long long days_from_civil(long long y, long long m, long long d) {
  y -= m <= 2 ? 1 : 0;
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const long long yoe = y - era * 400;
  const long long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

// The Gregorian date of a day count from 1970 January 1.
inline void civil_from_days(long long z, long long& y, long long& m, long long& d) {
  z += 719468;
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const long long doe = z - era * 146097;
  const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  y = yoe + era * 400;
  const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long long mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp + (mp < 10 ? 3 : -9);
  y += m <= 2 ? 1 : 0;
}

}  // namespace satastro::internal
