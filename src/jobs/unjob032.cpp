#include "unjob032.h"

#include <satastro/unfordat.h>
#include "unjoblst.h"
#include "unjobwrt.h"

namespace satastro {

// From the MJD of section 3.1 back to the civil date in Moscow decree
// winter time.
void FORJOB032() {
  const long double TMJD = 64752.114583333L;
  int ND, NM, NY, KH, KM;
  long double SEC;
  TRANSMJDTODATE(TMJD, ND, NM, NY, KH, KM, SEC);
  EMPTYLINE();
  LINE().T("  3.2 From MJD to civil date");
  LINE().T("  InPut");
  WRITEUTCMOMENT(TMJD);
  LINE().T("  OutPut");
  WRITECIVILDATE(ND, NM, NY, KH, KM, SEC);
}

}  // namespace satastro
