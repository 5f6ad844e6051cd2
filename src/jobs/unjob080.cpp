#include "unjob080.h"

#include "unjob082.h"
#include "unjob085.h"
#include "unjoblst.h"

namespace satastro {

void FORJOB080() {
  FORJOB082();
  FORJOB085();
}

void WRITEACCELMM(const TVECT3& F) {
  LINE().T("   ").R(F[1] * 1000000.0L, 19, 9).T("  x component in milimetre per s^2");
  LINE().T("   ").R(F[2] * 1000000.0L, 19, 9).T("  y component in milimetre per s^2");
  LINE().T("   ").R(F[3] * 1000000.0L, 19, 9).T("  z component in milimetre per s^2");
}

}  // namespace satastro
