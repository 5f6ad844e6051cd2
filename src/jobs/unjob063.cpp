#include "unjob063.h"

#include <satastro/unforrom.h>
#include "unjobinp.h"
#include "unjoblst.h"
#include "unjobprg.h"

namespace satastro {

// From the true equator of date back to the fixed equator of J2000.0, at
// the moment of section 6.1, after the matrices of section 6.2.
void FORJOB063() {
  EMPTYLINE();
  LINE().T("  6.3  From true to fixed equator");
  const TMOMENTS M = CIVILMOMENT(23, 9, 2003, 10, 13, 0.0L);
  TMATR33 PP, A;
  FROMFIXTOTRUEEQUM(M.TDB, PP);
  FROMTRUETOFIXEQUM(M.TDB, A);
  WRITEEQUATORINPUT(M, true);
  LINE().T("  matrix to transform from fixed to true equator");
  WRITEMATR(PP, 20, 15, false);
  LINE().T("  OutPut");
  LINE().T("  matrix to transform from true to fixed equator");
  WRITEMATR(A, 20, 15, false);
}

}  // namespace satastro
