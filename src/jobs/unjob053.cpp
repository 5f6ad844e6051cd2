#include "unjob053.h"

#include <satastro/unfordat.h>
#include <satastro/unforsit.h>
#include "unjoblst.h"
#include "unjobwrt.h"

namespace satastro {

// Greenwich mean sidereal time of a civil moment (7 March 2011, 5:45 Moscow
// decree winter time), with UT1 - UTC = 0.
void FORJOB053() {
  const int ND = 7, NM = 3, NY = 2011, KH = 5, KM = 45;
  const long double SEC = 0.0L, DELTAUT = 0.0L;
  const long double UTC = FROMDATETOMJD(ND, NM, NY, KH, KM, SEC);
  const long double GMST = TOGETGMSTIME(UTC, DELTAUT);
  EMPTYLINE();
  LINE().T("  5.3 Greenwich mean sidereal time");
  LINE().T("  InPut");
  WRITEDATEANDDUT(ND, NM, NY, KH, KM, SEC, DELTAUT);
  LINE().T("  OutPut");
  WRITEUTCMOMENT(UTC);
  LINE().T("  Greenwich mean sidereal time");
  LINE().T("  ").R(GMST, 19, 12).T("  in radian");
}

}  // namespace satastro
