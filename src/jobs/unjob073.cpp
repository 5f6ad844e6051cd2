#include "unjob073.h"

#include <satastro/unformun.h>
#include "unjob070.h"
#include "unjoblst.h"

namespace satastro {

// Geocentric position of the Moon in the fixed system of J2000.0.
void FORJOB073() {
  EMPTYLINE();
  LINE().T("  7.3  Moon: geocentric position in celestial system");
  long double UTC, TDT, TDB;
  CHAPTER7MOMENT(UTC, TDT, TDB);
  long double AL, AB, AR;
  MOONECLPOS(TDB, AL, AB, AR);
  TVECT3 POSMOON;
  BRMFIXPOS(TDB, AL, AB, AR, POSMOON);
  LINE().T("  InPut");
  WRITEMOMENTS(UTC, TDT, TDB);
  WRITEECLIPTIC("Moon", AL, AB, AR, 1.0L);
  LINE().T("  OutPut");
  LINE().T("  geocentric position in celestial system for the Moon");
  WRITERECT(POSMOON);
}

}  // namespace satastro
