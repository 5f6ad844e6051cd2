/// \file
/// The rotation matrices between the reference systems of the library.
///
///  - fixed: mean equator and equinox of J2000.0 (MJD 51544.5, TDB), the
///    "celestial system" of the listings;
///  - mean of date: mean equator and equinox of date;
///  - true of date: true equator and equinox of date (mean plus nutation);
///  - terrestrial: z along the true pole of date, x in the Greenwich
///    meridian, without polar motion.
///
/// Each matrix maps source coordinates to target coordinates (target =
/// M * source); all are orthogonal, so the way back is the transpose. TC is
/// a moment in TDB (MJD), UTC one in UTC, DUT is UT1 - UTC in seconds.
#pragma once

#include <satastro/uncontyp.h>

namespace satastro {

/// The matrix from the mean system of date to the fixed system.
///
/// Given:
///  - TC: the moment, MJD (days), TDB.
///
/// Returned:
///  - PF: the transposed precession from J2000.0 to TC.
///
/// Notes:
///  - Calls CLCPRECMATR; no nutation.
void FROMMEANTOFIXEQUM(long double TC, TMATR33& PF);

/// The matrix from the fixed system to the true system of date.
///
/// Given:
///  - TC: the moment, MJD (days), TDB.
///
/// Returned:
///  - PN: nutation times precession, both at TC.
///
/// Notes:
///  - Calls CLCPRECMATR, CLCNUT (the nutation series), TOGETEPSMEAN and
///    CLCNUTMATR.
void FROMFIXTOTRUEEQUM(long double TC, TMATR33& PN);

/// The matrix from the true system of date to the fixed system.
///
/// Given:
///  - TC: the moment, MJD (days), TDB.
///
/// Returned:
///  - PN: the transpose of the matrix of FROMFIXTOTRUEEQUM.
///
/// Notes:
///  - Evaluates the nutation series (through FROMFIXTOTRUEEQUM).
void FROMTRUETOFIXEQUM(long double TC, TMATR33& PN);

/// The matrix from the fixed system to the terrestrial system, and the TDB
/// moment of a UTC moment.
///
/// Given:
///  - UTC: the moment, MJD (days), UTC.
///  - DUT: UT1 - UTC, s.
///
/// Returned:
///  - TDB: the moment in TDB, MJD (TRANSUTCTOTDT, then TRANSTDTTOTDB).
///  - PTM: R3(apparent sidereal time of UTC, DUT) times nutation and
///    precession at TDB.
///
/// Notes:
///  - Calls FROMFIXTOTERRAMW and returns its TDB and PTM.
///  - Evaluates the nutation series twice on every call: at the TT moment
///    for the sidereal time (EARTHROTMATR) and at the TDB moment for the
///    matrix, with the operations of FROMFIXTOTRUEEQUM (the same bits).
///  - A NaN or infinite UTC gives NaN in TDB and PTM.
void FROMFIXTOTERRAM(long double UTC, long double DUT, long double& TDB, TMATR33& PTM);

/// The matrix from the terrestrial system to the fixed system.
///
/// Given:
///  - PTM: the matrix of FROMFIXTOTERRAM.
///
/// Returned:
///  - PZM: its transpose.
///
/// Notes:
///  - PZM may be PTM.
void FROMTERRATOFIXM(TMATR33 PTM, TMATR33& PZM);

/// The fixed -> terrestrial matrix of a UTC moment together with the values
/// of its TDB moment that the ephemerides of that moment need as well.
///
/// Notes:
///  - Filled by FROMFIXTOTERRAMW; each member is formed once there, with
///    the operations of the single routine named at the member (the same
///    bits).
struct TEARTHMOMENT {
  long double TDB = 0.0L;      ///< the moment in TDB, MJD (TRANSUTCTOTDT, TRANSTDTTOTDB)
  TMATR33 PTM;                 ///< fixed -> terrestrial, as FROMFIXTOTERRAM
  TMATR33 PREC;                ///< fixed -> mean of date: CLCPRECMATR(MJD2000, TDB)
  TFUNDARG FUNDARG;            ///< the fundamental arguments at TDB, rad (CLCFUNDARG)
  long double EPSMEAN = 0.0L;  ///< the mean obliquity at TDB, rad (TOGETEPSMEAN)
};

/// FROMFIXTOTERRAM, keeping the precession matrix, the fundamental arguments
/// and the mean obliquity of its TDB moment.
///
/// Given:
///  - UTC: the moment, MJD (days), UTC.
///  - DUT: UT1 - UTC, s.
///
/// Returned:
///  - W: every member assigned. W.TDB and W.PTM are the same bits as the
///    TDB and PTM of FROMFIXTOTERRAM(UTC, DUT): W.PTM is R3(apparent
///    sidereal time of UTC, DUT) times nutation and precession at W.TDB.
///
/// Notes:
///  - Evaluates the nutation series twice: at the TT moment through
///    EARTHROTMATR (TOGETGASTIME, which calls CLCNUT with its own
///    fundamental arguments at TT), and at TDB through CLCNUTFROMARGS with
///    W.FUNDARG. Nutation times precession at TDB is formed with the
///    operations of FROMFIXTOTRUEEQUM in its order (CLCPRECMATR, CLCFUNDARG
///    and CLCNUTFROMARGS, which are CLCNUT, TOGETEPSMEAN, CLCNUTMATR,
///    TOMULTMATR), so it is the same bits.
///  - The moment work of the right-hand side (TMOMENTWORK, unforces.h) is
///    formed from W.
///  - Reads and writes no store. A NaN or infinite UTC gives NaN in every
///    member.
void FROMFIXTOTERRAMW(long double UTC, long double DUT, TEARTHMOMENT& W);

/// FROMFIXTOTERRAMW with the TT moment of UTC given, for a table of TT - UTC
/// other than the library's.
///
/// Given:
///  - UTC: the moment, MJD (days), UTC; TDT: the same moment in TT, MJD.
///  - DUT: UT1 - UTC, s.
///
/// Returned:
///  - W: every member assigned, W.TDB = TRANSTDTTOTDB(TDT).
///
/// Notes:
///  - With TDT from TRANSUTCTOTDT(UTC) the same bits as FROMFIXTOTERRAMW,
///    which calls it so. Reads and writes no store.
void FROMFIXTOTERRAMWTT(long double UTC, long double TDT, long double DUT, TEARTHMOMENT& W);

}  // namespace satastro
