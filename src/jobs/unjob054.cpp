#include "unjob054.h"

#include "unjoblst.h"
#include "unjobwrt.h"

namespace satastro {

// Greenwich true (apparent) sidereal time of the moment of section 5.3, with
// the mean obliquity and the nutation in longitude of its equation of the
// equinoxes.
void FORJOB054() {
  const int ND = 7, NM = 3, NY = 2011, KH = 5, KM = 45;
  const long double SEC = 0.0L, DELUT = 0.0L;
  EMPTYLINE();
  LINE().T("  5.4 Greenwich true sidereal time");
  WRITETRUESIDEREAL(ND, NM, NY, KH, KM, SEC, DELUT);
}

}  // namespace satastro
