#include "unjob115.h"

#include <satastro/unforvec.h>
#include "unjob110.h"
#include "unjoblst.h"

namespace satastro {

// The meridian condition vector of each example orbit.
void FORJOB115() {
  EMPTYLINE();
  LINE().T("  11.5 To calculate meridian condition vector");
  for (int K = 1; K <= NUMEXAMPLES110; ++K) {
    TVECT3 VECR, VECV;
    long double DIST, VELT, THET, INCL, NODE, ARGU;
    TOGETEXAMPLESTATE110(K, VECR, VECV);
    CARTTOCONZ(VECR, VECV, DIST, VELT, THET, INCL, NODE, ARGU);
    LINE().T("  InPut");
    WRITECARTSTATE110(VECR, VECV);
    LINE().T("  OutPut");
    WRITECONDVECTOR110(true, DIST, VELT, THET, INCL, NODE, ARGU);
  }
}

}  // namespace satastro
