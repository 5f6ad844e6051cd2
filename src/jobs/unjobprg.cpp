#include "unjobprg.h"

#include <cstdint>
#include <string>

#include <satastro/unevprog.h>
#include <satastro/uneverim.h>
#include <satastro/unforatm.h>
#include <satastro/unfordat.h>
#include <satastro/unforces.h>
#include <satastro/unforfun.h>
#include <satastro/unforkep.h>
#include <satastro/unformun.h>
#include <satastro/unfornut.h>
#include <satastro/unforpnm.h>
#include <satastro/unforrom.h>
#include <satastro/unforsit.h>
#include <satastro/unforsop.h>
#include <satastro/unharmcs.h>
#include "unjoblst.h"
#include "unjobwrt.h"

namespace satastro {

TMOMENTS WRITECIVILMOMENT(int ND, int NM, int NY, int KH, int KM, long double SEC, bool TDB) {
  const TMOMENTS M = CIVILMOMENT(ND, NM, NY, KH, KM, SEC);
  LINE().T("  InPut");
  WRITECIVILDATE(ND, NM, NY, KH, KM, SEC);
  LINE().T("  OutPut");
  if (TDB)
    WRITETDBMOMENT(M);
  else
    WRITETTMOMENT(M);
  return M;
}

void WRITETRUESIDEREAL(int ND, int NM, int NY, int KH, int KM, long double SEC, long double DELUT) {
  const TMOMENTS M = CIVILMOMENT(ND, NM, NY, KH, KM, SEC);
  const long double GMST = TOGETGMSTIME(M.UTC, DELUT);
  const long double EP = TOGETEPSMEAN(M.TT);
  long double DP, DE;
  CLCNUT(M.TT, DP, DE);
  const long double GAST = TOGETGASTIME(M.UTC, DELUT);
  LINE().T("  InPut");
  WRITEDATEANDDUT(ND, NM, NY, KH, KM, SEC, DELUT);
  LINE().T("  OutPut");
  WRITESIDEREAL(M.UTC, M.TT, EP, DP, GMST, GAST);
}

void WRITEEQUATORINPUT(const TMOMENTS& M, bool NUTATION) {
  TMATR33 P;
  CLCPRECMATR(MJD2000, M.TDB, P);
  LINE().T("  InPut");
  WRITETDBMOMENT(M);
  WRITEMATR("  matrix of precession", P, 20, 15, true);
  if (NUTATION) {
    TMATR33 U;
    const long double EP = TOGETEPSMEAN(M.TDB);
    long double DP, DE;
    CLCNUT(M.TDB, DP, DE);
    CLCNUTMATR(M.TDB, DP, DE, EP, U);
    WRITEMATR("  matrix of nutation", U, 20, 15, true);
  }
}

void WRITEFRAMEMATR(const char* HEADING, TFRAMEMATRFUNC FUNC, long double T) {
  TMATR33 P;
  FUNC(T, P);
  WRITEMATR(HEADING, P, 20, 15, false);
}

void WRITETERRAINPUT(const TMOMENTS& M, long double DELUT, TMATR33& P) {
  const long double GMST = TOGETGMSTIME(M.UTC, DELUT);
  const long double GAST = TOGETGASTIME(M.UTC, DELUT);
  long double TEPH;
  FROMFIXTOTERRAM(M.UTC, DELUT, TEPH, P);
  LINE().T("  InPut");
  WRITESIDEREALMOMENT(M.UTC, DELUT, M.TT, TEPH, GMST, GAST);
}

void WRITEBODYPOSITION(const TMOMENTS& M, TECLIPTICFUNC POSFUNC, const char* BODY, long double K, bool FIXED) {
  long double AL, AB, AR;
  POSFUNC(M.TDB, AL, AB, AR);
  LINE().T("  InPut");
  WRITEMOMENTS(M);
  if (!FIXED) LINE().T("  OutPut");
  WRITEECLIPTIC(BODY, AL, AB, AR, K);
  if (FIXED) {
    TVECT3 POS;
    BRMFIXPOS(M.TDB, AL, AB, AR * K, POS);
    LINE().T("  OutPut");
    LINE().T(std::string("  geocentric position in celestial system for the ") + BODY);
    WRITERECT(POS);
  }
}

void WRITEFORCEEXAMPLE(char CHF, long double UTC, const TEXAMPLEORBIT& X, const char* HEADING) {
  TVECT3 VECR, VECV, FORP;
  STATEFROMELEMENTS(X, VECR, VECV);
  TOSELECTFORCE(CHF, UTC, VECR, VECV, FORP);
  LINE().T("  InPut");
  WRITESTATE(UTC, VECR, VECV);
  LINE().T("  OutPut");
  LINE().T(HEADING);
  WRITEACCELMM(FORP);
}

namespace {

// The heading of a condition vector in chapter 11 (chapter 12 names the
// place of the equator vector too).
const char* CONDVECTHEADING110(bool MERIDIAN) {
  return MERIDIAN ? "   condition vector (meridian place)" : "   condition vector";
}

}  // namespace

void WRITECONDVECTTOSTATE(bool MERIDIAN) {
  for (int K = 1; K <= NUMEXAMPLES110; ++K) {
    TVECT3 VECR, VECV, RECR, RECV;
    TCONDVECT C;
    TOGETEXAMPLESTATE110(K, VECR, VECV);
    TOCONDVECT(MERIDIAN, VECR, VECV, C);
    FROMCONDVECT(MERIDIAN, C, RECR, RECV);
    LINE().T("  InPut");
    WRITECONDVECTOR(CONDVECTHEADING110(MERIDIAN), MERIDIAN, C);
    LINE().T("  OutPut");
    WRITECARTSTATE(RECR, RECV, 3, 6);
  }
}

void WRITESTATETOCONDVECT(bool MERIDIAN) {
  for (int K = 1; K <= NUMEXAMPLES110; ++K) {
    TVECT3 VECR, VECV;
    TCONDVECT C;
    TOGETEXAMPLESTATE110(K, VECR, VECV);
    TOCONDVECT(MERIDIAN, VECR, VECV, C);
    LINE().T("  InPut");
    WRITECARTSTATE(VECR, VECV, 3, 6);
    LINE().T("  OutPut");
    WRITECONDVECTOR(CONDVECTHEADING110(MERIDIAN), MERIDIAN, C);
  }
}

// ------------------------------------------------------------- chapter 12

namespace {

// A prediction case: civil start and finish (Moscow decree winter time),
// Keplerian elements of the true equator of the start, the kind of
// condition vector, the step and the number of steps in one day.
struct TCASE {
  int NDS, NMS, NYS, KHS, KMS;
  long double SECS;
  int NDF, NMF, NYF, KHF, KMF;
  long double SECF;
  TEXAMPLEORBIT ORBIT;
  bool MERIDIAN;
  long double STEP;     // s
  std::uint16_t NDAY;   // steps per day
};

const TCASE CASEA = {31, 3, 2005, 5, 45, 0.0L, 9, 4, 2005, 15, 51, 0.0L,
                     {86000.0L, 0.03L, 1.2L, 172.1L, 215.0L, 150.0L}, true, 900.0L, 96};
const TCASE CASEB = {30, 7, 2005, 15, 42, 0.0L, 15, 8, 2005, 9, 14, 0.0L,
                     {40000.0L, 0.72L, 64.3L, 172.1L, 315.0L, 81.0L}, false, 300.0L, 288};

const char* CONDVECTHEADING120(bool MERIDIAN) {
  return MERIDIAN ? "   condition vector (meridian place)" : "   condition vector (equator place)";
}

// The element-table line of a run: days since the start, and the mean
// anomaly or (drag run) the lowest height of the day, nothing on day 0.
struct TTABLE {
  long double TMJS;
  bool DRAG;
};

void WRITEDAYLINE(const TTABLE& TAB, long NSTEP, long double T, const TVECT3& R, const TVECT3& V) {
  TVECT3 POSK, ANGK;
  FROMCARTTOKEPLER(R, V, POSK, ANGK);
  const TELEMLAST LAST = !TAB.DRAG ? TELEMLAST::MEANANOMALY : NSTEP == 0 ? TELEMLAST::NONE : TELEMLAST::HEIGHT;
  WRITEELEMLINE(ROUNDED(T - TAB.TMJS), POSK, ANGK, LAST, ALTIMIN);
  if (TAB.DRAG && NSTEP != 0) ALTIMIN = POSK[1];
}

}  // namespace

TPROGNOSRESULT PROGNOSRUN(char CASEID, int SECTION) {
  const TCASE& CS = CASEID == 'A' ? CASEA : CASEB;
  const bool MERIDIAN = CS.MERIDIAN;
  const bool DRAG = SECTION == 124;

  // The start and finish in UTC; the state from the elements of the true
  // equator of the start, through a condition vector and back.
  const TMOMENTS MS = CIVILMOMENT(CS.NDS, CS.NMS, CS.NYS, CS.KHS, CS.KMS, CS.SECS);
  const long double TMJS = MS.UTC;
  const long double TMJF = FROMDATETOMJD(CS.NDF, CS.NMF, CS.NYF, CS.KHF, CS.KMF, CS.SECF);
  TVECT3 VECR, VECV, RECR, RECV;
  STATEFROMELEMENTS(CS.ORBIT, VECR, VECV);
  TCONDVECT CV0;
  TOCONDVECT(MERIDIAN, VECR, VECV, CV0);
  FROMCONDVECT(MERIDIAN, CV0, RECR, RECV);

  // Into the fixed system of J2000.0.
  TMATR33 TRUECEL;
  FROMTRUETOFIXEQUM(MS.TDB, TRUECEL);
  MULTMATRVEC(TRUECEL, RECR, VECR);
  MULTMATRVEC(TRUECEL, RECV, VECV);

  // Force model: all forces (EVERINIT selects them), radiation pressure or
  // drag only in their sections.
  HARMCSVALUE();
  SATREFLCOEF = SECTION == 123 ? TOGETREFLVALUE(1.1L, 2.0L, 400.0L) : 0.0L;
  SATBALLCOEF = DRAG ? TOGETBALLVALUE(5.0L, 400.0L) : 0.0L;
  if (DRAG) ALTIMIN = FROMPERIODTOA(CS.ORBIT.PERIOD);  // above every height of the run
  EVERINIT();

  LINE().T("  InPut");
  if (SECTION == 123)
    LINE().T("   ").R(SATREFLCOEF * 1000000.0L, 19, 12).T("  efficient coefficient of reflection in mm/s^2");
  if (DRAG) LINE().T("  ").R(SATBALLCOEF * 0.000001L, 12, 6).T("  ballistic coefficient");
  LINE().T("  start moment");
  WRITECIVILDATE(CS.NDS, CS.NMS, CS.NYS, CS.KHS, CS.KMS, CS.SECS);
  WRITEMEANEQUPOS(TMJS, VECR, VECV);
  WRITECONDVECTOR(CONDVECTHEADING120(MERIDIAN), MERIDIAN, CV0);
  LINE().T("  finish moment");
  WRITECIVILDATE(CS.NDF, CS.NMF, CS.NYF, CS.KHF, CS.KMF, CS.SECF);
  LINE().T("  OutPut");
  WRITEELEMHEAD('D', DRAG);

  // Integrate, a table line at the end of every whole day of steps; the
  // finish state from the polynomial of the step that contains it.
  const TTABLE TAB{TMJS, DRAG};
  TEVERPROGRESULT RUN;
  EVERPROGNOS(TMJS, VECR, VECV, TMJF, CS.STEP, CS.NDAY,
              [&TAB](long NSTEP, long double T, const TVECT3& R, const TVECT3& V) {
                WRITEDAYLINE(TAB, NSTEP, T, R, V);
              },
              RUN);
  if (RUN.FOUND) {
    RECR = RUN.RFIN;
    RECV = RUN.VFIN;
  }

  // The finish: its civil date recomputed from the MJD, the state in the
  // true system of the finish and its condition vector.
  int NDF = 0, NMF = 0, NYF = 0, KHF = 0, KMF = 0;
  long double SECF = 0.0L;
  TRANSMJDTODATE(TMJF, NDF, NMF, NYF, KHF, KMF, SECF);
  const TMOMENTS MF = MOMENTSOFUTC(TMJF);
  TMATR33 CELTRUE;
  FROMFIXTOTRUEEQUM(MF.TDB, CELTRUE);
  MULTMATRVEC(CELTRUE, RECR, VECR);
  MULTMATRVEC(CELTRUE, RECV, VECV);
  TCONDVECT CV1;
  TOCONDVECT(MERIDIAN, VECR, VECV, CV1);

  LINE().T("   Our result");
  WRITEMEANEQUPOS(TMJF, RECR, RECV);
  LINE().T("   ").R(TMJF, 19, 10).T("  finish moment in modified julian day");
  WRITECARTSTATE(VECR, VECV, 3, 6);
  EMPTYLINE();
  LINE().T("  finish moment");
  WRITECIVILDATE(NDF, NMF, NYF, KHF, KMF, SECF);
  WRITECONDVECTOR(CONDVECTHEADING120(MERIDIAN), MERIDIAN, CV1);

  TPROGNOSRESULT RES;
  RES.NSTEPS = static_cast<int>(RUN.NSTEPS);
  RES.NTABLELINES = static_cast<int>(RUN.NLINES);
  RES.STER = RUN.STER;
  return RES;
}

}  // namespace satastro
