#include "unjob063.h"

#include <satastro/unforrom.h>
#include "unjoblst.h"
#include "unjobwrt.h"

namespace satastro {

// From the true equator of date back to the fixed equator of J2000.0, at
// the moment of section 6.1, after the matrices of section 6.2.
void FORJOB063() {
  EMPTYLINE();
  LINE().T("  6.3  From true to fixed equator");
  const TMOMENTS M = CIVILMOMENT(23, 9, 2003, 10, 13, 0.0L);
  WRITEEQUATORINPUT(M, true);
  WRITEFRAMEMATR("  matrix to transform from fixed to true equator", FROMFIXTOTRUEEQUM, M.TDB);
  LINE().T("  OutPut");
  WRITEFRAMEMATR("  matrix to transform from true to fixed equator", FROMTRUETOFIXEQUM, M.TDB);
}

}  // namespace satastro
