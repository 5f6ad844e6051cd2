#include "unjob090.h"

#include <satastro/unforces.h>
#include <satastro/unforkep.h>
#include "unjob080.h"
#include "unjob092.h"
#include "unjob093.h"
#include "unjob094.h"
#include "unjob095.h"
#include "unjoblst.h"

namespace satastro {

void FORJOB090() {
  FORJOB092();
  FORJOB093();
  FORJOB094();
  FORJOB095();
}

void WRITESTATE(long double UTC, const TVECT3& R, const TVECT3& V) {
  LINE().T("   ").R(UTC, 19, 8).T("  moment in UTC scale");
  LINE().T("   ").R(R[1], 19, 6).T("  x  coordinate in km");
  LINE().T("   ").R(R[2], 19, 6).T("  y  coordinate in km");
  LINE().T("   ").R(R[3], 19, 6).T("  z  coordinate in km");
  LINE().T("   ").R(V[1], 19, 9).T("  vx velocity in km/s");
  LINE().T("   ").R(V[2], 19, 9).T("  vy velocity in km/s");
  LINE().T("   ").R(V[3], 19, 9).T("  vz velocity in km/s");
}

void STATEFROMELEMENTS(long double PERIOD, long double E, long double I, long double NODE, long double PERIG,
                       long double MANOM, TVECT3& VECR, TVECT3& VECV) {
  TVECT3 POSE, ANGE;
  POSE[1] = FROMPERIODTOA(PERIOD);
  POSE[2] = E;
  POSE[3] = I;
  ANGE[1] = NODE;
  ANGE[2] = PERIG;
  ANGE[3] = MANOM;
  FROMKEPLERTOCART(POSE, ANGE, VECR, VECV);
}

void WRITEFORCEEXAMPLE(char CHF, long double UTC, long double PERIOD, long double E, long double I,
                       long double NODE, long double PERIG, long double MANOM, const char* HEADING) {
  TVECT3 VECR, VECV, FORP;
  STATEFROMELEMENTS(PERIOD, E, I, NODE, PERIG, MANOM, VECR, VECV);
  TOSELECTFORCE(CHF, UTC, VECR, VECV, FORP);
  LINE().T("  InPut");
  WRITESTATE(UTC, VECR, VECV);
  LINE().T("  OutPut");
  LINE().T(HEADING);
  WRITEACCELMM(FORP);
}

}  // namespace satastro
