#include "unjob062.h"

#include <satastro/unforrom.h>
#include "unjoblst.h"
#include "unjobwrt.h"

namespace satastro {

// From the fixed equator of J2000.0 to the true equator of date, at the
// moment of section 6.1, with the precession and nutation matrices it is
// the product of.
void FORJOB062() {
  EMPTYLINE();
  LINE().T("  6.2  From fixed to true equator");
  const TMOMENTS M = CIVILMOMENT(23, 9, 2003, 10, 13, 0.0L);
  WRITEEQUATORINPUT(M, true);
  LINE().T("  OutPut");
  WRITEFRAMEMATR("  matrix to transform from fixed to true equator", FROMFIXTOTRUEEQUM, M.TDB);
}

}  // namespace satastro
