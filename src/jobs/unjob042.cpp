#include "unjob042.h"

#include <satastro/unforpnm.h>
#include "unjoblst.h"
#include "unjobwrt.h"

namespace satastro {

// The precession matrix from J2000.0 to the TDB moment of the civil date of
// section 4.1.
void FORJOB042() {
  EMPTYLINE();
  LINE().T("  4.2  Matrix of precession");
  const TMOMENTS M = WRITECIVILMOMENT(23, 9, 2003, 10, 13, 0.0L, true);
  TMATR33 P;
  CLCPRECMATR(MJD2000, M.TDB, P);
  WRITEMATR("  matrix of precession", P, 20, 15, true);
}

}  // namespace satastro
