// Section bodies that more than one section runs: each section prints its
// title, sets its constants and calls one of these, then prints what is its
// own. Chapters 3 and 4: a civil moment in the time scales; chapter 5: true
// sidereal time; chapter 6: the inputs of the frame matrices; chapter 7: a
// position of the Moon or the Sun; chapter 9: a single-force example;
// chapter 11: the condition-vector examples; chapter 12: the orbit
// prediction.
#pragma once

#include <satastro/uncontyp.h>
#include "unjobinp.h"

namespace satastro {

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
TPROGNOSRESULT PROGNOSRUN(char CASEID, int SECTION);

}  // namespace satastro
