#include "unjob085.h"

#include <satastro/unforces.h>
#include <satastro/unforfun.h>
#include <satastro/unforrom.h>
#include <satastro/unharmcs.h>
#include "unjoblst.h"
#include "unjobwrt.h"

namespace satastro {

namespace {

// One example: the state from elements at the moment UTC, the central and
// the harmonic acceleration in the terrestrial and in the fixed system.
void WRITEEXAMPLE(long double UTC, const TEXAMPLEORBIT& X) {
  long double TEPH;
  TMATR33 CELTERM;
  TVECT3 VECR, VECV, FORP, FORH, FOSP, FOSH;
  FROMFIXTOTERRAM(UTC, 0.0L, TEPH, CELTERM);
  STATEFROMELEMENTS(X, VECR, VECV);
  TOSELECTFORCE('P', UTC, VECR, VECV, FORP);
  TOSELECTFORCE('H', UTC, VECR, VECV, FORH);
  MULTMATRVEC(CELTERM, FORP, FOSP);
  MULTMATRVEC(CELTERM, FORH, FOSH);

  LINE().T("  InPut");
  LINE().T("   ").R(UTC, 19, 8).T("  moment in UTC scale");
  LINE().T("   ").R(TEPH, 19, 8).T("  moment in TDB scale");
  WRITECARTSTATE(VECR, VECV, 6, 9);
  LINE().T("  OutPut");
  LINE().T("   acceleration due to main force in terrestrial system");
  WRITEACCELMM(FOSP);
  LINE().T("   acceleration due to main force in celestial system");
  WRITEACCELMM(FORP);
  LINE().T("   acceleration due to harmonics  in terrestrial system");
  WRITEACCELMM(FOSH);
  LINE().T("   acceleration due to harmonics  in celestial system");
  WRITEACCELMM(FORH);
}

}  // namespace

// Central and harmonic accelerations of two example satellites, in the
// terrestrial and in the fixed ("celestial") system.
void FORJOB085() {
  EMPTYLINE();
  LINE().T("  8.5 Geopotential acceleration in celestial system");
  HARMCSVALUE();
  WRITEEXAMPLE(59865.0L, {86000.0L, 0.03L, 1.2L, 172.1L, 215.0L, 150.0L});
  WRITEEXAMPLE(55433.85L, {41000.0L, 0.65L, 64.3L, 172.1L, 315.0L, 81.0L});
}

}  // namespace satastro
