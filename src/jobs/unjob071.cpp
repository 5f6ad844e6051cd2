#include "unjob071.h"

#include <satastro/unformun.h>
#include "unjob070.h"
#include "unjoblst.h"

namespace satastro {

// Ecliptic position of the Moon by the full series.
void FORJOB071() {
  EMPTYLINE();
  LINE().T("  7.1  Moon: geocentric ecliptic position");
  long double UTC, TDT, TDB;
  CHAPTER7MOMENT(UTC, TDT, TDB);
  long double AL, AB, AR;
  MOONECLPOS(TDB, AL, AB, AR);
  LINE().T("  InPut");
  WRITEMOMENTS(UTC, TDT, TDB);
  LINE().T("  OutPut");
  WRITEECLIPTIC("Moon", AL, AB, AR, 1.0L);
}

}  // namespace satastro
