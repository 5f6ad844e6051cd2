#include "unjob025.h"

#include <satastro/unforcoo.h>
#include <satastro/unformus.h>
#include "unjoblst.h"

namespace satastro {

// The ecliptic position of the Sun at MJD 59152.0 (TDB) as a rectangular
// vector in km.
void FORJOB025() {
  EMPTYLINE();
  LINE().T("  2.5 From spheric to rectangular position");
  const long double T = 59152.0L;
  long double L, B, R;
  SUNNEWCOMB(T, L, B, R);
  R = R * ASTRUNIT;  // au to km
  TVECT3 V;
  DESCFROMSPHERCOOR(L, B, R, V);
  LINE().T("  InPut");
  LINE().T("  spheric position");
  LINE().T("   ").R(L, 20, 12).T("  longitude in radian");
  LINE().T("   ").R(B, 20, 12).T("   latitude in radian");
  LINE().T("   ").R(R, 20, 3).T("      range in km");
  LINE().T("  OutPut");
  LINE().T("  rectangular position  our result");
  LINE().T("   ").R(V[1], 20, 3).T("  x position in km");
  LINE().T("   ").R(V[2], 20, 3).T("  y position in km");
  LINE().T("   ").R(V[3], 20, 3).T("  z position in km");
}

}  // namespace satastro
