/// \file
/// Sidereal time (1982 IAU) and the Earth rotation matrix.
///
/// Moments are MJD values in UTC; UT1 - UTC is given in seconds.
#pragma once

#include <satastro/uncontyp.h>

namespace satastro {

/// Greenwich mean sidereal time (1982 IAU).
///
/// Given:
///  - TINUTC: the moment, MJD (days), UTC.
///  - DELTAUT: UT1 - UTC, s.
///
/// Returned:
///  - the mean sidereal time of the UT1 moment TINUTC + DELTAUT/86400, rad,
///    in [0, 2pi): the 1982 IAU expression for 0 h UT1 of the day plus the
///    sidereal angle of the fraction of the day.
///
/// Notes:
///  - The day is the UT1 MJD truncated toward zero (for negative MJDs the
///    fraction is negative; the result is still reduced into [0, 2pi)).
///  - The whole turns removed are a 16-bit count in the method, enough for
///    327 centuries from J2000.0; beyond, a wider count is used (never
///    wrapped).
///  - A NaN or infinite moment gives NaN.
long double TOGETGMSTIME(long double TINUTC, long double DELTAUT);

/// Greenwich apparent sidereal time.
///
/// Given:
///  - TINUTC: the moment, MJD (days), UTC.
///  - DELTAUT: UT1 - UTC, s.
///
/// Returned:
///  - the mean sidereal time plus the equation of the equinoxes, rad, not
///    reduced: it may fall slightly below 0 or above 2pi.
///
/// Notes:
///  - The equation of the equinoxes is the nutation in longitude times the
///    cosine of the mean obliquity, both at the TT moment of TINUTC (DELTAUT
///    plays no part there): calls TRANSUTCTOTDT, TOGETEPSMEAN and CLCNUT,
///    so every call evaluates the nutation series.
long double TOGETGASTIME(long double TINUTC, long double DELTAUT);

/// The Earth rotation matrix.
///
/// Given:
///  - UTC: the moment, MJD (days), UTC.
///  - DUT: UT1 - UTC, s.
///
/// Returned:
///  - RZ: R3(apparent sidereal time of UTC, DUT), from the true equator and
///    equinox of date to the terrestrial (Greenwich) frame, without polar
///    motion.
///
/// Notes:
///  - Calls TOGETGASTIME, so evaluates the nutation series.
void EARTHROTMATR(long double UTC, long double DUT, TMATR33& RZ);

/// TOGETGASTIME with the TT moment of TINUTC given.
///
/// Given:
///  - TINUTC: the moment, MJD (days), UTC.
///  - TINTDT: the same moment in TT, MJD, from any table of TT - UTC.
///  - DELTAUT: UT1 - UTC, s.
///
/// Returned:
///  - the apparent sidereal time, rad: TOGETGMSTIME(TINUTC, DELTAUT) plus
///    the equation of the equinoxes at TINTDT.
///
/// Notes:
///  - With TINTDT from TRANSUTCTOTDT(TINUTC) the same bits as TOGETGASTIME,
///    which calls it so. Reads and writes no store.
long double TOGETGASTIMETT(long double TINUTC, long double TINTDT, long double DELTAUT);

/// EARTHROTMATR with the TT moment of UTC given.
///
/// Given:
///  - UTC: the moment, MJD (days), UTC; TDT: the same moment in TT, MJD.
///  - DUT: UT1 - UTC, s.
///
/// Returned:
///  - RZ: R3(TOGETGASTIMETT(UTC, TDT, DUT)).
///
/// Notes:
///  - With TDT from TRANSUTCTOTDT(UTC) the same bits as EARTHROTMATR.
void EARTHROTMATRTT(long double UTC, long double TDT, long double DUT, TMATR33& RZ);

}  // namespace satastro
