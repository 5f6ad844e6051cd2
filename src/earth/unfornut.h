/// \file
/// Mean obliquity of the ecliptic, the fundamental arguments of the
/// lunar-solar theory, and the 1980 IAU nutation (Wahr, 106 terms).
///
/// TMJD is a moment in dynamical time (TT or TDB) as an MJD; the routines
/// measure it as T = CENTURIES(TMJD) = (TMJD - 51544.5)/36525, Julian
/// centuries from J2000.0. All results are in radians. A NaN or infinite
/// TMJD gives NaN results.
#pragma once

#include <satastro/uncontyp.h>

namespace satastro {

/// The IAU 1976 mean obliquity of the ecliptic of date.
///
/// Given:
///  - TMJD: the moment, MJD (days), TT or TDB.
///
/// Returned:
///  - 84381.448" - 46.815" T - 0.00059" T^2 + 0.001813" T^3, rad.
///
/// Notes:
///  - Any finite moment; NaN and infinities give NaN.
long double TOGETEPSMEAN(long double TMJD);

/// The five fundamental arguments L, l, l', F, D (TFUNDARG order).
///
/// Given:
///  - TMJD: the moment, MJD (days), TT or TDB.
///
/// Returned:
///  - FUNDARG: the arguments, rad, each with its whole turns removed toward
///    zero: an element lies in (-2pi, 2pi) and keeps the sign of its
///    polynomial (L at T = 0 is 218.3164325 deg, not that minus a turn; l'
///    at T = -0.1 is -2.3773... deg).
///
/// Notes:
///  - L is the 1980 IAU F plus the node; the Moon's node is L - F.
///  - The count of whole turns is a 16-bit quantity of the method, enough
///    for |T| up to about 24 centuries in L, F and l; beyond, the same
///    reduction is done with a wider count (never wrapped), so every element
///    stays a reduced angle for any finite TMJD.
void CLCFUNDARG(long double TMJD, TFUNDARG& FUNDARG);

/// The nutation in longitude and in obliquity by the 1980 IAU series.
///
/// Given:
///  - TMJD: the moment, MJD (days), TT or TDB.
///
/// Returned:
///  - DELTAPSI: the nutation in longitude, rad.
///  - DELTAEPS: the nutation in obliquity, rad.
///
/// Notes:
///  - The 106 terms are summed in the order of the published table from
///    coefficients held in single precision (each the float nearest to the
///    published decimal, widened exactly).
///  - Calls CLCFUNDARG, then CLCNUTFROMARGS, which evaluates the 106 sines
///    and cosines on every call. The true-of-date frame matrices
///    (FROMFIXTOTRUEEQUM) and the apparent sidereal time (TOGETGASTIME) call
///    it; FROMFIXTOTERRAMW calls CLCNUTFROMARGS with the arguments it keeps,
///    and the right-hand side of the equations of motion reuses those
///    results per moment (RHSMOMENTCACHE).
void CLCNUT(long double TMJD, long double& DELTAPSI, long double& DELTAEPS);

/// The nutation in longitude and in obliquity from given fundamental
/// arguments: CLCNUT without its call of CLCFUNDARG.
///
/// Given:
///  - TMJD: the moment, MJD (days), TT or TDB; it enters only through T in
///    the rates of the coefficients.
///  - FUNDARG: the five fundamental arguments, rad, CLCFUNDARG(TMJD) for
///    the nutation of TMJD.
///
/// Returned:
///  - DELTAPSI: the nutation in longitude, rad.
///  - DELTAEPS: the nutation in obliquity, rad.
///
/// Notes:
///  - With FUNDARG = CLCFUNDARG(TMJD) the same bits as CLCNUT(TMJD); other
///    arguments are taken as given, not checked.
///  - The 106 terms, each with one sine and cosine (xm::sincos), are summed
///    as in CLCNUT, on every call.
///  - DELTAPSI and DELTAEPS may be elements of FUNDARG: they are written
///    after the last read of it.
///  - A NaN in TMJD or FUNDARG gives NaN results. Reads no store.
void CLCNUTFROMARGS(long double TMJD, const TFUNDARG& FUNDARG, long double& DELTAPSI,
                    long double& DELTAEPS);

}  // namespace satastro
