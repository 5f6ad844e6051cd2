#include "unjob113.h"

#include <satastro/unforvec.h>
#include "unjob110.h"
#include "unjoblst.h"

namespace satastro {

// From the meridian condition vector of each example orbit back to its
// position and velocity.
void FORJOB113() {
  EMPTYLINE();
  LINE().T("  11.3 To transform meridian condition vector");
  for (int K = 1; K <= NUMEXAMPLES110; ++K) {
    TVECT3 VECR, VECV, RECR, RECV;
    long double DIST, VELT, THET, INCL, NODE, ARGU;
    TOGETEXAMPLESTATE110(K, VECR, VECV);
    CARTTOCONZ(VECR, VECV, DIST, VELT, THET, INCL, NODE, ARGU);
    CONZTOCART(DIST, VELT, THET, INCL, NODE, ARGU, RECR, RECV);
    LINE().T("  InPut");
    WRITECONDVECTOR110(true, DIST, VELT, THET, INCL, NODE, ARGU);
    LINE().T("  OutPut");
    WRITECARTSTATE110(RECR, RECV);
  }
}

}  // namespace satastro
