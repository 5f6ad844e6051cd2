#include "unjob072.h"

#include <satastro/unformup.h>
#include "unjob070.h"
#include "unjoblst.h"

namespace satastro {

// Ecliptic position of the Moon by the low-accuracy formula.
void FORJOB072() {
  EMPTYLINE();
  LINE().T("  7.2  Moon: ecliptic position low accuracy");
  long double UTC, TDT, TDB;
  CHAPTER7MOMENT(UTC, TDT, TDB);
  long double AL, AB, AR;
  SIMPLEMOON(TDB, AL, AB, AR);
  LINE().T("  InPut");
  WRITEMOMENTS(UTC, TDT, TDB);
  LINE().T("  OutPut");
  WRITEECLIPTIC("Moon", AL, AB, AR, 1.0L);
}

}  // namespace satastro
