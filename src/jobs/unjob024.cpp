#include "unjob024.h"

#include <satastro/unforfun.h>
#include <satastro/unfornut.h>
#include <satastro/unforpnm.h>
#include "unjoblst.h"

namespace satastro {

// The transpose of a rotation (precession times nutation at MJD 59152.0)
// and its product with the rotation: the identity to rounding.
void FORJOB024() {
  EMPTYLINE();
  LINE().T("  2.4 To transponir matrix");
  const long double T = 59152.0L;
  TMATR33 P, N, A, B, C;
  CLCPRECMATR(MJD2000, T, P);
  const long double E = TOGETEPSMEAN(T);
  long double X, Y;
  CLCNUT(T, X, Y);
  CLCNUTMATR(T, X, Y, E, N);
  TOMULTMATR(P, N, A);
  TRANSPMATR(A, B);
  TOMULTMATR(A, B, C);
  LINE().T("  InPut");
  WRITEMATR("  matrix A", A, 20, 15, true);
  LINE().T("  OutPut");
  WRITEMATR("  matrix B", B, 20, 15, true);
  WRITEMATR("  matrix C  our result C=A*B", C, 20, 15, true);
}

}  // namespace satastro
