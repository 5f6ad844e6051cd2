// The blocks of lines that more than one section prints: states, moments,
// civil dates, condition vectors, accelerations and the element tables.
// Each block writes whole lines through LINE; the number formats are given
// as [X W:D] (a field of W characters, D decimals).
#pragma once

#include <satastro/uncontyp.h>
#include "unjobinp.h"

namespace satastro {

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

}  // namespace satastro
