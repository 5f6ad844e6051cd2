#include "unjob110.h"

#include <satastro/unforkep.h>
#include "unjob112.h"
#include "unjob113.h"
#include "unjob114.h"
#include "unjob115.h"
#include "unjoblst.h"

namespace satastro {

void FORJOB110() {
  FORJOB112();
  FORJOB113();
  FORJOB114();
  FORJOB115();
}

void TOGETEXAMPLESTATE110(int NEXAMPLE, TVECT3& VECR, TVECT3& VECV) {
  // Period (s), eccentricity, inclination, node, argument of perigee and
  // mean anomaly (degrees) of the two example orbits: a nearly equatorial
  // near-geostationary one and an eccentric inclined one.
  struct ELEMENTS {
    long double T, E, I, OM, W, M;
  };
  static constexpr ELEMENTS EXAMPLES[NUMEXAMPLES110] = {
      {86000.0L, 0.03L, 1.2L, 172.1L, 215.0L, 150.0L},
      {41000.0L, 0.65L, 64.3L, 172.1L, 315.0L, 81.0L},
  };
  const ELEMENTS& X = EXAMPLES[NEXAMPLE == 2 ? 1 : 0];
  const TVECT3 POSE{{FROMPERIODTOA(X.T), X.E, X.I}};
  const TVECT3 ANGE{{X.OM, X.W, X.M}};
  FROMKEPLERTOCART(POSE, ANGE, VECR, VECV);
}

void WRITECARTSTATE110(const TVECT3& VECR, const TVECT3& VECV) {
  LINE().T("   ").R(VECR[1], 19, 3).T("  x  coordinate in km");
  LINE().T("   ").R(VECR[2], 19, 3).T("  y  coordinate in km");
  LINE().T("   ").R(VECR[3], 19, 3).T("  z  coordinate in km");
  LINE().T("   ").R(VECV[1], 19, 6).T("  vx velocity in km/s");
  LINE().T("   ").R(VECV[2], 19, 6).T("  vy velocity in km/s");
  LINE().T("   ").R(VECV[3], 19, 6).T("  vz velocity in km/s");
}

void WRITECONDVECTOR110(bool MERIDIAN, long double DIST, long double VELT, long double THET, long double INCL,
                        long double NODE, long double ARGU) {
  LINE().T(MERIDIAN ? "   condition vector (meridian place)" : "   condition vector");
  LINE().T("   ").R(DIST, 19, 3).C(' ', 19).T("  range in km");
  LINE().T("   ").R(VELT, 19, 6).C(' ', 19).T("  velocity in km/s");
  LINE().T("   ").R(THET, 19, 10).R(THET * RADGRA, 19, 6)
      .T(MERIDIAN ? "  angle theta  radian degree" : "  angle theta radian degree");
  LINE().T("   ").R(INCL, 19, 10).R(INCL * RADGRA, 19, 6)
      .T(MERIDIAN ? "  inclination* radian degree" : "  inclination radian degree");
  LINE().T("   ").R(NODE, 19, 10).R(NODE * RADGRA, 19, 6)
      .T(MERIDIAN ? "  ascend.node* radian degree" : "  ascend.node radian degree");
  LINE().T("   ").R(ARGU, 19, 10).R(ARGU * RADGRA, 19, 6)
      .T(MERIDIAN ? "  arglatitude* radian degree" : "  arglatitude radian degree");
}

}  // namespace satastro
