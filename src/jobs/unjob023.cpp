#include "unjob023.h"

#include <satastro/unforfun.h>
#include <satastro/unfornut.h>
#include <satastro/unforpnm.h>
#include "unjoblst.h"

namespace satastro {

// The product of the precession matrix from J2000.0 to MJD 59152.0 and the
// nutation matrix of that moment, in this order.
void FORJOB023() {
  EMPTYLINE();
  LINE().T("  2.3 To multiply matrix by matrix");
  const long double T = 59152.0L;
  TMATR33 A, B, C;
  CLCPRECMATR(MJD2000, T, A);
  const long double E = TOGETEPSMEAN(T);
  long double X, Y;
  CLCNUT(T, X, Y);
  CLCNUTMATR(T, X, Y, E, B);
  TOMULTMATR(A, B, C);
  LINE().T("  InPut");
  WRITEMATR("  matrix A", A, 20, 15, true);
  WRITEMATR("  matrix B", B, 20, 15, true);
  LINE().T("  OutPut");
  WRITEMATR("  matrix C  our result C=A*B", C, 20, 15, true);
}

}  // namespace satastro
