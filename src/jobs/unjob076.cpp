#include "unjob076.h"

#include <satastro/unformun.h>
#include <satastro/unformus.h>
#include "unjob070.h"
#include "unjoblst.h"

namespace satastro {

// Geocentric position of the Sun in the fixed system of J2000.0.
void FORJOB076() {
  EMPTYLINE();
  LINE().T("  7.6  Sun: geocentric position in celestial system");
  long double UTC, TDT, TDB;
  CHAPTER7MOMENT(UTC, TDT, TDB);
  long double AL, AB, AR;
  SUNNEWCOMB(TDB, AL, AB, AR);
  TVECT3 POSSUN;
  BRMFIXPOS(TDB, AL, AB, AR * 149597870.691L, POSSUN);
  LINE().T("  InPut");
  WRITEMOMENTS(UTC, TDT, TDB);
  WRITEECLIPTIC("Sun", AL, AB, AR, 149597870.691L);
  LINE().T("  OutPut");
  LINE().T("  geocentric position in celestial system for the Sun");
  WRITERECT(POSSUN);
}

}  // namespace satastro
