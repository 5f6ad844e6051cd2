#include "unjob033.h"

#include "unjobinp.h"
#include "unjoblst.h"
#include "unjobwrt.h"

namespace satastro {

// Terrestrial time of a civil moment (15 November 2003, 18:35 Moscow decree
// winter time).
void FORJOB033() {
  const int ND = 15, NM = 11, NY = 2003, KH = 18, KM = 35;
  const long double SEC = 0.0L;
  const TMOMENTS M = CIVILMOMENT(ND, NM, NY, KH, KM, SEC);
  EMPTYLINE();
  LINE().T("  3.3 Terrestrial time TT");
  LINE().T("  InPut");
  WRITECIVILDATE(ND, NM, NY, KH, KM, SEC);
  LINE().T("  OutPut");
  WRITETTMOMENT(M);
}

}  // namespace satastro
