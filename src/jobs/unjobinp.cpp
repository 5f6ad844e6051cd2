/*
 * Chains library conversions and keeps no state between calls: a civil date becomes UTC, then TT
 * and TDB; orbit elements become a state, which converts to a condition vector and back.
 */
#include "unjobinp.h"

#include <satastro/unfordat.h>
#include <satastro/unforkep.h>
#include <satastro/unfortim.h>
#include <satastro/unforvec.h>
#include <satastro/unmathfn.h>

namespace satastro {

TMOMENTS MOMENTSOFUTC(long double UTC) {
  TMOMENTS M;
  M.UTC = UTC;
  TRANSUTCTOTDT(M.UTC, M.TT, M.DT);
  // Needs the TT just filled in, so it must come second.
  TRANSTDTTOTDB(M.TT, M.TDB);
  return M;
}

TMOMENTS CIVILMOMENT(int ND, int NM, int NY, int KH, int KM, long double SEC) {
  return MOMENTSOFUTC(FROMDATETOMJD(ND, NM, NY, KH, KM, SEC));
}

void STATEFROMELEMENTS(const TEXAMPLEORBIT& X, TVECT3& VECR, TVECT3& VECV) {
  // The inclination goes with the axis and eccentricity, not with the other angles.
  const TVECT3 POSE{{FROMPERIODTOA(X.PERIOD), X.ECCEN, X.INCLIN}};
  const TVECT3 ANGE{{X.NODE, X.ARGPER, X.MANOM}};
  FROMKEPLERTOCART(POSE, ANGE, VECR, VECV);
}

void TOGETEXAMPLESTATE110(int NEXAMPLE, TVECT3& VECR, TVECT3& VECV) {
  static constexpr TEXAMPLEORBIT EXAMPLES[NUMEXAMPLES110] = {
      {86000.0L, 0.03L, 1.2L, 172.1L, 215.0L, 150.0L},
      {41000.0L, 0.65L, 64.3L, 172.1L, 315.0L, 81.0L},
  };
  // No NEXAMPLE can index outside the table.
  STATEFROMELEMENTS(EXAMPLES[NEXAMPLE == 2 ? 1 : 0], VECR, VECV);
}

void TOCONDVECT(bool MERIDIAN, const TVECT3& R, const TVECT3& V, TCONDVECT& C) {
  if (MERIDIAN)
    CARTTOCONZ(R, V, C.DIST, C.VELT, C.THET, C.INCL, C.NODE, C.ARGU);
  else
    CARTTOCOND(R, V, C.DIST, C.VELT, C.THET, C.INCL, C.NODE, C.ARGU);
}

void FROMCONDVECT(bool MERIDIAN, const TCONDVECT& C, TVECT3& R, TVECT3& V) {
  if (MERIDIAN)
    CONZTOCART(C.DIST, C.VELT, C.THET, C.INCL, C.NODE, C.ARGU, R, V);
  else
    CONDTOCART(C.DIST, C.VELT, C.THET, C.INCL, C.NODE, C.ARGU, R, V);
}

long long ROUNDED(long double X) {
  // The half takes the sign of X before the cut: 2.5 gives 3, -2.5 gives -3.
  const long double R = xm::intpart(X + (X < 0.0L ? -0.5L : 0.5L));
  // Tested first, because casting a value that does not fit is undefined.
  return xm::fits_int64(R) ? static_cast<long long>(R) : 0;
}

}  // namespace satastro
