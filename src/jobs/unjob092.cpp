/*
 * Turns two sets of orbital elements into position and velocity, and prints each state with the
 * lunar acceleration computed from it.
 */
#include "unjob092.h"

#include "unforces.h"
#include "unjob080.h"
#include "unjob090.h"
#include "unjoblst.h"

// The Moon's perturbing acceleration on two example satellites.
void FORJOB092() {
  TVECT3 VECR, VECV, FORP;
  EMPTYLINE();
  LINE().T("  9.2 Moon's acceleration in celestial system");

  long double UTC = 59865.0L;
  STATEFROMELEMENTS(86000.0L, 0.03L, 1.2L, 172.1L, 215.0L, 150.0L, VECR, VECV);
  TOSELECTFORCE('M', UTC, VECR, VECV, FORP);
  LINE().T("  InPut");
  WRITESTATE(UTC, VECR, VECV);
  LINE().T("  OutPut");
  LINE().T("   acceleration due to the Moon in celestial system");
  WRITEACCELMM(FORP);

  // The second example overwrites the same moment, state and force variables, so the first must be
  // fully printed by this point.
  UTC = 55433.85L;
  STATEFROMELEMENTS(41000.0L, 0.65L, 64.3L, 172.1L, 315.0L, 81.0L, VECR, VECV);
  TOSELECTFORCE('M', UTC, VECR, VECV, FORP);
  LINE().T("  InPut");
  WRITESTATE(UTC, VECR, VECV);
  LINE().T("  OutPut");
  LINE().T("   acceleration due to Moon in celestial system");
  WRITEACCELMM(FORP);
}
