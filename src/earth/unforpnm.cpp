/*
 * Precession goes through two steps: polynomials give three angles in arcseconds, which the matrix
 * routine scales to radians and chains as elementary rotations. The nutation matrix takes angles
 * already in radians. In each product the later rotation stands on the left.
 */
#include <satastro/unforpnm.h>

#include <satastro/unforfun.h>

namespace satastro {

void CLCPRECANGLES(long double EPOCH, long double TMJD, long double& DZITA0, long double& TETA,
                   long double& ZET) {
  // The starting epoch and the interval, in Julian centuries.
  const long double DE = CENTURIES(EPOCH);
  const long double DE2 = DE * DE;
  const long double DT = (TMJD - EPOCH) / JULIANC;
  const long double DT2 = DT * DT;
  const long double DT3 = DT * DT2;
  // R is the linear part shared by zeta and z. From J2000.0 over one century, DE = 0 and DT = 1,
  // so R = 2306.2181 and DZITA0 = 2306.537978.
  const long double R = ((2306.2181L + 1.39656L * DE) - 0.000139L * DE2) * DT;
  DZITA0 = (0.30188L - 0.000344L * DE) * DT2 + R + 0.017998L * DT3;
  TETA = ((2004.3109L - 0.8533L * DE) - 0.000217L * DE2) * DT - (0.42665L + 0.000217L * DE) * DT2 -
         0.041833L * DT3;
  ZET = (1.09468L + 0.000066L * DE) * DT2 + R + 0.018203L * DT3;
}

void CLCPRECMATR(long double EPOCH, long double TMJD, TMATR33& PRECMATR) {
  long double ZETA, THETA, Z;
  CLCPRECANGLES(EPOCH, TMJD, ZETA, THETA, Z);
  TMATR33 AA, AB, AC, AM;
  FORROTMATR(3, -ZETA * SECRAD, AA);
  FORROTMATR(2, THETA * SECRAD, AB);
  FORROTMATR(3, -Z * SECRAD, AC);
  TOMULTMATR(AB, AA, AM);
  TOMULTMATR(AC, AM, PRECMATR);
}

void CLCNUTMATR(long double /*TMJD*/, long double DELTAPSI, long double DELTAEPS,
                long double EPSMEAN, TMATR33& MATRNUT) {
  TMATR33 MATREPS, MATRPSI, MATRCUR;
  FORROTMATR(1, EPSMEAN, MATREPS);
  FORROTMATR(3, -DELTAPSI, MATRPSI);
  TOMULTMATR(MATRPSI, MATREPS, MATRCUR);
  // MATREPS is refilled here, so the product above must already have used its first value.
  FORROTMATR(1, -EPSMEAN - DELTAEPS, MATREPS);
  TOMULTMATR(MATREPS, MATRCUR, MATRNUT);
}

}  // namespace satastro
