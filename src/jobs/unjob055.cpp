#include "unjob055.h"

#include <satastro/unfordat.h>
#include <satastro/unforsit.h>
#include "unjoblst.h"
#include "unjobwrt.h"

namespace satastro {

// The Earth rotation matrix R3(true sidereal time) of the moment of section
// 5.3, after the quantities of section 5.4.
void FORJOB055() {
  const int ND = 7, NM = 3, NY = 2011, KH = 5, KM = 45;
  const long double SEC = 0.0L, DELUT = 0.0L;
  TMATR33 P;
  EARTHROTMATR(FROMDATETOMJD(ND, NM, NY, KH, KM, SEC), DELUT, P);
  EMPTYLINE();
  LINE().T("  5.5 Earth rotation matrix");
  WRITETRUESIDEREAL(ND, NM, NY, KH, KM, SEC, DELUT);
  WRITEMATR("  Earth rotation matrix", P, 19, 12, true);
}

}  // namespace satastro
