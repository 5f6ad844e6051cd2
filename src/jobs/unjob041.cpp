#include "unjob041.h"

#include <satastro/unforpnm.h>
#include "unjobinp.h"
#include "unjoblst.h"
#include "unjobwrt.h"

namespace satastro {

// The precession angles from J2000.0 to the TDB moment of a civil date
// (23 September 2003, 10:13 Moscow decree winter time).
void FORJOB041() {
  const int ND = 23, NM = 9, NY = 2003, KH = 10, KM = 13;
  const long double SEC = 0.0L;
  const TMOMENTS M = CIVILMOMENT(ND, NM, NY, KH, KM, SEC);
  long double DZITA, TETA, ZET;
  CLCPRECANGLES(51544.5L, M.TDB, DZITA, TETA, ZET);
  EMPTYLINE();
  LINE().T("  4.1  Angles of precession");
  LINE().T("  InPut");
  WRITECIVILDATE(ND, NM, NY, KH, KM, SEC);
  LINE().T("  OutPut");
  WRITETDBMOMENT(M);
  LINE().T("  precession angles in second of arc");
  LINE().T("  ").R(DZITA, 19, 5).T("  dzita");
  LINE().T("  ").R(TETA, 19, 5).T("   teta");
  LINE().T("  ").R(ZET, 19, 5).T("    zet");
}

}  // namespace satastro
