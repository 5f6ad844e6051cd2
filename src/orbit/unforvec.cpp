#include <satastro/unforvec.h>

#include <cmath>

#include <satastro/unforfun.h>
#include <satastro/unmathfn.h>

namespace satastro {

void CONDTOCART(long double DIST, long double VELT, long double THET, long double INCL, long double NODE,
                long double ARGU, TVECT3& VECR, TVECT3& VECV) {
  long double SI, CI, SN, CN, SU, CU, ST, CT;
  xm::sincos(INCL, SI, CI);
  xm::sincos(NODE, SN, CN);
  xm::sincos(ARGU, SU, CU);
  xm::sincos(THET, ST, CT);
  const long double VR = ST * VELT;
  const long double VN = CT * VELT;
  const long double XR = CU * CN - SN * SU * CI;
  const long double YR = CU * SN + CN * SU * CI;
  const long double ZR = SU * SI;
  const long double XV = -SU * CN - SN * CU * CI;
  const long double YV = -SU * SN + CN * CU * CI;
  const long double ZV = CU * SI;
  VECR = TVECT3{{DIST * XR, DIST * YR, DIST * ZR}};
  VECV = TVECT3{{VR * XR + VN * XV, VR * YR + VN * YV, VR * ZR + VN * ZV}};
}

void CONZTOCART(long double DIST, long double VELT, long double THET, long double INCZ, long double NODZ,
                long double ARGZ, TVECT3& VECR, TVECT3& VECV) {
  long double SI, CI, SN, CN, SU, CU, ST, CT;
  xm::sincos(INCZ, SI, CI);
  xm::sincos(NODZ, SN, CN);
  xm::sincos(ARGZ, SU, CU);
  xm::sincos(THET, ST, CT);
  const long double VR = ST * VELT;
  const long double VN = CT * VELT;
  // The equator formulas of the permuted frame (z, x, y), assigned back to
  // the axes y, z, x.
  const long double XR = CU * SN + CN * SU * CI;
  const long double YR = SU * SI;
  const long double ZR = CU * CN - SN * SU * CI;
  const long double XV = -SU * SN + CN * CU * CI;
  const long double YV = CU * SI;
  const long double ZV = -SU * CN - SN * CU * CI;
  VECR = TVECT3{{DIST * XR, DIST * YR, DIST * ZR}};
  VECV = TVECT3{{VR * XR + VN * XV, VR * YR + VN * YV, VR * ZR + VN * ZV}};
}

void CARTTOCOND(TVECT3 VECR, TVECT3 VECV, long double& DIST, long double& VELT, long double& THET,
                long double& INCL, long double& NODE, long double& ARGU) {
  const long double FM = GEOFM;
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
  const long double L1 = -FM * XR + C3 * VY - C2 * VZ;
  const long double L2 = -FM * YR + C1 * VZ - C3 * VX;
  const long double L3 = -FM * ZR + C2 * VX - C1 * VY;
  const long double AL = xm::sqrt(L1 * L1 + L2 * L2 + L3 * L3);

  // Eccentricity, parameter p = c^2/mu and sqrt(mu/p).
  const long double AE = AL / FM;
  const long double AP = AC * AC / FM;
  const long double FP = xm::sqrt(FM / AP);

  // Inclination; below sin i = 1E-11 the orbit counts as lying in the
  // reference plane and the floor keeps the divisions below finite.
  const long double CI = C3 / AC;
  long double SI = xm::sqrt(std::fabs(1.0L - CI * CI));
  if (SI < 1.0E-11L) {
    SI = 1.0E-11L;
    INCL = 0.0L;
  } else {
    INCL = DATAN2(SI, CI);
  }

  // Node.
  const long double SN = C1 / (SI * AC);
  const long double CN = -C2 / (SI * AC);
  NODE = DATAN2(SN, CN);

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
