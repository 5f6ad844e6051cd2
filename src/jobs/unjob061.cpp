#include "unjob061.h"

#include <satastro/unfordat.h>
#include <satastro/unforpnm.h>
#include <satastro/unforrom.h>
#include <satastro/unfortim.h>
#include "unjob040.h"
#include "unjoblst.h"

namespace satastro {

// From the mean equator of date to the fixed equator of J2000.0, at the TDB
// moment of 23 September 2003, 10:13 Moscow decree winter time.
void FORJOB061() {
  EMPTYLINE();
  LINE().T("  6.1  From mean to fixed equator");
  const int ND = 23, NM = 9, NY = 2003, KH = 10, KM = 13;
  const long double SEC = 0.0L;
  const long double TMJD = FROMDATETOMJD(ND, NM, NY, KH, KM, SEC);
  long double TDT, DT, TDB;
  TRANSUTCTOTDT(TMJD, TDT, DT);
  TRANSTDTTOTDB(TDT, TDB);
  TMATR33 P, PP;
  CLCPRECMATR(51544.5L, TDB, P);
  FROMMEANTOFIXEQUM(TDB, PP);
  LINE().T("  InPut");
  WRITETDBMOMENT(TMJD, TDT, DT, TDB);
  LINE().T("  matrix of precession");
  WRITEMATR(P, 20, 15, true);
  LINE().T("  OutPut");
  LINE().T("  matrix to transform from mean to fixed equator");
  WRITEMATR(PP, 20, 15, false);
}

}  // namespace satastro
