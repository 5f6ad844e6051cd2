/*
 * Computes how the Moon, the Sun and the pressure of sunlight change a satellite's acceleration,
 * adding each effect to the caller's running sum. Work splits into a moment step, which places the
 * body in the fixed system, and a position step, which turns that place into an acceleration, so
 * one moment step can serve many satellite positions. The Moon and the Sun share one position step
 * and differ in their ephemeris and GM.
 */
#include <satastro/unforcep.h>

#include <satastro/unforfun.h>
#include <satastro/unfornut.h>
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
  // sqrt(Q) * Q is the cube of the length: X = (3, 4, 0) gives Q = 25 and a divisor of 5 * 25 =
  // 125.
  return GM / (xm::sqrt(Q) * Q);
}

// The body at PD (mean system of date, km) rotated into the fixed system,
// and its attraction on the Earth's centre.
void THIRDBODYFROMDATE(long double GM, const TMATR33& MATR, const TVECT3& PD,
                       TTHIRDBODYMOMENT& W) {
  W.GM = GM;
  MULTMATRVEC(MATR, PD, W.PP);
  W.QQ = GMOVERCUBE(GM, W.PP);
  for (int I = 1; I <= 3; ++I) W.QQPP[I] = W.QQ * W.PP[I];
}

}  // namespace

void MOONMOMENTPART(long double TEPH, const TMATR33& MATR, TTHIRDBODYMOMENT& W) {
  TFUNDARG FA;
  CLCFUNDARG(TEPH, FA);
  long double SE, CE;
  xm::sincos(TOGETEPSMEAN(TEPH), SE, CE);
  MOONMOMENTPARTFROM(TEPH, FA, SE, CE, MATR, W);
}

void MOONMOMENTPARTFROM(long double TEPH, const TFUNDARG& FA, long double SE, long double CE,
                        const TMATR33& MATR, TTHIRDBODYMOMENT& W) {
  long double V, B, D;
  MOONECLPOSFROMARGS(TEPH, FA, V, B, D);
  TVECT3 PD;
  BRMEQUPOSSC(SE, CE, V, B, D, PD);
  THIRDBODYFROMDATE(FMOON, MATR, PD, W);
}

void SUNMOMENTPART(long double TEPH, const TMATR33& MATR, TTHIRDBODYMOMENT& W) {
  long double SE, CE;
  xm::sincos(TOGETEPSMEAN(TEPH), SE, CE);
  SUNMOMENTPARTFROM(TEPH, SE, CE, MATR, W);
}

void SUNMOMENTPARTFROM(long double TEPH, long double SE, long double CE, const TMATR33& MATR,
                       TTHIRDBODYMOMENT& W) {
  long double V, B, D;
  SUNNEWCOMB(TEPH, V, B, D);
  // The ephemeris distance is in astronomical units, while GM and the satellite's position use km;
  // the Moon's distance needs no such step.
  D = D * ASTRUNIT;
  TVECT3 PD;
  BRMEQUPOSSC(SE, CE, V, B, D, PD);
  THIRDBODYFROMDATE(FSOON, MATR, PD, W);
}

// The direct attraction by the body minus its attraction on the Earth's
// centre. PD is a copy, so FORCE may be RVEC.
void THIRDBODYPOSPART(const TTHIRDBODYMOMENT& W, const TVECT3& RVEC, TVECT3& FORCE) {
  TVECT3 PD;
  for (int I = 1; I <= 3; ++I) PD[I] = RVEC[I] - W.PP[I];
  const long double RR = GMOVERCUBE(W.GM, PD);
  // PD points from the body to the satellite, so the minus sign pulls towards the body. At RVEC =
  // 0, PD is -PP and RR equals QQ, so the two terms cancel and the Earth's centre gets no
  // perturbation.
  for (int I = 1; I <= 3; ++I) FORCE[I] = (FORCE[I] - RR * PD[I]) - W.QQPP[I];
}

void SOLPRESMOMENTPART(long double TEPH, const TMATR33& MATR, TVECT3& PS) {
  // Sunlight arriving at TEPH left the Sun about 499 s earlier (0.0057755 * 86400), so the Sun is
  // placed at that earlier moment.
  const long double TP = TEPH - LIGHTTIME;
  long double V, B, D;
  SIMPLESUN(TP, V, B, D);
  D = D * ASTRUNIT;
  TVECT3 PR;
  BRMEQUPOS(TP, V, B, D, PR);
  MULTMATRVEC(MATR, PR, PS);
}

void SOLPRESPOSPART(const TVECT3& PS, const TVECT3& RVEC, TVECT3& FORCE) {
  SOLPRESPOSPARTX(SATREFLCOEF, PS, RVEC, FORCE);
}

void SOLPRESPOSPARTX(long double SATREFL, const TVECT3& PS, const TVECT3& RVEC, TVECT3& FORCE) {
  TVECT3 PR;
  for (int I = 1; I <= 3; ++I) PR[I] = RVEC[I] - PS[I];
  const long double DIST = xm::sqrt(PR[1] * PR[1] + PR[2] * PR[2] + PR[3] * PR[3]);
  long double RP = (DIST == 0.0L) ? NOTANUMBER : 1.0L / DIST;
  for (int I = 1; I <= 3; ++I) PR[I] = RP * PR[I];
  const long double RA = RP * ASTRUNIT;
  // RP changes here from the inverse distance to the acceleration's size, so PR must already be a
  // unit vector. At two astronomical units RA is 0.5 and a quarter of SATREFL remains.
  RP = RA * RA * SATREFL;
  for (int I = 1; I <= 3; ++I) FORCE[I] = RP * PR[I] + FORCE[I];
}

void FORCEDUETOMOON(long double TEPH, TVECT3 RVEC, TMATR33 MATR, TVECT3& FORCE) {
  TTHIRDBODYMOMENT W;
  MOONMOMENTPART(TEPH, MATR, W);
  THIRDBODYPOSPART(W, RVEC, FORCE);
}

void FORCEDUETOSUN(long double TEPH, TVECT3 RVEC, TMATR33 MATR, TVECT3& FORCE) {
  TTHIRDBODYMOMENT W;
  SUNMOMENTPART(TEPH, MATR, W);
  THIRDBODYPOSPART(W, RVEC, FORCE);
}

void FORCEDUETOSOLPRES(long double TEPH, TVECT3 RVEC, TMATR33 MATR, TVECT3& FORCE) {
  TVECT3 PS;
  SOLPRESMOMENTPART(TEPH, MATR, PS);
  SOLPRESPOSPART(PS, RVEC, FORCE);
}

}  // namespace satastro
