#include <satastro/unforkep.h>

#include <cmath>

#include <satastro/unforfun.h>
#include <satastro/unforvec.h>
#include <satastro/unmathfn.h>

namespace satastro {

unsigned char NUMITERE = 0;

namespace {

constexpr long double ONETHIRD = 1.0L / 3.0L;

// An angle in degrees brought into [-180, 180] by whole turns; -180 and +180
// are kept. Infinities give NaN. Magnitudes beyond ten turns, which no
// element of an orbit reaches, are first reduced exactly by fmod so that the
// loops stay short.
long double TOHALFTURNS(long double X) {
  if (std::isinf(X)) return NOTANUMBER;
  if (std::fabs(X) > 3600.0L) X = std::fmod(X, 360.0L);
  while (X < -180.0L) X = X + 360.0L;
  while (X > 180.0L) X = X - 360.0L;
  return X;
}

}  // namespace

long double FROMPERIODTOA(long double PERIOD) {
  const long double MOT = PI22 / PERIOD;  // mean motion, rad/s
  return xm::exp(xm::ln(GEOFM / (MOT * MOT)) * ONETHIRD);
}

long double KEPLEREQUATION(long double ELEME, long double MEANANOM) {
  return KEPLEREQUATIONX(ELEME, MEANANOM, NUMITERE);
}

long double KEPLEREQUATIONX(long double ELEME, long double MEANANOM, unsigned char& NITER) {
  long double CURA = MEANANOM + ELEME * xm::sin(MEANANOM);
  long double ECCANOM = CURA;
  long double DIFA = 1.0L;
  unsigned char ITER = 0;
  while (DIFA > 1.0E-15L && ITER < 241) {
    long double S, C;
    xm::sincos(CURA, S, C);
    ECCANOM = CURA - (CURA - ELEME * S - MEANANOM) / (1.0L - ELEME * C);
    DIFA = std::fabs(CURA - ECCANOM);
    CURA = ECCANOM;
    ITER = static_cast<unsigned char>(ITER + 1);
  }
  NITER = static_cast<unsigned char>(ITER + 1);
  return ECCANOM;
}

void FROMCARTTOKEPLER(TVECT3 POS, TVECT3 VEL, TVECT3& POSVAR, TVECT3& ANGVAR) {
  const long double X = POS[1], Y = POS[2], Z = POS[3];
  const long double VX = VEL[1], VY = VEL[2], VZ = VEL[3];

  // Distance, and the energy constant H = v^2 - 2 mu/r (km^2/s^2).
  const long double R = xm::sqrt(X * X + Y * Y + Z * Z);
  if (R == 0.0L) {
    POSVAR = TVECT3{{NOTANUMBER, NOTANUMBER, NOTANUMBER}};
    ANGVAR = TVECT3{{NOTANUMBER, NOTANUMBER, NOTANUMBER}};
    return;
  }
  const long double V2 = VX * VX + VY * VY + VZ * VZ;
  const long double MUR = GEOFM / R;  // mu/r, km^2/s^2
  const long double H = V2 - 2.0L * MUR;

  // Angular momentum c = r x v.
  const long double C1 = Y * VZ - Z * VY;
  const long double C2 = Z * VX - X * VZ;
  const long double C3 = X * VY - Y * VX;
  const long double C = xm::sqrt(C1 * C1 + C2 * C2 + C3 * C3);

  // Laplace vector l = v x c - mu r/|r|, of length mu e, towards the perigee.
  const long double L1 = -MUR * X + C3 * VY - C2 * VZ;
  const long double L2 = -MUR * Y + C1 * VZ - C3 * VX;
  const long double L3 = -MUR * Z + C2 * VX - C1 * VY;
  const long double L = xm::sqrt(L1 * L1 + L2 * L2 + L3 * L3);

  const long double A = -GEOFM / H;
  const long double E = L / GEOFM;
  if (C == 0.0L) {  // no orbital plane
    POSVAR = TVECT3{{A, E, NOTANUMBER}};
    ANGVAR = TVECT3{{NOTANUMBER, NOTANUMBER, NOTANUMBER}};
    return;
  }

  // Inclination and node.
  long double RINCL, SI, SN, CN, NODE;
  CLCORBITPLANE(C1, C2, C3, C, RINCL, SI, SN, CN, NODE);

  long double ARGP = NOTANUMBER;
  long double MEANANOM = NOTANUMBER;
  if (L != 0.0L) {  // a circular orbit has no perigee
    // Argument of perigee.
    const long double SP = L3 / (SI * L);
    const long double CP = (L1 / L) * CN + (L2 / L) * SN;
    ARGP = DATAN2(SP, CP);

    // Argument of latitude u, from the unit vector r/|r|.
    const long double RINV = 1.0L / R;
    const long double SU = (Z * RINV) / SI;
    const long double CU = (X * RINV) * CN + (Y * RINV) * SN;

    // True anomaly v = u - omega.
    const long double SV = CP * SU - SP * CU;
    const long double CV = CP * CU + SP * SU;
    const long double TRUEANOM = DATAN2(SV, CV);

    if (H < 0.0L && E < 1.0L) {  // mean anomaly of an ellipse only
      // Eccentric anomaly: v plus E - v taken in (-pi, pi], so that E
      // stays in the revolution of v.
      const long double Q = 1.0L / (1.0L + E * CV);
      const long double SE = xm::sqrt(1.0L - E * E) * SV * Q;
      const long double CE = (E + CV) * Q;
      const long double ECCANOM = TRUEANOM + ANOMALYDIFF(CV * SE - SV * CE, CV * CE + SV * SE);
      MEANANOM = ECCANOM - E * SE;
    }
  }

  POSVAR = TVECT3{{A, E, RINCL * RADGRA}};
  ANGVAR = TVECT3{{NODE * RADGRA, ARGP * RADGRA, MEANANOM * RADGRA}};
  for (int K = 1; K <= 3; ++K) ANGVAR[K] = TOHALFTURNS(ANGVAR[K]);
}

void FROMKEPLERTOCART(TVECT3 POSVAR, TVECT3 ANGVAR, TVECT3& POS, TVECT3& VEL) {
  FROMKEPLERTOCARTX(POSVAR, ANGVAR, POS, VEL, NUMITERE);
}

void FROMKEPLERTOCARTX(TVECT3 POSVAR, TVECT3 ANGVAR, TVECT3& POS, TVECT3& VEL, unsigned char& NITER) {
  const long double A = POSVAR[1];
  const long double E = POSVAR[2];
  if (!(A > 0.0L && E >= 0.0L && E < 1.0L)) {  // not an ellipse
    POS = TVECT3{{NOTANUMBER, NOTANUMBER, NOTANUMBER}};
    VEL = TVECT3{{NOTANUMBER, NOTANUMBER, NOTANUMBER}};
    return;
  }
  // Eccentric anomaly.
  const long double M = ANGVAR[3] * GRARAD;
  const long double ECCANOM = KEPLEREQUATIONX(E, M, NITER);
  long double SE, CE;
  xm::sincos(ECCANOM, SE, CE);

  // True anomaly: E plus v - E taken in (-pi, pi].
  const long double SV = xm::sqrt(1.0L - E * E) * SE / (1.0L - E * CE);
  const long double CV = (CE - E) / (1.0L - E * CE);
  const long double TRUEANOM = ECCANOM + ANOMALYDIFF(CE * SV - SE * CV, CE * CV + SE * SV);

  // Distance, and the radial and transverse speeds on the conic.
  const long double R = A * (1.0L - E * CE);
  const long double FP = xm::sqrt(GEOFM / (A * (1.0L - E * E)));  // sqrt(mu/p), km/s
  const long double VR = E * FP * SV;
  const long double VN = (1.0L + E * CV) * FP;

  // The plane: inclination, node and the argument of latitude omega + v.
  FROMPLANETOCART(R, VR, VN, POSVAR[3] * GRARAD, ANGVAR[1] * GRARAD, ANGVAR[2] * GRARAD + TRUEANOM,
                  POS, VEL);
}

}  // namespace satastro
