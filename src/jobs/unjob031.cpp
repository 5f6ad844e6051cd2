#include "unjob031.h"

#include <satastro/unfordat.h>
#include "unjoblst.h"
#include "unjobwrt.h"

namespace satastro {

// From a civil date (29 February 2036, 5:45 Moscow decree winter time) to
// the MJD in UTC.
void FORJOB031() {
  const int ND = 29, NM = 2, NY = 2036, KH = 5, KM = 45;
  const long double SEC = 0.0L;
  const long double TMJD = FROMDATETOMJD(ND, NM, NY, KH, KM, SEC);
  EMPTYLINE();
  LINE().T("  3.1 From civil date to MJD");
  LINE().T("  InPut");
  WRITECIVILDATE(ND, NM, NY, KH, KM, SEC);
  LINE().T("  OutPut");
  WRITEUTCMOMENT(TMJD);
}

}  // namespace satastro
