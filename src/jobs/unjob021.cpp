/*
 * Prints the rotation matrices of one fixed angle, with a single matrix refilled and written out
 * for each axis in turn.
 */
#include "unjob021.h"

#include <satastro/unforfun.h>
#include "unjoblst.h"

namespace satastro {

// The three elementary rotation matrices for one angle.
void FORJOB021() {
  const long double A = PI / 5.0L;  // 36 degrees
  TMATR33 P;
  EMPTYLINE();
  LINE().T("  2.1 To calculate matrixes of rotation");
  LINE().T("  InPut");
  LINE().T("  angle ").R(A, 25, 15).T("  radian");
  LINE().T("  OutPut");
  static const char* const AXISNAME[3] = {"  matrix  around X axis", "  matrix  around Y axis",
                                          "  matrix  around Z axis"};
  // FORROTMATR takes axes from 1 but the titles are indexed from 0: IAXIS = 3 prints AXISNAME[2],
  // the Z title.
  for (int IAXIS = 1; IAXIS <= 3; ++IAXIS) {
    FORROTMATR(IAXIS, A, P);
    WRITEMATR(AXISNAME[IAXIS - 1], P, 20, 15, true);
  }
}

}  // namespace satastro
