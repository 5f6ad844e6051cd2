#include "unjob093.h"

#include "unforces.h"
#include "unjob080.h"
#include "unjob090.h"
#include "unjoblst.h"

// The Sun's perturbing acceleration on two example satellites.
void FORJOB093() {
  TVECT3 VECR, VECV, FORP;
  EMPTYLINE();
  LINE().T("  9.3 Sun's acceleration in celestial system");

  long double UTC = 59865.0L;
  STATEFROMELEMENTS(86000.0L, 0.03L, 1.2L, 172.1L, 215.0L, 150.0L, VECR, VECV);
  TOSELECTFORCE('S', UTC, VECR, VECV, FORP);
  LINE().T("  InPut");
  WRITESTATE(UTC, VECR, VECV);
  LINE().T("  OutPut");
  LINE().T("   acceleration due to the Sun in celestial system");
  WRITEACCELMM(FORP);

  UTC = 55433.85L;
  STATEFROMELEMENTS(41000.0L, 0.65L, 64.3L, 172.1L, 315.0L, 81.0L, VECR, VECV);
  TOSELECTFORCE('S', UTC, VECR, VECV, FORP);
  LINE().T("  InPut");
  WRITESTATE(UTC, VECR, VECV);
  LINE().T("  OutPut");
  LINE().T("   acceleration due to Sun in celestial system");
  WRITEACCELMM(FORP);
}
