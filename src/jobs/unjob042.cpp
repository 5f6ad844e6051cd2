#include "unjob042.h"

#include <satastro/unfordat.h>
#include <satastro/unforpnm.h>
#include <satastro/unfortim.h>
#include "unjob030.h"
#include "unjob040.h"
#include "unjoblst.h"

namespace satastro {

// The precession matrix from J2000.0 to the TDB moment of the civil date of
// section 4.1.
void FORJOB042() {
  const int ND = 23, NM = 9, NY = 2003, KH = 10, KM = 13;
  const long double SEC = 0.0L;
  const long double TMJD = FROMDATETOMJD(ND, NM, NY, KH, KM, SEC);
  long double TDT, DT, TDB;
  TRANSUTCTOTDT(TMJD, TDT, DT);
  TRANSTDTTOTDB(TDT, TDB);
  TMATR33 P;
  CLCPRECMATR(51544.5L, TDB, P);
  EMPTYLINE();
  LINE().T("  4.2  Matrix of precession");
  LINE().T("  InPut");
  WRITECIVILDATE(ND, NM, NY, KH, KM, SEC);
  LINE().T("  OutPut");
  WRITETDBMOMENT(TMJD, TDT, DT, TDB);
  LINE().T("  matrix of precession");
  WRITEMATR(P, 20, 15, true);
}

}  // namespace satastro
