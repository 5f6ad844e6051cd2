/*
 * Turns two angles and a distance into x, y and z, taking each angle's sine and cosine together.
 */
#include <satastro/unforcoo.h>

#include <satastro/unmathfn.h>

namespace satastro {

void DESCFROMSPHERCOOR(long double AZT, long double ALT, long double RO, TVECT3& POSDESCART) {
  long double SB, CB, SA, CA;
  xm::sincos(ALT, SB, CB);
  xm::sincos(AZT, SA, CA);
  POSDESCART[1] = RO * CA * CB;
  POSDESCART[2] = RO * SA * CB;
  POSDESCART[3] = RO * SB;
}

}  // namespace satastro
