#include "unjob074.h"

#include <satastro/unformus.h>
#include "unjob070.h"
#include "unjoblst.h"

namespace satastro {

// Ecliptic position of the Sun by Newcomb's series.
void FORJOB074() {
  EMPTYLINE();
  LINE().T("  7.4  Sun: geocentric ecliptic position");
  long double UTC, TDT, TDB;
  CHAPTER7MOMENT(UTC, TDT, TDB);
  long double AL, AB, AR;
  SUNNEWCOMB(TDB, AL, AB, AR);
  LINE().T("  InPut");
  WRITEMOMENTS(UTC, TDT, TDB);
  LINE().T("  OutPut");
  WRITEECLIPTIC("Sun", AL, AB, AR, 149597870.691L);
}

}  // namespace satastro
