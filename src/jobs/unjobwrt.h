// The shared layer of the listing, below the sections and above the line
// writer (unjoblst): the inputs that several sections compute alike, the
// blocks of lines that more than one section prints, and the section bodies
// that more than one section runs.
#pragma once

#include <memory>

#include <satastro/momentfeed.h>
#include <satastro/uncontyp.h>

namespace satastro {

// ==========================================================================
// Inputs: the time scales of a civil moment, a state from example elements,
// condition vectors of either kind, and the rounding of a table's moment
// column. Nothing here writes to the listing.
// ==========================================================================

// A moment in the four scales of the listing, all MJD (days) except DT.
struct TMOMENTS {
  long double UTC = 0.0L;  // coordinated universal time
  long double TT = 0.0L;   // terrestrial time
  long double DT = 0.0L;   // TT - UTC, days
  long double TDB = 0.0L;  // barycentric dynamical time
};

// The moment UTC (MJD) taken to TT (TRANSUTCTOTDT) and on to TDB
// (TRANSTDTTOTDB).
TMOMENTS MOMENTSOFUTC(long double UTC);

// The civil moment (Moscow decree winter time, as FROMDATETOMJD takes it)
// in the four scales: MOMENTSOFUTC of its MJD.
TMOMENTS CIVILMOMENT(int ND, int NM, int NY, int KH, int KM, long double SEC);

// Keplerian elements of an example orbit: the orbital period in seconds
// (which gives the semi-major axis), the eccentricity and the angles in
// degrees.
struct TEXAMPLEORBIT {
  long double PERIOD, ECCEN, INCLIN, NODE, ARGPER, MANOM;
};

// Position VECR (km) and velocity VECV (km/s) of the example orbit X in the
// frame its elements refer to: FROMKEPLERTOCART with the semi-major axis
// FROMPERIODTOA(X.PERIOD).
void STATEFROMELEMENTS(const TEXAMPLEORBIT& X, TVECT3& VECR, TVECT3& VECV);

// The number of example orbits of chapter 11.
inline constexpr int NUMEXAMPLES110 = 2;

// The state of example orbit NEXAMPLE of chapter 11 (2, or else 1): a
// nearly equatorial near-geostationary orbit and an eccentric inclined one.
void TOGETEXAMPLESTATE110(int NEXAMPLE, TVECT3& VECR, TVECT3& VECV);

// A condition vector: range (km), speed (km/s) and four angles (radians).
struct TCONDVECT {
  long double DIST = 0.0L, VELT = 0.0L, THET = 0.0L, INCL = 0.0L, NODE = 0.0L, ARGU = 0.0L;
};

// The meridian (MERIDIAN true, CARTTOCONZ) or equator (CARTTOCOND)
// condition vector of the state (R, V).
void TOCONDVECT(bool MERIDIAN, const TVECT3& R, const TVECT3& V, TCONDVECT& C);

// The state of the meridian (CONZTOCART) or equator (CONDTOCART) condition
// vector C.
void FROMCONDVECT(bool MERIDIAN, const TCONDVECT& C, TVECT3& R, TVECT3& V);

// The nearest integer to X, halves away from zero; 0 outside the 64-bit
// range and for NaN (no table of the listing counts that far).
long long ROUNDED(long double X);

// ==========================================================================
// Blocks: states, moments, civil dates, condition vectors, accelerations and
// the element tables. Each block writes whole lines through LINE; the number
// formats are given as [X W:D] (a field of W characters, D decimals).
// ==========================================================================

// ------------------------------------------------------------ vectors, states

// Vector block, three lines: "  i" followed by [X[i] 20:6], i = 1, 2, 3.
void WRITEVECT(const TVECT3& X);

// Rectangular block, three lines: "  " [X[i] 19:3] "  x coordinate in km"
// (y, z).
void WRITERECT(const TVECT3& X);

// State block, six lines: "   " [R[i] 19:RD] "  x  coordinate in km" (y,
// z), then "   " [V[i] 19:VD] "  vx velocity in km/s" (vy, vz).
void WRITECARTSTATE(const TVECT3& R, const TVECT3& V, int RD, int VD);

// Block S, seven lines: "   " [UTC 19:8] "  moment in UTC scale", then the
// state block of (R, V) with 6 and 9 decimals.
void WRITESTATE(long double UTC, const TVECT3& R, const TVECT3& V);

// The state (XA km, VA km/s) of the fixed system (J2000.0) at the moment TA
// (MJD, UTC), precessed to the mean equator and equinox of TA (with TA taken
// to TDB), printed as
//   "  position and velocity refer to mean equator"
//   "   " [TA 19:10] "  moment in modified julian day"
//   and the state block with 3 and 6 decimals.
void WRITEMEANEQUPOS(long double TA, const TVECT3& XA, const TVECT3& VA);

// Block G, three lines: the components of F (km/s^2) in mm/s^2 as
// "   " [F[i]*1000000 19:9] "  x component in milimetre per s^2" (y, z).
void WRITEACCELMM(const TVECT3& F);

// Condition vector block, seven lines: HEADING, range and speed, then each
// angle in radians [19:10] and degrees [19:6]. MERIDIAN selects the labels
// of the meridian vector (the starred angles).
void WRITECONDVECTOR(const char* HEADING, bool MERIDIAN, const TCONDVECT& C);

// ----------------------------------------------------------- dates, moments

// Civil date block, seven lines: "  Moscow decret winter time", then day,
// month, year, hour and minute as "  " [N 10] "      day" (and so on) and
// the seconds as "  " [SEC 14:3] "  second".
void WRITECIVILDATE(int ND, int NM, int NY, int KH, int KM, long double SEC);

// The civil date block, then the universal time correction UT1 - UTC DUT
// in seconds [14:3] (nine lines).
void WRITEDATEANDDUT(int ND, int NM, int NY, int KH, int KM, long double SEC, long double DUT);

// Two lines: "  moment in modified julian day", "  " [UTC 19:8]
// "  day with part in UTC scale".
void WRITEUTCMOMENT(long double UTC);

// TT block, five lines: the UTC moment M.UTC and the TT moment M.TT as
// [X 19:8], and TT - UTC in seconds as [X 19:5].
void WRITETTMOMENT(const TMOMENTS& M);

// TDB block, eight lines: the TT block, the TDB moment [19:8] and TDB - TT
// in seconds [19:5].
void WRITETDBMOMENT(const TMOMENTS& M);

// One line: "  " [T 19:8] "  TDB moment in modified julian day".
void WRITETDBINPUT(long double T);

// Time block, six lines: the moment in UTC, TT and TDB as [X 19:8].
void WRITEMOMENTS(const TMOMENTS& M);

// Sidereal output block, ten lines: the UTC and TT moments [19:8], the mean
// obliquity EP and the nutation in longitude DP in arcseconds [19:3], and
// the mean and true sidereal times GMST and GAST in radians [19:12].
void WRITESIDEREAL(long double UTC, long double TDT, long double EP, long double DP, long double GMST,
                   long double GAST);

// Time block of a moment with sidereal times, twelve lines: the UTC moment
// [19:8], UT1 - UTC DELUT in seconds [14:3], the TT and TDB moments [19:8],
// and the mean and true sidereal times GMST and GAST in radians [19:12].
void WRITESIDEREALMOMENT(long double UTC, long double DELUT, long double TDT, long double TEPH,
                         long double GMST, long double GAST);

// ------------------------------------------------------------ other blocks

// Nutation lines, three: a heading, then the nutation in longitude X and in
// obliquity Y, each in radians [19:15] and in arcseconds [19:5].
void WRITENUTATION(long double X, long double Y);

// Ecliptic block, four lines: the title naming BODY ("Moon" or "Sun"), the
// longitude AL and latitude AB in radians [19:9] and degrees [19:6], and the
// range AR * K in km [19:3] (K = 1 for km, ASTRUNIT for au).
void WRITEECLIPTIC(const char* BODY, long double AL, long double AB, long double AR, long double K);

// The head of an element table, nine lines: "  parameters in listing:", the
// legend of the columns and the column line. UNIT 'H': the first column
// counts hours ("  H", "moment in HOUR ..."), otherwise days ("  D"). HMIN:
// the last column is the lowest height of the day instead of the mean
// anomaly.
void WRITEELEMHEAD(char UNIT, bool HMIN);

// What an element-table line ends with.
enum class TELEMLAST { MEANANOMALY, HEIGHT, NONE };

// Element-table line: [N 3], a [14:6], e [14:10], i [11:6], node [13:6],
// argument of perigee [12:6] (POSK, ANGK as FROMCARTTOKEPLER gives them),
// then the mean anomaly [12:6], the height HEIGHT [12:3] or nothing.
void WRITEELEMLINE(long long N, const TVECT3& POSK, const TVECT3& ANGK, TELEMLAST LAST,
                   long double HEIGHT = 0.0L);

// ==========================================================================
// Shared section bodies: each section prints its title, sets its constants
// and calls one of these, then prints what is its own. Chapters 3 and 4: a
// civil moment in the time scales; chapter 5: true sidereal time; chapter 6:
// the inputs of the frame matrices; chapter 7: a position of the Moon or the
// Sun; chapter 9: a single-force example; chapter 11: the condition-vector
// examples; chapter 12: the orbit prediction.
// ==========================================================================

// Sections 3.3, 3.4, 4.1 and 4.2: "  InPut", the civil date block, "  OutPut"
// and the TT block (with TDB also the TDB block) of that moment; returns the
// moment in the four scales (CIVILMOMENT).
TMOMENTS WRITECIVILMOMENT(int ND, int NM, int NY, int KH, int KM, long double SEC, bool TDB);

// Sections 5.4 and 5.5: the input block (the civil date and UT1 - UTC
// DELUT) and the output block of the true sidereal time of that moment, with
// the mean obliquity and the nutation in longitude of its equation of the
// equinoxes.
void WRITETRUESIDEREAL(int ND, int NM, int NY, int KH, int KM, long double SEC, long double DELUT);

// Sections 6.1 to 6.3: "  InPut", the TDB block of the moment M and the
// precession matrix from J2000.0 to M.TDB; with NUTATION also the nutation
// matrix of M.TDB.
void WRITEEQUATORINPUT(const TMOMENTS& M, bool NUTATION);

// A frame matrix of a TDB moment: (TDB, matrix).
using TFRAMEMATRFUNC = void (*)(long double T, TMATR33& P);

// Sections 6.1 to 6.3: the line HEADING and the matrix FUNC(T) [20:15],
// without the column line.
void WRITEFRAMEMATR(const char* HEADING, TFRAMEMATRFUNC FUNC, long double T);

// Sections 6.4 and 6.5: "  InPut" and the time block with the sidereal
// times of the moment M with UT1 - UTC DELUT; returns the matrix P from the
// fixed celestial to the terrestrial system at that moment (FROMFIXTOTERRAM,
// whose TDB the block shows).
void WRITETERRAINPUT(const TMOMENTS& M, long double DELUT, TMATR33& P);

// An ecliptic position routine of the Moon or the Sun: (TDB, longitude,
// latitude, range).
using TECLIPTICFUNC = void (*)(long double T, long double& AL, long double& AB, long double& AR);

// Sections 7.1 to 7.6: the ecliptic position of BODY by POSFUNC at M.TDB,
// its range AR times K in km (K = 1 for km, ASTRUNIT for au). Without
// FIXED: "  InPut", the moments, "  OutPut", the ecliptic block. With FIXED
// the ecliptic block is input too and the output is the position in the
// fixed system of J2000.0 (BRMFIXPOS of the range in km).
void WRITEBODYPOSITION(const TMOMENTS& M, TECLIPTICFUNC POSFUNC, const char* BODY, long double K, bool FIXED);

// Sections 9.2 and 9.3: one example of a single force: the state from the
// elements X, the acceleration of the force CHF alone (TOSELECTFORCE) at
// the moment UTC, then "  InPut", block S, "  OutPut", the line HEADING and
// the acceleration in mm/s^2.
void WRITEFORCEEXAMPLE(char CHF, long double UTC, const TEXAMPLEORBIT& X, const char* HEADING);

// Sections 11.2 and 11.3: for each example orbit of the chapter
// (TOGETEXAMPLESTATE110) its meridian (MERIDIAN) or equator condition vector
// as input and the state rebuilt from it as output.
void WRITECONDVECTTOSTATE(bool MERIDIAN);

// Sections 11.4 and 11.5: for each example orbit of the chapter its state as
// input and its meridian (MERIDIAN) or equator condition vector as output.
void WRITESTATETOCONDVECT(bool MERIDIAN);

// What one prediction did, for its callers' checks (the sections ignore it).
struct TPROGNOSRESULT {
  int NSTEPS = 0;           // integration steps taken
  int NTABLELINES = 0;      // element-table lines printed, the one of day 0 included
  long double STER = 0.0L;  // seconds into the last step of the finish moment
};

// Sections 12.2 to 12.4: one prediction run with its whole listing (from
// "  InPut" on).
//  CASEID 'A': the near-geostationary orbit, meridian condition vector,
//              steps of 900 s; 'B': the eccentric orbit, equator condition
//              vector, steps of 300 s (any other character counts as 'B').
//  SECTION 122: no radiation pressure, no drag; 123: with radiation
//              pressure; 124: with drag, and the lowest height of each day.
// The text and result of the run started ahead for (CASEID, SECTION) by
// STARTPROGNOSAHEAD when there is one, else COMPUTEPROGNOSRUN.
TPROGNOSRESULT PROGNOSRUN(char CASEID, int SECTION);

// The prediction run computed on the calling thread. It uses only its own
// force model, drag diagnostics, moment cache and integrator state, no store
// of the library, so runs may go on threads of their own beside each other
// and beside the rest of the listing.
//
// The moment work of its steps comes from FEED, as reader READER, when
// given (the feed of the case, shared by its runs, which take the same
// moments), else from a feed of its own; the run leaves its reader when it
// ends, however it ends.
TPROGNOSRESULT COMPUTEPROGNOSRUN(char CASEID, int SECTION, std::shared_ptr<TMOMENTFEED> FEED = nullptr,
                                 int READER = 0);

// A feed of the steps of case CASEID's prediction for READERS runs: helper
// threads forming the moment work of the coming steps.
std::shared_ptr<TMOMENTFEED> PROGNOSFEED(char CASEID, int READERS);

// Starts COMPUTEPROGNOSRUN(CASEID, SECTION, FEED, READER) ahead, on a thread
// of its own, for PROGNOSRUN to print; true when it was started (when it
// was not, the reader READER has left FEED).
bool STARTPROGNOSAHEAD(char CASEID, int SECTION, std::shared_ptr<TMOMENTFEED> FEED = nullptr, int READER = 0);

}  // namespace satastro
