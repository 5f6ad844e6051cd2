#include "unjob042.h"

#include <satastro/unforpnm.h>
#include "unjobinp.h"
#include "unjoblst.h"
#include "unjobwrt.h"

namespace satastro {

// The precession matrix from J2000.0 to the TDB moment of the civil date of
// section 4.1.
void FORJOB042() {
  const int ND = 23, NM = 9, NY = 2003, KH = 10, KM = 13;
  const long double SEC = 0.0L;
  const TMOMENTS M = CIVILMOMENT(ND, NM, NY, KH, KM, SEC);
  TMATR33 P;
  CLCPRECMATR(51544.5L, M.TDB, P);
  EMPTYLINE();
  LINE().T("  4.2  Matrix of precession");
  LINE().T("  InPut");
  WRITECIVILDATE(ND, NM, NY, KH, KM, SEC);
  LINE().T("  OutPut");
  WRITETDBMOMENT(M);
  LINE().T("  matrix of precession");
  WRITEMATR(P, 20, 15, true);
}

}  // namespace satastro
