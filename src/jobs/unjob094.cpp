#include "unjob094.h"

#include <satastro/unforces.h>
#include <satastro/unforsop.h>
#include "unjoblst.h"
#include "unjobwrt.h"

namespace satastro {

namespace {

// One example: the radiation coefficient from the satellite's data, the
// state from elements, and the radiation-pressure acceleration alone.
void WRITEEXAMPLE(long double VALUEKR, long double VALUEAS, long double VALUEMS, long double UTC,
                  const TEXAMPLEORBIT& X, const char* HEADING) {
  TVECT3 VECR, VECV, FORP;
  SATREFLCOEF = TOGETREFLVALUE(VALUEKR, VALUEAS, VALUEMS);
  STATEFROMELEMENTS(X, VECR, VECV);
  TOSELECTFORCE('R', UTC, VECR, VECV, FORP);
  LINE().T("  InPut");
  LINE().T("   ").R(VALUEKR, 19, 3).T("  reflection coefficient of the satellite");
  LINE().T("   ").R(VALUEAS, 19, 3).T("  midel area of the satellite in m^2");
  LINE().T("   ").R(VALUEMS, 19, 3).T("  mass of the satellite in kg");
  LINE().T("   ").R(SATREFLCOEF * 1000000.0L, 19, 12).T("  efficient coefficient of reflection in mm/s^2");
  WRITESTATE(UTC, VECR, VECV);
  LINE().T("  OutPut");
  LINE().T(HEADING);
  WRITEACCELMM(FORP);
}

}  // namespace

// The solar radiation pressure on two example satellites.
void FORJOB094() {
  EMPTYLINE();
  LINE().T("  9.4 Solar light pressure acceleration");
  WRITEEXAMPLE(1.1L, 2.0L, 400.0L, 59865.0L, {86000.0L, 0.03L, 1.2L, 172.1L, 215.0L, 150.0L},
               "   acceleration due to the Solar radiation pressure");
  WRITEEXAMPLE(1.3L, 1.5L, 900.0L, 55433.85L, {41000.0L, 0.65L, 64.3L, 172.1L, 315.0L, 81.0L},
               "   acceleration due to Solar radiation pressure");
}

}  // namespace satastro
