#include "unjob063.h"

#include <satastro/unfordat.h>
#include <satastro/unfornut.h>
#include <satastro/unforpnm.h>
#include <satastro/unforrom.h>
#include <satastro/unfortim.h>
#include "unjob040.h"
#include "unjoblst.h"

namespace satastro {

// From the true equator of date back to the fixed equator of J2000.0, at
// the moment of section 6.1, after the matrices of section 6.2.
void FORJOB063() {
  EMPTYLINE();
  LINE().T("  6.3  From true to fixed equator");
  const int ND = 23, NM = 9, NY = 2003, KH = 10, KM = 13;
  const long double SEC = 0.0L;
  const long double TMJD = FROMDATETOMJD(ND, NM, NY, KH, KM, SEC);
  long double TDT, DT, TDB;
  TRANSUTCTOTDT(TMJD, TDT, DT);
  TRANSTDTTOTDB(TDT, TDB);
  TMATR33 P, U, PP, A;
  CLCPRECMATR(51544.5L, TDB, P);
  const long double EP = TOGETEPSMEAN(TDB);
  long double DP, DE;
  CLCNUT(TDB, DP, DE);
  CLCNUTMATR(TDB, DP, DE, EP, U);
  FROMFIXTOTRUEEQUM(TDB, PP);
  FROMTRUETOFIXEQUM(TDB, A);
  LINE().T("  InPut");
  WRITETDBMOMENT(TMJD, TDT, DT, TDB);
  LINE().T("  matrix of precession");
  WRITEMATR(P, 20, 15, true);
  LINE().T("  matrix of nutation");
  WRITEMATR(U, 20, 15, true);
  LINE().T("  matrix to transform from fixed to true equator");
  WRITEMATR(PP, 20, 15, false);
  LINE().T("  OutPut");
  LINE().T("  matrix to transform from true to fixed equator");
  WRITEMATR(A, 20, 15, false);
}

}  // namespace satastro
