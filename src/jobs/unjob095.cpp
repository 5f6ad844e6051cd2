#include "unjob095.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <satastro/unforatm.h>
#include <satastro/unforces.h>
#include <satastro/unforsop.h>
#include "unjobinp.h"
#include "unjoblst.h"
#include "unjobwrt.h"

namespace satastro {

// The exponent form of width 12 is a sign position, one digit, ".", three
// digits, "E", the exponent's sign and four digits, the mantissa rounded to
// four significant digits; then the characters at positions 9 and 10 are
// deleted and the first "E" is replaced by "e".
std::string DENSITYTEXT(long double X) {
  if (!std::isfinite(X)) return FIXEDTEXT(X, 0, 0);
  // The mantissa to four significant digits and the decimal exponent.
  char DIGITS[32];
  std::snprintf(DIGITS, sizeof DIGITS, "%.3Le", std::fabs(X));  // "d.ddde+xx"
  const char* EPART = std::strchr(DIGITS, 'e');
  const int EXPONENT = std::atoi(EPART + 1);
  // The exponent form of width 12: " d.dddE-xxxx".
  char WIDE[40];
  std::snprintf(WIDE, sizeof WIDE, "%c%.5sE%c%04d", std::signbit(X) ? '-' : ' ', DIGITS, EXPONENT < 0 ? '-' : '+',
                EXPONENT < 0 ? -EXPONENT : EXPONENT);
  std::string STATM(WIDE);
  STATM.erase(8, 2);  // positions 9 and 10
  const std::size_t E = STATM.find('E');
  if (E != std::string::npos) STATM[E] = 'e';
  return STATM;
}

// Atmospheric drag on an example satellite at its perigee.
void FORJOB095() {
  const long double VALUEAS = 5.0L, VALUEMS = 400.0L;
  const long double UTC = 59865.0L;
  TVECT3 VECR, VECV, FORP;
  SATBALLCOEF = TOGETBALLVALUE(VALUEAS, VALUEMS);
  STATEFROMELEMENTS({40000.0L, 0.72L, 81.2L, 172.1L, 270.0L, 0.0L}, VECR, VECV);
  TOSELECTFORCE('A', UTC, VECR, VECV, FORP);
  const std::string STATM = DENSITYTEXT(ATMDENS);

  EMPTYLINE();
  LINE().T("  9.5 Forces due to atmospheric drag");
  LINE().T("  InPut");
  LINE().T("   ").R(VALUEAS, 19, 3).T("  midel area of the satellite in m^2");
  LINE().T("   ").R(VALUEMS, 19, 3).T("  mass of the satellite in kg");
  LINE().T("   ").R(SATBALLCOEF, 19, 12).T("  ballistic coefficient");
  WRITESTATE(UTC, VECR, VECV);
  LINE().T("  OutPut");
  LINE().T("   ").R(ALTISAT, 19, 3).T("  height of the fly above the surface in km");
  LINE().T("   ").T(STATM, 19).T("  atmospheric density in g/sm^3");
  LINE().T("   acceleration due to the atmospheric drag");
  WRITEACCELMM(FORP);
}

}  // namespace satastro
