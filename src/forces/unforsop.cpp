#include <satastro/unforsop.h>

#include <limits>

namespace satastro {

long double SATREFLCOEF = 0.0L;
long double SATBALLCOEF = 0.0L;

long double TOGETREFLVALUE(long double KR, long double AR, long double MR) {
  if (MR == 0.0L) return std::numeric_limits<long double>::quiet_NaN();
  return KR * 4.5606E-9L * AR / MR;
}

long double TOGETBALLVALUE(long double AR, long double MR) {
  if (MR == 0.0L) return std::numeric_limits<long double>::quiet_NaN();
  return AR * 1000000.0L / MR;
}

}  // namespace satastro
