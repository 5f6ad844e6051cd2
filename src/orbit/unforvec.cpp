#include <satastro/unforvec.h>

#include <cmath>

#include <satastro/unforfun.h>
#include <satastro/unmathfn.h>

namespace satastro {

void FROMPLANETOCART(long double DIST, long double VRAD, long double VTRANS, long double INCL,
                     long double NODE, long double ARGU, TVECT3& VECR, TVECT3& VECV) {
  long double SI, CI, SN, CN, SU, CU;
  xm::sincos(INCL, SI, CI);
  xm::sincos(NODE, SN, CN);
  xm::sincos(ARGU, SU, CU);
  // Unit radial vector (XR, YR, ZR) and unit transverse vector (XV, YV, ZV).
  const long double XR = CU * CN - SN * SU * CI;
  const long double YR = CU * SN + CN * SU * CI;
  const long double ZR = SU * SI;
  const long double XV = -SU * CN - SN * CU * CI;
  const long double YV = -SU * SN + CN * CU * CI;
  const long double ZV = CU * SI;
  VECR = TVECT3{{DIST * XR, DIST * YR, DIST * ZR}};
  VECV = TVECT3{{VRAD * XR + VTRANS * XV, VRAD * YR + VTRANS * YV, VRAD * ZR + VTRANS * ZV}};
}

void CLCORBITPLANE(long double C1, long double C2, long double C3, long double C, long double& INCL,
                   long double& SI, long double& SN, long double& CN, long double& NODE) {
  // Below sin i = 1E-11 the orbit counts as lying in the reference plane
  // and the floor keeps the divisions by sin i finite.
  const long double CI = C3 / C;
  SI = xm::sqrt(std::fabs(1.0L - CI * CI));
  if (SI < 1.0E-11L) {
    SI = 1.0E-11L;
    INCL = 0.0L;
  } else {
    INCL = DATAN2(SI, CI);
  }
  SN = C1 / (SI * C);
  CN = -C2 / (SI * C);
  NODE = DATAN2(SN, CN);
}

void CONDTOCART(long double DIST, long double VELT, long double THET, long double INCL, long double NODE,
                long double ARGU, TVECT3& VECR, TVECT3& VECV) {
  long double ST, CT;
  xm::sincos(THET, ST, CT);
  FROMPLANETOCART(DIST, ST * VELT, CT * VELT, INCL, NODE, ARGU, VECR, VECV);
}

void CONZTOCART(long double DIST, long double VELT, long double THET, long double INCZ, long double NODZ,
                long double ARGZ, TVECT3& VECR, TVECT3& VECV) {
  // The equator vector of the permuted frame (z, x, y), brought back to the
  // axes x, y, z.
  TVECT3 R, V;
  CONDTOCART(DIST, VELT, THET, INCZ, NODZ, ARGZ, R, V);
  VECR = TVECT3{{R[2], R[3], R[1]}};
  VECV = TVECT3{{V[2], V[3], V[1]}};
}

void CARTTOCOND(TVECT3 VECR, TVECT3 VECV, long double& DIST, long double& VELT, long double& THET,
                long double& INCL, long double& NODE, long double& ARGU) {
  const long double X = VECR[1], Y = VECR[2], Z = VECR[3];
  const long double VX = VECV[1], VY = VECV[2], VZ = VECV[3];

  DIST = xm::sqrt(X * X + Y * Y + Z * Z);
  VELT = xm::sqrt(VX * VX + VY * VY + VZ * VZ);

  // Angular momentum c = r x v.
  const long double C1 = VZ * Y - VY * Z;
  const long double C2 = VX * Z - VZ * X;
  const long double C3 = VY * X - VX * Y;
  const long double AC = xm::sqrt(C1 * C1 + C2 * C2 + C3 * C3);
  if (AC == 0.0L) {  // zero position or velocity, or radial motion: no plane
    THET = INCL = NODE = ARGU = NOTANUMBER;
    return;
  }
  const long double XR = X / DIST, YR = Y / DIST, ZR = Z / DIST;

  // Laplace vector l = v x c - mu r/|r|, of length mu e, towards the perigee.
  const long double L1 = -GEOFM * XR + C3 * VY - C2 * VZ;
  const long double L2 = -GEOFM * YR + C1 * VZ - C3 * VX;
  const long double L3 = -GEOFM * ZR + C2 * VX - C1 * VY;
  const long double AL = xm::sqrt(L1 * L1 + L2 * L2 + L3 * L3);

  // Eccentricity, parameter p = c^2/mu and sqrt(mu/p).
  const long double AE = AL / GEOFM;
  const long double AP = AC * AC / GEOFM;
  const long double FP = xm::sqrt(GEOFM / AP);

  // Inclination and node.
  long double SI, SN, CN;
  CLCORBITPLANE(C1, C2, C3, AC, INCL, SI, SN, CN, NODE);

  // Argument of latitude.
  const long double SU = ZR / SI;
  const long double CU = CN * XR + SN * YR;
  ARGU = DATAN2(SU, CU);

  // Radial and transverse speeds of the conic: e sqrt(mu/p) sin v and
  // (1 + e cos v) sqrt(mu/p). A circular state has no perigee and no
  // radial speed.
  long double VR, VN;
  if (AL != 0.0L) {
    const long double SP = L3 / (SI * AL);
    const long double CP = (L1 / AL) * CN + (L2 / AL) * SN;
    const long double SV = CP * SU - SP * CU;
    const long double CV = CP * CU + SP * SU;
    VR = AE * FP * SV;
    VN = (1.0L + AE * CV) * FP;
  } else {
    VR = 0.0L;
    VN = FP;
  }

  const long double ST = VR / VELT;
  const long double CT = VN / VELT;
  THET = DATAN2(ST, CT);
}

void CARTTOCONZ(TVECT3 VECR, TVECT3 VECV, long double& DIST, long double& VELT, long double& THET,
                long double& INCZ, long double& NODZ, long double& ARGZ) {
  const TVECT3 R{{VECR[3], VECR[1], VECR[2]}};
  const TVECT3 V{{VECV[3], VECV[1], VECV[2]}};
  CARTTOCOND(R, V, DIST, VELT, THET, INCZ, NODZ, ARGZ);
}

}  // namespace satastro
