#include "unjobwrt.h"

#include <any>
#include <cstdint>
#include <string>

#include <satastro/momentfeed.h>
#include <satastro/uneverim.h>
#include <satastro/unevprog.h>
#include <satastro/unforatm.h>
#include <satastro/unforces.h>
#include <satastro/unfordat.h>
#include <satastro/unforfun.h>
#include <satastro/unforkep.h>
#include <satastro/unformun.h>
#include <satastro/unfornut.h>
#include <satastro/unforpnm.h>
#include <satastro/unforrom.h>
#include <satastro/unforsit.h>
#include <satastro/unforsop.h>
#include <satastro/unfortim.h>
#include <satastro/unforvec.h>
#include <satastro/unharmcs.h>
#include <satastro/unmathfn.h>
#include "unjoblst.h"
#include "unjobpar.h"

namespace satastro {

// ==========================================================================
// Inputs: moments, example states, condition vectors, rounding
// ==========================================================================

TMOMENTS MOMENTSOFUTC(long double UTC) {
  TMOMENTS M;
  M.UTC = UTC;
  TRANSUTCTOTDT(M.UTC, M.TT, M.DT);
  TRANSTDTTOTDB(M.TT, M.TDB);
  return M;
}

TMOMENTS CIVILMOMENT(int ND, int NM, int NY, int KH, int KM, long double SEC) {
  return MOMENTSOFUTC(FROMDATETOMJD(ND, NM, NY, KH, KM, SEC));
}

void STATEFROMELEMENTS(const TEXAMPLEORBIT& X, TVECT3& VECR, TVECT3& VECV) {
  const TVECT3 POSE{{FROMPERIODTOA(X.PERIOD), X.ECCEN, X.INCLIN}};
  const TVECT3 ANGE{{X.NODE, X.ARGPER, X.MANOM}};
  unsigned char NITER = 0;  // not shown; the X form leaves NUMITERE alone, for the runs on threads
  FROMKEPLERTOCARTX(POSE, ANGE, VECR, VECV, NITER);
}

void TOGETEXAMPLESTATE110(int NEXAMPLE, TVECT3& VECR, TVECT3& VECV) {
  static constexpr TEXAMPLEORBIT EXAMPLES[NUMEXAMPLES110] = {
      {86000.0L, 0.03L, 1.2L, 172.1L, 215.0L, 150.0L},
      {41000.0L, 0.65L, 64.3L, 172.1L, 315.0L, 81.0L},
  };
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
  const long double R = xm::intpart(X + (X < 0.0L ? -0.5L : 0.5L));
  return xm::fits_int64(R) ? static_cast<long long>(R) : 0;
}

// ==========================================================================
// Blocks: whole lines through LINE
// ==========================================================================

namespace {

// "  moment in terrestrial time scale", "  " [TDT 19:8] "  day with part in
// TT scale".
void WRITETTLINES(long double TDT) {
  LINE().T("  moment in terrestrial time scale");
  LINE().T("  ").R(TDT, 19, 8).T("  day with part in TT scale");
}

// The mean and the true sidereal time in radians [19:12], four lines.
void WRITESIDEREALTIMES(long double GMST, long double GAST) {
  LINE().T("  Greenwich mean sidereal time");
  LINE().T("  ").R(GMST, 19, 12).T("  in radian");
  LINE().T("  Greenwich true sidereal time");
  LINE().T("  ").R(GAST, 19, 12).T("  in radian");
}

}  // namespace

void WRITEVECT(const TVECT3& X) {
  static const char* const ROWNAME[3] = {"  1", "  2", "  3"};
  for (int I = 1; I <= 3; ++I) LINE().T(ROWNAME[I - 1]).R(X[I], 20, 6);
}

void WRITERECT(const TVECT3& X) {
  LINE().T("  ").R(X[1], 19, 3).T("  x coordinate in km");
  LINE().T("  ").R(X[2], 19, 3).T("  y coordinate in km");
  LINE().T("  ").R(X[3], 19, 3).T("  z coordinate in km");
}

void WRITECARTSTATE(const TVECT3& R, const TVECT3& V, int RD, int VD) {
  LINE().T("   ").R(R[1], 19, RD).T("  x  coordinate in km");
  LINE().T("   ").R(R[2], 19, RD).T("  y  coordinate in km");
  LINE().T("   ").R(R[3], 19, RD).T("  z  coordinate in km");
  LINE().T("   ").R(V[1], 19, VD).T("  vx velocity in km/s");
  LINE().T("   ").R(V[2], 19, VD).T("  vy velocity in km/s");
  LINE().T("   ").R(V[3], 19, VD).T("  vz velocity in km/s");
}

void WRITESTATE(long double UTC, const TVECT3& R, const TVECT3& V) {
  LINE().T("   ").R(UTC, 19, 8).T("  moment in UTC scale");
  WRITECARTSTATE(R, V, 6, 9);
}

void WRITEMEANEQUPOS(long double TA, const TVECT3& XA, const TVECT3& VA) {
  const TMOMENTS M = MOMENTSOFUTC(TA);
  TMATR33 PM;
  CLCPRECMATR(MJD2000, M.TDB, PM);
  TVECT3 XB, VB;
  MULTMATRVEC(PM, XA, XB);
  MULTMATRVEC(PM, VA, VB);
  LINE().T("  position and velocity refer to mean equator");
  LINE().T("   ").R(TA, 19, 10).T("  moment in modified julian day");
  WRITECARTSTATE(XB, VB, 3, 6);
}

void WRITEACCELMM(const TVECT3& F) {
  LINE().T("   ").R(F[1] * 1000000.0L, 19, 9).T("  x component in milimetre per s^2");
  LINE().T("   ").R(F[2] * 1000000.0L, 19, 9).T("  y component in milimetre per s^2");
  LINE().T("   ").R(F[3] * 1000000.0L, 19, 9).T("  z component in milimetre per s^2");
}

void WRITECONDVECTOR(const char* HEADING, bool MERIDIAN, const TCONDVECT& C) {
  LINE().T(HEADING);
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

void WRITECIVILDATE(int ND, int NM, int NY, int KH, int KM, long double SEC) {
  LINE().T("  Moscow decret winter time");
  LINE().T("  ").N(ND, 10).T("      day");
  LINE().T("  ").N(NM, 10).T("      month");
  LINE().T("  ").N(NY, 10).T("      year");
  LINE().T("  ").N(KH, 10).T("      hour");
  LINE().T("  ").N(KM, 10).T("      minute");
  LINE().T("  ").R(SEC, 14, 3).T("  second");
}

void WRITEDATEANDDUT(int ND, int NM, int NY, int KH, int KM, long double SEC, long double DUT) {
  WRITECIVILDATE(ND, NM, NY, KH, KM, SEC);
  LINE().T("  universal time correction UT1-UTC");
  LINE().T("  ").R(DUT, 14, 3).T("  second of time");
}

void WRITEUTCMOMENT(long double UTC) {
  LINE().T("  moment in modified julian day");
  LINE().T("  ").R(UTC, 19, 8).T("  day with part in UTC scale");
}

void WRITETTMOMENT(const TMOMENTS& M) {
  LINE().T("  UTC moment in modified julian day");
  LINE().T("  ").R(M.UTC, 19, 8).T("  day with part in UTC scale");
  LINE().T("   TT moment in modified julian day");
  LINE().T("  ").R(M.TT, 19, 8).T("  day with part in  TT scale");
  LINE().T("  ").R(M.DT * SECDAY, 19, 5).T("  correction (TT-UTC) in second");
}

void WRITETDBMOMENT(const TMOMENTS& M) {
  WRITETTMOMENT(M);
  LINE().T("  TDB moment in modified julian day");
  LINE().T("  ").R(M.TDB, 19, 8).T("  day with part in TDB scale");
  LINE().T("  ").R((M.TDB - M.TT) * SECDAY, 19, 5).T("  correction (TDB-TT) in second");
}

void WRITETDBINPUT(long double T) {
  LINE().T("  ").R(T, 19, 8).T("  TDB moment in modified julian day");
}

void WRITEMOMENTS(const TMOMENTS& M) {
  WRITEUTCMOMENT(M.UTC);
  WRITETTLINES(M.TT);
  LINE().T("  moment in barycentric dynamic scale");
  LINE().T("  ").R(M.TDB, 19, 8).T("  day with part in TDB scale");
}

void WRITESIDEREAL(long double UTC, long double TDT, long double EP, long double DP, long double GMST,
                   long double GAST) {
  WRITEUTCMOMENT(UTC);
  WRITETTLINES(TDT);
  LINE().T("  ").R(EP * RADSEC, 19, 3).T("  obliquity in second of arc");
  LINE().T("  ").R(DP * RADSEC, 19, 3).T("  d(psi)    in second of arc");
  WRITESIDEREALTIMES(GMST, GAST);
}

void WRITESIDEREALMOMENT(long double UTC, long double DELUT, long double TDT, long double TEPH,
                         long double GMST, long double GAST) {
  WRITEUTCMOMENT(UTC);
  LINE().T("  universal time correction UT1-UTC");
  LINE().T("  ").R(DELUT, 14, 3).T("  second of time");
  WRITETTLINES(TDT);
  LINE().T("  moment in ephemeris time scale");
  LINE().T("  ").R(TEPH, 19, 8).T("  day with part in TDB scale");
  WRITESIDEREALTIMES(GMST, GAST);
}

void WRITENUTATION(long double X, long double Y) {
  LINE().T("  nutation parameters in radian  and second of arc");
  LINE().T("  ").R(X, 19, 15).R(X * RADSEC, 19, 5).T("  d(psi)");
  LINE().T("  ").R(Y, 19, 15).R(Y * RADSEC, 19, 5).T("  d(epsilon)");
}

void WRITEECLIPTIC(const char* BODY, long double AL, long double AB, long double AR, long double K) {
  LINE().T(std::string("  geocentric ecliptic position of the ") + BODY);
  LINE().T("  ").R(AL, 19, 9).R(AL * RADGRA, 19, 6).T("  longitude radian degree");
  LINE().T("  ").R(AB, 19, 9).R(AB * RADGRA, 19, 6).T("   latitude radian degree");
  LINE().T("  ").R(AR * K, 19, 3).T("  range in km");
}

void WRITEELEMHEAD(char UNIT, bool HMIN) {
  const bool HOURS = UNIT == 'H';
  LINE().T("  parameters in listing:");
  LINE().T(HOURS ? "  moment in HOUR from the start moment  H" : "  moment in DAY from the start moment   D");
  LINE().T("  semi-major axis in km                 a");
  LINE().T("  eccentricity                          e");
  LINE().T("  inclination in degree                 i");
  LINE().T("  the ascending node in degree         OM");
  LINE().T("  the argument of perigei in degree    om");
  LINE().T(HMIN ? "  the minimum height of fly in km    Hmin" : "  the mean anomaly in degree            M");
  LINE L;
  L.T(HOURS ? "  H" : "  D").C('a', 14).C('e', 14).C('i', 11).T("OM", 13).T("om", 12);
  if (HMIN)
    L.T("Hmin", 12);
  else
    L.C('M', 12);
}

void WRITEELEMLINE(long long N, const TVECT3& POSK, const TVECT3& ANGK, TELEMLAST LAST, long double HEIGHT) {
  LINE L;
  L.N(N, 3).R(POSK[1], 14, 6).R(POSK[2], 14, 10).R(POSK[3], 11, 6).R(ANGK[1], 13, 6).R(ANGK[2], 12, 6);
  if (LAST == TELEMLAST::MEANANOMALY) L.R(ANGK[3], 12, 6);
  if (LAST == TELEMLAST::HEIGHT) L.R(HEIGHT, 12, 3);
}

// ==========================================================================
// Shared section bodies of chapters 3 to 12
// ==========================================================================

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

// One line of the table at step NSTEP (moment T, state R, V). With drag it
// shows the lowest height the drag met since the last line (D.ALTIMIN),
// then starts the next day's lowest height from the semi-major axis.
void WRITEDAYLINE(const TTABLE& TAB, TDRAGSTATE& D, long NSTEP, long double T, const TVECT3& R,
                  const TVECT3& V) {
  TVECT3 POSK, ANGK;
  FROMCARTTOKEPLER(R, V, POSK, ANGK);
  const TELEMLAST LAST = !TAB.DRAG ? TELEMLAST::MEANANOMALY : NSTEP == 0 ? TELEMLAST::NONE : TELEMLAST::HEIGHT;
  WRITEELEMLINE(ROUNDED(T - TAB.TMJS), POSK, ANGK, LAST, D.ALTIMIN);
  if (TAB.DRAG && NSTEP != 0) D.ALTIMIN = POSK[1];
}

// The key letter of a case's run ahead: 'A', or 'B' for every other CASEID
// (PROGNOSRUN treats them alike).
char AHEADCASE(char CASEID) { return CASEID == 'A' ? 'A' : 'B'; }

}  // namespace

TPROGNOSRESULT PROGNOSRUN(char CASEID, int SECTION) {
  std::any AHEAD;
  if (PRINTAHEAD(SECTION, AHEADCASE(CASEID), AHEAD)) return std::any_cast<TPROGNOSRESULT>(AHEAD);
  return COMPUTEPROGNOSRUN(CASEID, SECTION);
}

bool STARTPROGNOSAHEAD(char CASEID, int SECTION, std::shared_ptr<TMOMENTFEED> FEED, int READER) {
  const bool STARTED = STARTAHEAD(SECTION, AHEADCASE(CASEID), [CASEID, SECTION, FEED, READER] {
    return std::any(COMPUTEPROGNOSRUN(CASEID, SECTION, FEED, READER));
  });
  if (!STARTED && FEED) FEED->LEAVE(READER);  // no run to read it: the others must not wait for this one
  return STARTED;
}

namespace {

const TCASE& PROGNOSCASE(char CASEID) { return CASEID == 'A' ? CASEA : CASEB; }

// The finish moment of a case, MJD UTC.
long double FINISHMJD(const TCASE& CS) { return FROMDATETOMJD(CS.NDF, CS.NMF, CS.NYF, CS.KHF, CS.KMF, CS.SECF); }

// The helper threads of a feed: two, so that together they form a step's
// moments faster than a trajectory takes the step.
constexpr int FEEDHELPERS = 2;

// Leaves a reader of a feed when the run ends, however it ends.
struct TFEEDREADING {
  TMOMENTFEED& FEED;
  int READER;
  ~TFEEDREADING() { FEED.LEAVE(READER); }
};

}  // namespace

std::shared_ptr<TMOMENTFEED> PROGNOSFEED(char CASEID, int READERS) {
  const TCASE& CS = PROGNOSCASE(CASEID);
  const TMOMENTS MS = CIVILMOMENT(CS.NDS, CS.NMS, CS.NYS, CS.KHS, CS.KMS, CS.SECS);
  return std::make_shared<TMOMENTFEED>(EVERSTEPMOMENTS(EVERTABLES, MS.UTC, FINISHMJD(CS), CS.STEP), 8, READERS,
                                       FEEDHELPERS);
}

TPROGNOSRESULT COMPUTEPROGNOSRUN(char CASEID, int SECTION, std::shared_ptr<TMOMENTFEED> FEED, int READER) {
  const TCASE& CS = PROGNOSCASE(CASEID);
  const bool MERIDIAN = CS.MERIDIAN;
  const bool DRAG = SECTION == 124;
  if (!FEED) {
    FEED = PROGNOSFEED(CASEID, 1);
    READER = 0;
  }
  const TFEEDREADING READING{*FEED, READER};

  // The start and finish in UTC; the state from the elements of the true
  // equator of the start, through a condition vector and back.
  const TMOMENTS MS = CIVILMOMENT(CS.NDS, CS.NMS, CS.NYS, CS.KHS, CS.KMS, CS.SECS);
  const long double TMJS = MS.UTC;
  const long double TMJF = FINISHMJD(CS);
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

  // Force model: all forces, radiation pressure or drag only in their
  // sections; the run's own model, drag diagnostics, moment cache and
  // integrator state, so that it touches no store of the library.
  TFORCEMODEL MODEL;
  MODEL.CHARSELF = 'A';
  HARMCSVALUEX(MODEL.HARM);
  MODEL.SATREFLCOEF = SECTION == 123 ? TOGETREFLVALUE(1.1L, 2.0L, 400.0L) : 0.0L;
  MODEL.SATBALLCOEF = DRAG ? TOGETBALLVALUE(5.0L, 400.0L) : 0.0L;
  TDRAGSTATE DRAGSTATE;
  if (DRAG) DRAGSTATE.ALTIMIN = FROMPERIODTOA(CS.ORBIT.PERIOD);  // above every height of the run
  TMOMENTCACHE CACHE;
  TFORCECONTEXT CONTEXT{&MODEL, &CACHE, &DRAGSTATE};
  TEVERSTATE STATE;
  // Other cores form the moment work of the coming steps (the same bits as
  // the integrator's own; without a thread to be had it forms them itself).
  CACHE.FEED = FEED.get();
  CACHE.FEEDREADER = READER;

  LINE().T("  InPut");
  if (SECTION == 123)
    LINE().T("   ").R(MODEL.SATREFLCOEF * 1000000.0L, 19, 12).T("  efficient coefficient of reflection in mm/s^2");
  if (DRAG) LINE().T("  ").R(MODEL.SATBALLCOEF * 0.000001L, 12, 6).T("  ballistic coefficient");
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
  EVERPROGNOSX(STATE, FORCERIGHTHAND(CONTEXT), TMJS, VECR, VECV, TMJF, CS.STEP, CS.NDAY,
               [&TAB, &DRAGSTATE](long NSTEP, long double T, const TVECT3& R, const TVECT3& V) {
                 WRITEDAYLINE(TAB, DRAGSTATE, NSTEP, T, R, V);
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
