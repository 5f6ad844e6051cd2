#include "unjob075.h"

#include <satastro/unformus.h>
#include "unjob070.h"
#include "unjoblst.h"

namespace satastro {

// Ecliptic position of the Sun by the low-accuracy formula.
void FORJOB075() {
  EMPTYLINE();
  LINE().T("  7.5  Sun: ecliptic position low accuracy");
  long double UTC, TDT, TDB;
  CHAPTER7MOMENT(UTC, TDT, TDB);
  long double AL, AB, AR;
  SIMPLESUN(TDB, AL, AB, AR);
  LINE().T("  InPut");
  WRITEMOMENTS(UTC, TDT, TDB);
  LINE().T("  OutPut");
  WRITEECLIPTIC("Sun", AL, AB, AR, 149597870.691L);
}

}  // namespace satastro
