#include "unforcoo.h"

#include "unmathfn.h"

void DESCFROMSPHERCOOR(long double AZT, long double ALT, long double RO, TVECT3& POSDESCART) {
  long double SB, CB, SA, CA;
  xm::sincos(ALT, SB, CB);
  xm::sincos(AZT, SA, CA);
  POSDESCART[1] = RO * CA * CB;
  POSDESCART[2] = RO * SA * CB;
  POSDESCART[3] = RO * SB;
}
