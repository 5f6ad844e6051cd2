#include "unjob112.h"

#include <satastro/unforvec.h>
#include "unjob110.h"
#include "unjoblst.h"

namespace satastro {

// From the equator condition vector of each example orbit back to its
// position and velocity.
void FORJOB112() {
  EMPTYLINE();
  LINE().T("  11.2 To transform equator condition vector");
  for (int K = 1; K <= NUMEXAMPLES110; ++K) {
    TVECT3 VECR, VECV, RECR, RECV;
    long double DIST, VELT, THET, INCL, NODE, ARGU;
    TOGETEXAMPLESTATE110(K, VECR, VECV);
    CARTTOCOND(VECR, VECV, DIST, VELT, THET, INCL, NODE, ARGU);
    CONDTOCART(DIST, VELT, THET, INCL, NODE, ARGU, RECR, RECV);
    LINE().T("  InPut");
    WRITECONDVECTOR110(false, DIST, VELT, THET, INCL, NODE, ARGU);
    LINE().T("  OutPut");
    WRITECARTSTATE110(RECR, RECV);
  }
}

}  // namespace satastro
