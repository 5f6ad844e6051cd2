#include "unjob085.h"

#include <satastro/unforces.h>
#include <satastro/unforfun.h>
#include <satastro/unforrom.h>
#include <satastro/unharmcs.h>
#include "unjob080.h"
#include "unjob090.h"
#include "unjoblst.h"

namespace satastro {

namespace {

// One example: the state from elements at the moment UTC, the central and
// the harmonic acceleration in the terrestrial and in the fixed system.
void WRITEEXAMPLE(long double UTC, long double PERIOD, long double E, long double I, long double NODE,
                  long double PERIG, long double MANOM) {
  long double TEPH;
  TMATR33 CELTERM;
  TVECT3 VECR, VECV, FORP, FORH, FOSP, FOSH;
  FROMFIXTOTERRAM(UTC, 0.0L, TEPH, CELTERM);
  STATEFROMELEMENTS(PERIOD, E, I, NODE, PERIG, MANOM, VECR, VECV);
  TOSELECTFORCE('P', UTC, VECR, VECV, FORP);
  TOSELECTFORCE('H', UTC, VECR, VECV, FORH);
  MULTMATRVEC(CELTERM, FORP, FOSP);
  MULTMATRVEC(CELTERM, FORH, FOSH);

  LINE().T("  InPut");
  LINE().T("   ").R(UTC, 19, 8).T("  moment in UTC scale");
  LINE().T("   ").R(TEPH, 19, 8).T("  moment in TDB scale");
  LINE().T("   ").R(VECR[1], 19, 6).T("  x  coordinate in km");
  LINE().T("   ").R(VECR[2], 19, 6).T("  y  coordinate in km");
  LINE().T("   ").R(VECR[3], 19, 6).T("  z  coordinate in km");
  LINE().T("   ").R(VECV[1], 19, 9).T("  vx velocity in km/s");
  LINE().T("   ").R(VECV[2], 19, 9).T("  vy velocity in km/s");
  LINE().T("   ").R(VECV[3], 19, 9).T("  vz velocity in km/s");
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
  WRITEEXAMPLE(59865.0L, 86000.0L, 0.03L, 1.2L, 172.1L, 215.0L, 150.0L);
  WRITEEXAMPLE(55433.85L, 41000.0L, 0.65L, 64.3L, 172.1L, 315.0L, 81.0L);
}

}  // namespace satastro
