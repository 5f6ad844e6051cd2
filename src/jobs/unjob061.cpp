#include "unjob061.h"

#include <satastro/unforrom.h>
#include "unjoblst.h"
#include "unjobwrt.h"

namespace satastro {

// From the mean equator of date to the fixed equator of J2000.0, at the TDB
// moment of 23 September 2003, 10:13 Moscow decree winter time.
void FORJOB061() {
  EMPTYLINE();
  LINE().T("  6.1  From mean to fixed equator");
  const TMOMENTS M = CIVILMOMENT(23, 9, 2003, 10, 13, 0.0L);
  WRITEEQUATORINPUT(M, false);
  LINE().T("  OutPut");
  WRITEFRAMEMATR("  matrix to transform from mean to fixed equator", FROMMEANTOFIXEQUM, M.TDB);
}

}  // namespace satastro
