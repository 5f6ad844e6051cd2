#include "unjob022.h"

#include <satastro/unforfun.h>
#include <satastro/unformun.h>
#include "unjoblst.h"
#include "unjobwrt.h"

namespace satastro {

// A rotation R1(23 deg) R2(168 deg) R3(79 deg) applied to the geocentric
// position of the Moon at MJD 59152.0 (TDB).
void FORJOB022() {
  EMPTYLINE();
  LINE().T("  2.2 To multiply matrix by vector");
  TMATR33 A, B, C, P;
  FORROTMATR(1, 23.0L * PI / 180.0L, A);
  FORROTMATR(2, 168.0L * PI / 180.0L, B);
  TOMULTMATR(A, B, C);
  FORROTMATR(3, 79.0L * PI / 180.0L, A);
  TOMULTMATR(C, A, P);
  TVECT3 R, V;
  MOONEQUPOS(59152.0L, R);
  MULTMATRVEC(P, R, V);
  LINE().T("  InPut");
  WRITEMATR("  matrix", P, 20, 15, true);
  LINE().T("  vector");
  WRITEVECT(R);
  LINE().T("  OutPut");
  LINE().T("  vector");
  WRITEVECT(V);
}

}  // namespace satastro
