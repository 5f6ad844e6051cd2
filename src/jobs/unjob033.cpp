#include "unjob033.h"

#include <satastro/unfordat.h>
#include <satastro/unfortim.h>
#include "unjob030.h"
#include "unjoblst.h"

namespace satastro {

// Terrestrial time of a civil moment (15 November 2003, 18:35 Moscow decree
// winter time).
void FORJOB033() {
  const int ND = 15, NM = 11, NY = 2003, KH = 18, KM = 35;
  const long double SEC = 0.0L;
  const long double TMJD = FROMDATETOMJD(ND, NM, NY, KH, KM, SEC);
  long double TDT, DT;
  TRANSUTCTOTDT(TMJD, TDT, DT);
  EMPTYLINE();
  LINE().T("  3.3 Terrestrial time TT");
  LINE().T("  InPut");
  WRITECIVILDATE(ND, NM, NY, KH, KM, SEC);
  LINE().T("  OutPut");
  WRITETTMOMENT(TMJD, TDT, DT);
}

}  // namespace satastro
