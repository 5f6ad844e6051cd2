/// \file
/// The right-hand side of a satellite's equations of motion, and the single
/// forces for the listings.
///
/// Position (km), velocity (km/s) and acceleration (km/s^2) are in the fixed
/// system (mean equator and equinox of J2000.0); the moment is an MJD in
/// UTC, from which the TDB moment of the ephemerides and the rotation
/// matrices are derived (UT1 - UTC taken as 0) once per distinct moment
/// (TMOMENTCACHE below).
#pragma once

#include <satastro/uncontyp.h>
#include <satastro/unforcep.h>

namespace satastro {

/// The total acceleration of the forces selected by CHARSELF.
///
/// Given:
///  - UTC: the moment, MJD (days), UTC.
///  - RC: the position, km, fixed system.
///  - VC: the velocity, km/s, fixed system.
///
/// Returned:
///  - FORCE: the acceleration, km/s^2, fixed system (assigned):
///    'P' the central force only; 'H' the central force and the geopotential
///    harmonics; any other character: central force, harmonics, Moon, Sun,
///    solar radiation pressure and atmospheric drag.
///
/// Notes:
///  - Reads CHARSELF; through the forces, CZON, CTES, STES, SATREFLCOEF and
///    SATBALLCOEF; with all forces the drag writes ATMDENS and ALTISAT and
///    lowers ALTIMIN (see @ref stores).
///  - Beyond 'P' each call forms the matrices with FROMFIXTOTERRAM (the
///    nutation series twice) and CLCPRECMATR; with all forces it also
///    evaluates the Moon's full series and Newcomb's series.
///  - The right-hand side of the integrator (EVERRIGHTHAND).
void CLCRIGHTHANDCOOR(long double UTC, TVECT3 RC, TVECT3 VC, TVECT3& FORCE);

/// The acceleration of one force.
///
/// Given:
///  - CHF: the force: 'P' central force, 'H' harmonics alone, 'M' Moon,
///    'S' Sun, 'R' radiation pressure, 'A' drag.
///  - UTC: the moment, MJD (days), UTC.
///  - RC: the position, km, fixed system.
///  - VC: the velocity, km/s, fixed system.
///
/// Returned:
///  - FORCE: the acceleration of that force alone, km/s^2, fixed system
///    (assigned); any other character gives the zero vector.
///
/// Notes:
///  - Forms the matrices (FROMFIXTOTERRAM, CLCPRECMATR) whatever the force.
///  - Does not read CHARSELF; the forces read their stores as in
///    CLCRIGHTHANDCOOR, and 'A' writes the drag diagnostics (see @ref stores).
void TOSELECTFORCE(char CHF, long double UTC, TVECT3 RC, TVECT3 VC, TVECT3& FORCE);

// The work of CLCRIGHTHANDCOOR and TOSELECTFORCE that depends on the UTC
// moment alone: the TDB moment, the rotation matrices, and the Moon, the Sun
// and the radiation-pressure Sun in the fixed system. Each part is formed
// when a call first needs it (HAVEMATR, HAVEMOON, HAVESUN, HAVESOLPRES) with
// the same operations as without reuse; nothing in it depends on CHARSELF,
// the satellite coefficients or the geopotential coefficients, which are
// read afresh on every call.
struct TMOMENTWORK {
  unsigned char KEY[10] = {};  // the 10 value bytes of the UTC moment
  bool USED = false;           // the slot holds a moment
  bool HAVEMATR = false;       // TEPH, CT, TC, FC, FA, SE, CE
  bool HAVEMOON = false;
  bool HAVESUN = false;
  bool HAVESOLPRES = false;
  long double TEPH = 0.0L;  // moment in TDB
  TMATR33 CT;               // fixed -> terrestrial
  TMATR33 TC;               // terrestrial -> fixed
  TMATR33 FC;               // mean system of date -> fixed
  TFUNDARG FA;              // the fundamental arguments at TEPH
  long double SE = 0.0L;    // sine and cosine of the mean obliquity at TEPH
  long double CE = 0.0L;
  TTHIRDBODYMOMENT MOON, SUN;
  TVECT3 SOLPRES;  // the Sun of the radiation pressure, fixed system, km
};

// Forms every part of the moment work of UTC in W that is not formed yet
// (the key and USED are left as they are).
void FORMMOMENTWORK(long double UTC, TMOMENTWORK& W);

// The moment work of the last distinct moments, found by the exact 80-bit
// pattern of the UTC moment (so +0 and -0, and NaNs of different payloads,
// are different moments). Sixteen slots, replaced in turn: more than the
// eight moments of one integrator step. A cache never goes stale, since its
// contents depend on the moment alone; CLEAR only forgets them.
struct TMOMENTCACHE {
  static constexpr int NSLOTS = 16;
  TMOMENTWORK SLOT[NSLOTS];
  int NEXT = 0;  // the slot to be replaced next

  // The slot of UTC, a fresh one (all HAVE flags false) if UTC is not held.
  TMOMENTWORK& FIND(long double UTC);
  void CLEAR();
};

// The cache of CLCRIGHTHANDCOOR and TOSELECTFORCE: one for the program,
// living as long as it; like the other stores of the library it is not for
// concurrent use.
extern TMOMENTCACHE RHSMOMENTCACHE;

// Whether CLCRIGHTHANDCOOR and TOSELECTFORCE reuse the moment work (true at
// start). With false every call does all its work afresh and the cache is
// neither read nor changed; the results are the same bits either way.
extern bool RHSMOMENTREUSE;

}  // namespace satastro
