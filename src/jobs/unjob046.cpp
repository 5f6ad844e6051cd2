#include "unjob046.h"

#include <satastro/uncontyp.h>
#include <satastro/unfornut.h>
#include <satastro/unforpnm.h>
#include "unjoblst.h"
#include "unjobwrt.h"

namespace satastro {

// The nutation matrix at MJD 55000.5 (TDB), with the nutation and the mean
// obliquity it is built from.
void FORJOB046() {
  const long double T = 55000.5L;
  const long double E = TOGETEPSMEAN(T);
  long double X, Y;
  CLCNUT(T, X, Y);
  TMATR33 P;
  CLCNUTMATR(T, X, Y, E, P);
  EMPTYLINE();
  LINE().T("  4.6  Matrix of nutation");
  LINE().T("  InPut");
  WRITETDBINPUT(T);
  LINE().T("  OutPut");
  WRITENUTATION(X, Y);
  LINE().T("  ").R(E, 19, 15).R(E * RADSEC, 19, 5).T("  mean obliquity");
  WRITEMATR("  matrix of nutation", P, 20, 15, true);
}

}  // namespace satastro
