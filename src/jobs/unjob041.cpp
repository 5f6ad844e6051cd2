#include "unjob041.h"

#include <satastro/unforpnm.h>
#include "unjoblst.h"
#include "unjobwrt.h"

namespace satastro {

// The precession angles from J2000.0 to the TDB moment of a civil date
// (23 September 2003, 10:13 Moscow decree winter time).
void FORJOB041() {
  EMPTYLINE();
  LINE().T("  4.1  Angles of precession");
  const TMOMENTS M = WRITECIVILMOMENT(23, 9, 2003, 10, 13, 0.0L, true);
  long double DZITA, TETA, ZET;
  CLCPRECANGLES(MJD2000, M.TDB, DZITA, TETA, ZET);
  LINE().T("  precession angles in second of arc");
  LINE().T("  ").R(DZITA, 19, 5).T("  dzita");
  LINE().T("  ").R(TETA, 19, 5).T("   teta");
  LINE().T("  ").R(ZET, 19, 5).T("    zet");
}

}  // namespace satastro
