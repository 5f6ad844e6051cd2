#include "unjob122.h"

#include <cstdint>

#include <satastro/uncontyp.h>
#include <satastro/uneverim.h>
#include <satastro/unforatm.h>
#include <satastro/unfordat.h>
#include <satastro/unforfun.h>
#include <satastro/unforkep.h>
#include <satastro/unforrom.h>
#include <satastro/unforsop.h>
#include <satastro/unfortim.h>
#include <satastro/unforvec.h>
#include <satastro/unharmcs.h>
#include "unjoblst.h"
#include "unjobwrt.h"
#include <satastro/unmathfn.h>

namespace satastro {

namespace {

// A prediction case: civil start and finish (Moscow decree winter time),
// Keplerian elements of the true equator of the start, the kind of
// condition vector, the step and the number of steps in one day.
struct TCASE {
  int NDS, NMS, NYS, KHS, KMS;
  long double SECS;
  int NDF, NMF, NYF, KHF, KMF;
  long double SECF;
  long double PERIOD, ECCEN, INCLIN, ANODE, ARGPER, MANOM;  // s, -, degrees
  bool MERIDIAN;
  long double STEP;     // s
  std::uint16_t NDAY;   // steps per day
};

const TCASE CASEA = {31, 3,    2005,   5,     45,     0.0L,   9,     4,    2005,   15,
                     51, 0.0L, 86000.0L, 0.03L, 1.2L, 172.1L, 215.0L, 150.0L, true, 900.0L, 96};
const TCASE CASEB = {30, 7,    2005,   15,    42,     0.0L,   15,    8,    2005,   9,
                     14, 0.0L, 40000.0L, 0.72L, 64.3L, 172.1L, 315.0L, 81.0L, false, 300.0L, 288};

// The nearest integer to X, halves away from zero (0 outside the 64-bit
// range, which the days of a run never reach).
long long ROUNDED(long double X) {
  const long double R = xm::intpart(X + (X < 0.0L ? -0.5L : 0.5L));
  return xm::fits_int64(R) ? static_cast<long long>(R) : 0;
}

struct TCONDVECT {
  long double DIST = 0.0L, VELT = 0.0L, THET = 0.0L, INCL = 0.0L, NODE = 0.0L, ARGU = 0.0L;
};

// The condition vector block: the heading, then range, speed and the four
// angles in radians and degrees (the starred names for the meridian vector).
void WRITECONDVECT(bool MERIDIAN, const TCONDVECT& C) {
  LINE().T(MERIDIAN ? "   condition vector (meridian place)" : "   condition vector (equator place)");
  LINE().T("   ").R(C.DIST, 19, 3).C(' ', 19).T("  range in km");
  LINE().T("   ").R(C.VELT, 19, 6).C(' ', 19).T("  velocity in km/s");
  LINE().T("   ").R(C.THET, 19, 10).R(C.THET * RADGRA, 19, 6)
      .T(MERIDIAN ? "  angle theta  radian degree" : "  angle theta radian degree");
  LINE().T("   ").R(C.INCL, 19, 10).R(C.INCL * RADGRA, 19, 6)
      .T(MERIDIAN ? "  inclination* radian degree" : "  inclination radian degree");
  LINE().T("   ").R(C.NODE, 19, 10).R(C.NODE * RADGRA, 19, 6)
      .T(MERIDIAN ? "  ascend.node* radian degree" : "  ascend.node radian degree");
  LINE().T("   ").R(C.ARGU, 19, 10).R(C.ARGU * RADGRA, 19, 6)
      .T(MERIDIAN ? "  arglatitude* radian degree" : "  arglatitude radian degree");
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

// Element-table line: days since the start, a, e, i, node, argument of
// perigee, then the mean anomaly or (drag run) the lowest height of the day,
// or nothing (drag run, day 0).
enum class TLASTITEM { MEANANOMALY, MINHEIGHT, NONE };

void WRITEELEMLINE(long long D, const TVECT3& POSK, const TVECT3& ANGK, TLASTITEM LAST) {
  LINE L;
  L.N(D, 3).R(POSK[1], 14, 6).R(POSK[2], 14, 10).R(POSK[3], 11, 6).R(ANGK[1], 13, 6).R(ANGK[2], 12, 6);
  if (LAST == TLASTITEM::MEANANOMALY) L.R(ANGK[3], 12, 6);
  if (LAST == TLASTITEM::MINHEIGHT) L.R(ALTIMIN, 12, 3);
}

}  // namespace

TPROGNOSRESULT PROGNOSRUN(char CASEID, int SECTION) {
  const TCASE& CS = CASEID == 'A' ? CASEA : CASEB;
  const bool MERIDIAN = CS.MERIDIAN;
  const bool DRAG = SECTION == 124;
  TPROGNOSRESULT RES;

  // The start and finish in UTC; the state from the elements of the true
  // equator of the start, through a condition vector and back.
  const long double TMJS = FROMDATETOMJD(CS.NDS, CS.NMS, CS.NYS, CS.KHS, CS.KMS, CS.SECS);
  const long double TMJF = FROMDATETOMJD(CS.NDF, CS.NMF, CS.NYF, CS.KHF, CS.KMF, CS.SECF);
  TVECT3 POSE{{FROMPERIODTOA(CS.PERIOD), CS.ECCEN, CS.INCLIN}};
  TVECT3 ANGE{{CS.ANODE, CS.ARGPER, CS.MANOM}};
  TVECT3 VECR, VECV, RECR, RECV;
  FROMKEPLERTOCART(POSE, ANGE, VECR, VECV);
  TCONDVECT CV0;
  TOCONDVECT(MERIDIAN, VECR, VECV, CV0);
  FROMCONDVECT(MERIDIAN, CV0, RECR, RECV);

  // Into the fixed system of J2000.0.
  long double TDT, TDB, DELUT;
  TRANSUTCTOTDT(TMJS, TDT, DELUT);
  TRANSTDTTOTDB(TDT, TDB);
  TMATR33 TRUECEL;
  FROMTRUETOFIXEQUM(TDB, TRUECEL);
  MULTMATRVEC(TRUECEL, RECR, VECR);
  MULTMATRVEC(TRUECEL, RECV, VECV);

  // Force model: all forces (EVERINIT selects them), radiation pressure or
  // drag only in their sections.
  HARMCSVALUE();
  SATREFLCOEF = SECTION == 123 ? TOGETREFLVALUE(1.1L, 2.0L, 400.0L) : 0.0L;
  SATBALLCOEF = DRAG ? TOGETBALLVALUE(5.0L, 400.0L) : 0.0L;
  if (DRAG) ALTIMIN = POSE[1];  // above every height of the run
  const long double STEP = CS.STEP;
  EVERINIT();
  EVERCOEFNULLO();
  long double TBEG = 0.0L, TEND = TMJS;
  TVECT3 RBEG, VBEG, REND = VECR, VEND = VECV;

  LINE().T("  InPut");
  if (SECTION == 123)
    LINE().T("   ").R(SATREFLCOEF * 1000000.0L, 19, 12).T("  efficient coefficient of reflection in mm/s^2");
  if (DRAG) LINE().T("  ").R(SATBALLCOEF * 0.000001L, 12, 6).T("  ballistic coefficient");
  WRITECIVILDATE("  start moment", CS.NDS, CS.NMS, CS.NYS, CS.KHS, CS.KMS, CS.SECS);
  WRITEMEANEQUPOS(TMJS, VECR, VECV);
  WRITECONDVECT(MERIDIAN, CV0);
  WRITECIVILDATE("  finish moment", CS.NDF, CS.NMF, CS.NYF, CS.KHF, CS.KMF, CS.SECF);
  LINE().T("  OutPut");
  LINE().T("  parameters in listing:");
  LINE().T("  moment in DAY from the start moment   D");
  LINE().T("  semi-major axis in km                 a");
  LINE().T("  eccentricity                          e");
  LINE().T("  inclination in degree                 i");
  LINE().T("  the ascending node in degree         OM");
  LINE().T("  the argument of perigei in degree    om");
  LINE().T(DRAG ? "  the minimum height of fly in km    Hmin" : "  the mean anomaly in degree            M");
  {
    LINE L;
    L.T("  D").C('a', 14).C('e', 14).C('i', 11).T("OM", 13).T("om", 12);
    if (DRAG)
      L.T("Hmin", 12);
    else
      L.C('M', 12);
  }

  // Integrate, a table line at the end of every whole day of steps; the
  // finish state from the polynomial of the step that contains it.
  std::uint16_t MPRT = 0;
  TVECT3 POSK, ANGK;
  FROMCARTTOKEPLER(REND, VEND, POSK, ANGK);
  WRITEELEMLINE(ROUNDED(TEND - TMJS), POSK, ANGK, DRAG ? TLASTITEM::NONE : TLASTITEM::MEANANOMALY);
  ++RES.NTABLELINES;
  while (TEND < TMJF) {
    POSVELEVERGRATOR(STEP, TBEG, RBEG, VBEG, TEND, REND, VEND);
    ++RES.NSTEPS;
    MPRT = static_cast<std::uint16_t>(MPRT + 1);
    if (MPRT == CS.NDAY) {
      FROMCARTTOKEPLER(REND, VEND, POSK, ANGK);
      WRITEELEMLINE(ROUNDED(TEND - TMJS), POSK, ANGK,
                    DRAG ? TLASTITEM::MINHEIGHT : TLASTITEM::MEANANOMALY);
      ++RES.NTABLELINES;
      if (DRAG) ALTIMIN = POSK[1];
      MPRT = 0;
    }
    if (TBEG <= TMJF && TMJF <= TEND) {
      RES.STER = (TMJF - TBEG) * 86400.0L;
      CLCVECTFROMPOLINOM(RES.STER, RBEG, VBEG, RECR, RECV);
    }
  }

  // The finish: its civil date recomputed from the MJD, the state in the
  // true system of the finish and its condition vector.
  int NDF = 0, NMF = 0, NYF = 0, KHF = 0, KMF = 0;
  long double SECF = 0.0L;
  TRANSMJDTODATE(TMJF, NDF, NMF, NYF, KHF, KMF, SECF);
  TRANSUTCTOTDT(TMJF, TDT, DELUT);
  TRANSTDTTOTDB(TDT, TDB);
  TMATR33 CELTRUE;
  FROMFIXTOTRUEEQUM(TDB, CELTRUE);
  MULTMATRVEC(CELTRUE, RECR, VECR);
  MULTMATRVEC(CELTRUE, RECV, VECV);
  TCONDVECT CV1;
  TOCONDVECT(MERIDIAN, VECR, VECV, CV1);

  LINE().T("   Our result");
  WRITEMEANEQUPOS(TMJF, RECR, RECV);
  LINE().T("   ").R(TMJF, 19, 10).T("  finish moment in modified julian day");
  WRITECARTSTATE(VECR, VECV);
  EMPTYLINE();
  WRITECIVILDATE("  finish moment", NDF, NMF, NYF, KHF, KMF, SECF);
  WRITECONDVECT(MERIDIAN, CV1);
  return RES;
}

// Cases A and B under gravity (harmonics to degree 12), Moon and Sun.
void FORJOB122() {
  EMPTYLINE();
  LINE().T("  12.2 To prognos by numeric integration");
  PROGNOSRUN('A', 122);
  PROGNOSRUN('B', 122);
}

}  // namespace satastro
