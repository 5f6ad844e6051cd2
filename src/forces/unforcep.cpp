#include <satastro/unforcep.h>

#include <satastro/unforfun.h>
#include <satastro/unformun.h>
#include <satastro/unformus.h>
#include <satastro/unforsop.h>
#include <satastro/unmathfn.h>

namespace satastro {

namespace {

constexpr long double FMOON = 4902.799L;         // km^3/s^2
constexpr long double FSOON = 1.32712438E+11L;   // km^3/s^2
constexpr long double LIGHTTIME = 0.0057755L;    // day, over one astronomical unit

// GM / |X|^3; NaN for X = 0.
long double GMOVERCUBE(long double GM, const TVECT3& X) {
  const long double Q = X[1] * X[1] + X[2] * X[2] + X[3] * X[3];
  if (Q == 0.0L) return NOTANUMBER;
  return GM / (xm::sqrt(Q) * Q);
}

// The direct attraction by a body at PP (fixed system, km) minus its
// attraction on the Earth's centre, added to FORCE.
void ADDTHIRDBODY(long double GM, const TVECT3& RVEC, const TVECT3& PP, TVECT3& FORCE) {
  const long double QQ = GMOVERCUBE(GM, PP);
  TVECT3 PD;
  for (int I = 1; I <= 3; ++I) PD[I] = RVEC[I] - PP[I];
  const long double RR = GMOVERCUBE(GM, PD);
  for (int I = 1; I <= 3; ++I) FORCE[I] = (FORCE[I] - RR * PD[I]) - QQ * PP[I];
}

}  // namespace

void FORCEDUETOMOON(long double TEPH, TVECT3 RVEC, TMATR33 MATR, TVECT3& FORCE) {
  long double V, B, D;
  MOONECLPOS(TEPH, V, B, D);
  TVECT3 PD, PP;
  BRMEQUPOS(TEPH, V, B, D, PD);
  MULTMATRVEC(MATR, PD, PP);
  ADDTHIRDBODY(FMOON, RVEC, PP, FORCE);
}

void FORCEDUETOSUN(long double TEPH, TVECT3 RVEC, TMATR33 MATR, TVECT3& FORCE) {
  long double V, B, D;
  SUNNEWCOMB(TEPH, V, B, D);
  D = D * ASTRUNIT;
  TVECT3 PD, PP;
  BRMEQUPOS(TEPH, V, B, D, PD);
  MULTMATRVEC(MATR, PD, PP);
  ADDTHIRDBODY(FSOON, RVEC, PP, FORCE);
}

void FORCEDUETOSOLPRES(long double TEPH, TVECT3 RVEC, TMATR33 MATR, TVECT3& FORCE) {
  const long double TP = TEPH - LIGHTTIME;
  long double V, B, D;
  SIMPLESUN(TP, V, B, D);
  D = D * ASTRUNIT;
  TVECT3 PR, PS;
  BRMEQUPOS(TP, V, B, D, PR);
  MULTMATRVEC(MATR, PR, PS);
  for (int I = 1; I <= 3; ++I) PR[I] = RVEC[I] - PS[I];
  const long double DIST = xm::sqrt(PR[1] * PR[1] + PR[2] * PR[2] + PR[3] * PR[3]);
  long double RP = (DIST == 0.0L) ? NOTANUMBER : 1.0L / DIST;
  for (int I = 1; I <= 3; ++I) PR[I] = RP * PR[I];
  const long double RA = RP * ASTRUNIT;
  RP = RA * RA * SATREFLCOEF;
  for (int I = 1; I <= 3; ++I) FORCE[I] = RP * PR[I] + FORCE[I];
}

}  // namespace satastro
