/*
 * Composes precession, nutation and Earth rotation into frame matrices, and gets the reverse
 * directions by transposing. On the terrestrial path a UTC moment becomes TT, then TDB, and the
 * thinner entry points hand down to one routine that does the work. That routine leaves its
 * intermediate values in the caller's structure.
 */
#include <satastro/unforrom.h>

#include <satastro/unforfun.h>
#include <satastro/unfornut.h>
#include <satastro/unforpnm.h>
#include <satastro/unforsit.h>
#include <satastro/unfortim.h>

namespace satastro {

void FROMMEANTOFIXEQUM(long double TC, TMATR33& PF) {
  TMATR33 PRM;
  CLCPRECMATR(MJD2000, TC, PRM);
  TRANSPMATR(PRM, PF);
}

void FROMFIXTOTRUEEQUM(long double TC, TMATR33& PN) {
  TMATR33 PREC, NUTM;
  CLCPRECMATR(MJD2000, TC, PREC);
  long double DPSI, DEPS;
  CLCNUT(TC, DPSI, DEPS);
  CLCNUTMATR(TC, DPSI, DEPS, TOGETEPSMEAN(TC), NUTM);
  TOMULTMATR(NUTM, PREC, PN);
}

void FROMTRUETOFIXEQUM(long double TC, TMATR33& PN) {
  TMATR33 PUN;
  FROMFIXTOTRUEEQUM(TC, PUN);
  TRANSPMATR(PUN, PN);
}

void FROMFIXTOTERRAM(long double UTC, long double DUT, long double& TDB, TMATR33& PTM) {
  TEARTHMOMENT W;
  FROMFIXTOTERRAMW(UTC, DUT, W);
  TDB = W.TDB;
  PTM = W.PTM;
}

void FROMFIXTOTERRAMW(long double UTC, long double DUT, TEARTHMOMENT& W) {
  long double TD, DT;
  TRANSUTCTOTDT(UTC, TD, DT);
  FROMFIXTOTERRAMWTT(UTC, TD, DUT, W);
}

void FROMFIXTOTERRAMWTT(long double UTC, long double TDT, long double DUT, TEARTHMOMENT& W) {
  // This comes first because the precession, argument and obliquity calls below read W.TDB.
  TRANSTDTTOTDB(TDT, W.TDB);
  TMATR33 PZ;
  EARTHROTMATRTT(UTC, TDT, DUT, PZ);
  // FROMFIXTOTRUEEQUM at TDB, keeping its intermediate values.
  CLCPRECMATR(MJD2000, W.TDB, W.PREC);
  CLCFUNDARG(W.TDB, W.FUNDARG);
  long double DPSI, DEPS;
  CLCNUTFROMARGS(W.TDB, W.FUNDARG, DPSI, DEPS);
  W.EPSMEAN = TOGETEPSMEAN(W.TDB);
  TMATR33 NUTM, PN;
  CLCNUTMATR(W.TDB, DPSI, DEPS, W.EPSMEAN, NUTM);
  TOMULTMATR(NUTM, W.PREC, PN);
  // PN acts first, from fixed to true of date, then PZ turns the result to the terrestrial frame.
  TOMULTMATR(PZ, PN, W.PTM);
}

// PTM is a copy, so writing PZM cannot disturb the source.
void FROMTERRATOFIXM(TMATR33 PTM, TMATR33& PZM) { TRANSPMATR(PTM, PZM); }

}  // namespace satastro
