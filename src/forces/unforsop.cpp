/*
 * Divides cross-section by mass for two force coefficients; the caller must store the results
 * itself.
 */
#include <satastro/unforsop.h>

#include <satastro/uncontyp.h>

namespace satastro {

long double SATREFLCOEF = 0.0L;
long double SATBALLCOEF = 0.0L;

long double TOGETREFLVALUE(long double KR, long double AR, long double MR) {
  if (MR == 0.0L) return NOTANUMBER;
  return KR * 4.5606E-9L * AR / MR;
}

long double TOGETBALLVALUE(long double AR, long double MR) {
  if (MR == 0.0L) return NOTANUMBER;
  // 10^6 is 1000 (g/cm^3 to kg/m^3) times 1000 (1/m to 1/km).
  return AR * 1000000.0L / MR;
}

}  // namespace satastro
