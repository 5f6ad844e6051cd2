/// \file
/// The right-hand side of a satellite's equations of motion, and the single
/// forces for the listings.
///
/// Position (km), velocity (km/s) and acceleration (km/s^2) are in the fixed
/// system (mean equator and equinox of J2000.0); the moment is an MJD in
/// UTC, from which the TDB moment of the ephemerides and the rotation
/// matrices are derived (UT1 - UTC taken as 0). With RHSMOMENTREUSE (the
/// default) they, and everything else that depends on the moment alone,
/// are formed once per distinct moment and kept in RHSMOMENTCACHE; the
/// results are the same bits as without the reuse.
///
/// The routines ending in X (CLCRIGHTHANDCOORX, CLCRIGHTHANDCOORXTT,
/// TOSELECTFORCEX) take the force model (TFORCEMODEL), the moment cache and
/// the drag diagnostics as arguments and touch no store; the routines
/// without X run on the stores, the default context.
#pragma once

#include <satastro/uncontyp.h>
#include <satastro/unforatm.h>
#include <satastro/unforcep.h>
#include <satastro/unharmcs.h>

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
///  - Reads CHARSELF and, through the forces, CZON, CTES, STES, SATREFLCOEF
///    and SATBALLCOEF on every call; with all forces the drag writes ATMDENS
///    and ALTISAT and lowers ALTIMIN on every call (see @ref stores).
///  - Beyond 'P' the moment work of UTC (TMOMENTWORK) is reused from
///    RHSMOMENTCACHE, bit-identical, when the cache holds the moment (keyed
///    on the exact 80-bit pattern of UTC), and else formed and kept there:
///    the TDB moment and the matrices by FROMFIXTOTERRAMW (the nutation
///    series twice), with all forces also the Moon by its full series, the
///    Sun by Newcomb's series and the Sun of the radiation pressure. With
///    RHSMOMENTREUSE false it is formed afresh on every call and the cache
///    is neither read nor changed. 'P' forms no moment work and leaves the
///    cache alone.
///  - The central force, the harmonics (FORCEDUETOGEOHARM), the attractions
///    of the Moon and the Sun and the pressure at RC (THIRDBODYPOSPART,
///    SOLPRESPOSPART) and the drag are evaluated on every call.
///  - FORCE may be the caller's RC or VC: they are taken as copies.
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
///  - Shares the moment work with CLCRIGHTHANDCOOR: it is reused from
///    RHSMOMENTCACHE, bit-identical, when the cache holds the moment (keyed
///    on the exact 80-bit pattern of UTC), and else formed and kept there,
///    only the part the force needs: the TDB moment and the matrices
///    (FROMFIXTOTERRAMW) for 'H' and 'A', and with them the Moon, the Sun or
///    the Sun of the radiation pressure for 'M', 'S' or 'R'. 'P' and any
///    other character form none, but with RHSMOMENTREUSE true the moment
///    still takes a slot of the cache (TMOMENTCACHE::FIND). With
///    RHSMOMENTREUSE false the work is formed afresh and the cache is
///    neither read nor changed.
///  - Does not read CHARSELF; the forces read their stores on every call as
///    in CLCRIGHTHANDCOOR, and 'A' writes the drag diagnostics (see
///    @ref stores).
///  - FORCE may be the caller's RC or VC: they are taken as copies.
void TOSELECTFORCE(char CHF, long double UTC, TVECT3 RC, TVECT3 VC, TVECT3& FORCE);

class TMOMENTFEED;
class TMOMENTTABLE;

/// The work of CLCRIGHTHANDCOOR and TOSELECTFORCE that depends on the UTC
/// moment alone (UT1 - UTC taken as 0).
///
/// Notes:
///  - The TDB moment, the rotation matrices, and the Moon, the Sun and the
///    Sun of the radiation pressure in the fixed system. Each part is formed
///    when a call first needs it, flagged by HAVEMATR, HAVEMOON, HAVESUN
///    and HAVESOLPRES, and is not formed again in that TMOMENTWORK. Each is
///    the same bits as its single routines: FROMFIXTOTERRAM and
///    FROMMEANTOFIXEQUM for the matrices, and the moment parts of
///    FORCEDUETOMOON, FORCEDUETOSUN and FORCEDUETOSOLPRES (unforcep.h).
///  - Nothing in it depends on a store: CHARSELF, the satellite
///    coefficients and the geopotential coefficients are read on every
///    call of CLCRIGHTHANDCOOR and TOSELECTFORCE.
///  - A default TMOMENTWORK holds no moment and no part. Filled by
///    FORMMOMENTWORK and, in the slots of RHSMOMENTCACHE, by
///    CLCRIGHTHANDCOOR and TOSELECTFORCE.
///  - A NaN or infinite UTC gives NaN in every formed value (not in the GM
///    of MOON and SUN).
struct TMOMENTWORK {
  unsigned char KEY[10] = {};  ///< the 10 value bytes of the UTC moment (set by FIND)
  unsigned char KEYTT[10] = {};  ///< the 10 value bytes of the TT moment (set by FIND(UTC, TDT))
  bool USED = false;           ///< the slot holds a moment (set by FIND)
  bool WITHTT = false;         ///< the slot was found by FIND(UTC, TDT): TT given, not TRANSUTCTOTDT's
  bool HAVEMATR = false;       ///< TEPH, CT, TC, FC, FA, SE and CE are formed
  bool HAVEMOON = false;       ///< MOON is formed
  bool HAVESUN = false;        ///< SUN is formed
  bool HAVESOLPRES = false;    ///< SOLPRES is formed
  long double TEPH = 0.0L;  ///< the moment in TDB, MJD (FROMFIXTOTERRAMW)
  TMATR33 CT;               ///< fixed -> terrestrial, the PTM of FROMFIXTOTERRAM(UTC, 0)
  TMATR33 TC;               ///< terrestrial -> fixed, the transpose of CT
  TMATR33 FC;               ///< mean system of date -> fixed, as FROMMEANTOFIXEQUM(TEPH)
  TFUNDARG FA;              ///< the fundamental arguments at TEPH, rad (CLCFUNDARG)
  long double SE = 0.0L;    ///< sine of the mean obliquity at TEPH (xm::sincos of TOGETEPSMEAN)
  long double CE = 0.0L;    ///< cosine of the mean obliquity at TEPH
  /// MOON: the moment part of the Moon (MOONMOMENTPARTFROM with FA, SE, CE, FC).
  TTHIRDBODYMOMENT MOON, SUN;  ///< SUN: that of the Sun (SUNMOMENTPARTFROM with SE, CE, FC)
  TVECT3 SOLPRES;  ///< the Sun of the radiation pressure, km, fixed (SOLPRESMOMENTPART)
};

/// Forms every part of the moment work of UTC that W does not hold yet.
///
/// Given:
///  - UTC: the moment, MJD (days), UTC.
///  - W: a default TMOMENTWORK, or one with parts formed for the same UTC.
///
/// Returned:
///  - W: all four parts formed and flagged, the same bits as the work
///    CLCRIGHTHANDCOOR does with all forces at UTC; KEY and USED as they
///    were.
///
/// Notes:
///  - Parts already flagged are kept, not checked against UTC.
///  - Calls FROMFIXTOTERRAMW (UT1 - UTC = 0), MOONMOMENTPARTFROM,
///    SUNMOMENTPARTFROM and SOLPRESMOMENTPART. Reads no store and writes
///    only W.
void FORMMOMENTWORK(long double UTC, TMOMENTWORK& W);

/// The moment work of the last distinct UTC moments.
///
/// Notes:
///  - A moment is found by the exact 80-bit pattern of the UTC value (its
///    10 value bytes; the padding of the storage is not compared): +0 and
///    -0, and NaNs of different payloads, are different moments; a NaN of
///    the same bits is the same moment.
///  - NSLOTS slots, replaced in turn, the moment taken in longest ago first:
///    more than the eight moments of one integrator step.
///  - A cache never goes stale, since its contents depend on the moment
///    alone; CLEAR only forgets them. A default TMOMENTCACHE is empty.
///  - The cache of the library is RHSMOMENTCACHE.
struct TMOMENTCACHE {
  static constexpr int NSLOTS = 16;  ///< the number of slots
  TMOMENTWORK SLOT[NSLOTS];          ///< the slots
  int NEXT = 0;  ///< the slot to be replaced next, 0 to NSLOTS - 1
  /// The helper forming the work of the trajectory's coming moments
  /// (momentfeed.h), asked for a moment no slot holds; null for none. Not
  /// owned, and kept by CLEAR.
  TMOMENTFEED* FEED = nullptr;
  int FEEDREADER = 0;  ///< this cache's reader number in FEED
  /// The moment work of a span of steps formed before (momentfeed.h),
  /// asked for a moment that no slot holds when there is no FEED; null for
  /// none. Not owned, and kept by CLEAR.
  const TMOMENTTABLE* TABLE = nullptr;
  long TABLEAT = 0;  ///< this cache's place in TABLE: the step of its last moment taken there

  /// The slot of a moment.
  ///
  /// Given:
  ///  - UTC: the moment, MJD (days), UTC.
  ///
  /// Returned:
  ///  - the slot holding UTC, with the parts formed so far; if no slot holds
  ///    it, slot NEXT reset to a default TMOMENTWORK with the KEY of UTC and
  ///    USED set (its old moment forgotten), and NEXT advanced by one (after
  ///    NSLOTS - 1, back to 0).
  ///
  /// Notes:
  ///  - Searches the slots newest first. Forms no part itself; a new slot
  ///    takes the parts FEED has formed for the moment, if any.
  ///  - The reference lives as long as the cache; after NSLOTS further new
  ///    moments its slot holds another moment.
  TMOMENTWORK& FIND(long double UTC);
  /// The slot of a moment given in UTC and TT.
  ///
  /// Given:
  ///  - UTC: the moment, MJD (days), UTC; TDT: the same moment in TT, MJD.
  ///
  /// Returned:
  ///  - as FIND(UTC), the slot holding both UTC and TDT (their exact 80-bit
  ///    patterns) among the slots found this way, with WITHTT set; slots of
  ///    FIND(UTC) never match.
  TMOMENTWORK& FIND(long double UTC, long double TDT);
  /// Forgets every moment.
  ///
  /// Returned:
  ///  - every slot a default TMOMENTWORK, NEXT = 0.
  void CLEAR();
};

/// The cache of the moment work of CLCRIGHTHANDCOOR and TOSELECTFORCE.
///
/// Notes:
///  - Starts empty. Read and written by those two while RHSMOMENTREUSE is
///    true, by no other routine of the library; the user may CLEAR it at any
///    time. As it holds values of the moment alone, their results do not
///    depend on what it holds (unless the user writes into its slots).
///  - One for the program, living as long as it; like the other stores of
///    the library it is not for concurrent use. See @ref stores.
extern TMOMENTCACHE RHSMOMENTCACHE;

/// A force model of the right-hand side: what the stores CHARSELF, CZON,
/// CTES, STES, SATREFLCOEF and SATBALLCOEF hold for the default context.
///
/// Notes:
///  - A value, read only by the right-hand side: one model may be shared by
///    any number of threads and trajectories.
///  - A default TFORCEMODEL selects all forces with no coefficients (the
///    harmonics add zero until HARMCSVALUEX(M.HARM), no radiation pressure,
///    no drag), the exponential atmosphere at rest and no shadow: the
///    stores' model. The options ATMMODEL, ATMROTATES and SHADOW have no
///    store: the default context has them at their defaults.
struct TFORCEMODEL {
  char CHARSELF = 'A';             ///< 'P' central force, 'H' with the harmonics, other: all forces
  THARMCOEFS HARM;                 ///< the geopotential coefficients
  long double SATREFLCOEF = 0.0L;  ///< radiation-pressure acceleration at 1 au, km/s^2 (TOGETREFLVALUE)
  long double SATBALLCOEF = 0.0L;  ///< area-to-mass ratio of the drag formula (TOGETBALLVALUE)
  /// The density of the drag: 'E' the static exponential model (ATMDENSITY),
  /// 'H' Harris-Priester (HPDENSITY with the Sun of the moment).
  char ATMMODEL = 'E';
  int HPEXPONENT = 6;              ///< the exponent N of Harris-Priester's bulge, 2 to 6
  /// The atmosphere rotates with the Earth: the drag acts on the velocity
  /// relative to it, v - w x r, w = EARTHROTRATE about the true pole.
  bool ATMROTATES = false;
  /// Radiation pressure times the illuminated fraction of the Sun's disc
  /// (SHADOWFRACTION, the Earth's conical shadow) with the Sun of the
  /// pressure; false: no shadow.
  bool SHADOW = false;
  /// SATBALLCOEF per unit of the drag coefficient cd (0: no drag set), for
  /// the partials by cd; not read by the right-hand side.
  long double SATBALLPERCD = 0.0L;
  /// SATREFLCOEF per unit of the reflectivity cr (0: no radiation pressure
  /// set), for the partials by cr; not read by the right-hand side.
  long double SATREFLPERCR = 0.0L;
};

/// The Earth's rotation rate, rad/s (of the reference system GRS 80 and
/// the IERS conventions), for the atmosphere rotating with the Earth.
inline constexpr long double EARTHROTRATE = 7.292115E-5L;

/// CLCRIGHTHANDCOOR on an explicit context (the routines of the library
/// whose names end in X take their context as arguments and touch no store).
///
/// Given:
///  - M: the force model, read only.
///  - CACHE: the moment cache of the caller (one trajectory, or several
///    trajectories of the same moments, one after another or stepped in
///    lock-step in one thread); null: every call forms its moment work
///    afresh.
///  - DRAG: the drag diagnostics of the trajectory (written with all forces).
///  - UTC, RC, VC: as CLCRIGHTHANDCOOR.
///
/// Returned:
///  - FORCE: as CLCRIGHTHANDCOOR with the stores replaced by M, the same
///    bits for the same values.
///
/// Notes:
///  - Reads and writes no store: concurrent calls on different CACHE and
///    DRAG objects are safe.
void CLCRIGHTHANDCOORX(const TFORCEMODEL& M, TMOMENTCACHE* CACHE, TDRAGSTATE& DRAG, long double UTC, TVECT3 RC,
                       TVECT3 VC, TVECT3& FORCE);

/// CLCRIGHTHANDCOORX with the TT moment of UTC given (for a table of TT -
/// UTC other than the library's).
///
/// Given:
///  - TDT: the moment UTC in TT, MJD; the rest as CLCRIGHTHANDCOORX.
///
/// Returned:
///  - FORCE: with TDT from TRANSUTCTOTDT(UTC) the same bits as
///    CLCRIGHTHANDCOORX(M, CACHE, DRAG, UTC, RC, VC, FORCE).
///
/// Notes:
///  - The moment work is FROMFIXTOTERRAMWTT(UTC, TDT, 0); the cache is
///    searched with FIND(UTC, TDT).
void CLCRIGHTHANDCOORXTT(const TFORCEMODEL& M, TMOMENTCACHE* CACHE, TDRAGSTATE& DRAG, long double UTC,
                        long double TDT, TVECT3 RC, TVECT3 VC, TVECT3& FORCE);

/// TOSELECTFORCE on an explicit context.
///
/// Given:
///  - M, CACHE, DRAG: as CLCRIGHTHANDCOORX (M.CHARSELF is not
///    read); CHF, UTC, RC, VC: as TOSELECTFORCE.
///
/// Returned:
///  - FORCE: as TOSELECTFORCE with the stores replaced by M.
///
/// Notes:
///  - Reads and writes no store.
void TOSELECTFORCEX(const TFORCEMODEL& M, TMOMENTCACHE* CACHE, TDRAGSTATE& DRAG, char CHF, long double UTC,
                   TVECT3 RC, TVECT3 VC, TVECT3& FORCE);

/// Whether CLCRIGHTHANDCOOR and TOSELECTFORCE reuse the moment work.
///
/// Notes:
///  - Starts true; set only by the user (the tests and benchmarks), never by
///    the library.
///  - With false every call does all its work afresh and RHSMOMENTCACHE is
///    neither read nor changed; the results are the same bits either way.
///    See @ref stores.
extern bool RHSMOMENTREUSE;

}  // namespace satastro
