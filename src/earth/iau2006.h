/// \file
/// The Earth's orientation by the IAU 2006/2000A models of the IERS
/// Conventions (2010), chapter 5: the IAU 2006 precession (Fukushima-
/// Williams angles of the P03 solution), the IAU 2000A nutation with the
/// IAU 2006 adjustments, the frame bias, the coordinates X, Y of the
/// celestial intermediate pole (CIP), the CIO locator s, the Earth rotation
/// angle, the TIO locator s' and the polar motion.
///
/// The reference systems: the GCRS (geocentric celestial reference
/// system, the ICRS's axes); EME2000 (the mean equator and equinox of
/// J2000.0, the GCRS turned by the frame bias); the true equator and
/// equinox of date of these models; the CIRS (celestial intermediate: the
/// CIP as pole, the CIO as origin of right ascension); the TIRS
/// (terrestrial intermediate: the CIP and the TIO); the ITRS.
///
/// The chain used is the CIO-based one: GCRS -> CIRS by X, Y and s; CIRS ->
/// TIRS by the Earth rotation angle; TIRS -> ITRS by the polar motion and
/// s'. X and Y are the third row of the bias-precession-nutation matrix
/// (the Conventions allow either that or the series of tables 5.2a and
/// 5.2b): one nutation series of 1320 arguments serves the matrix and the
/// pole, where the series of X and Y would need 2 x ~1600 sines and
/// cosines of their own and agree with the matrix only to a few
/// microarcseconds (CIPXYSERIES06 gives them for comparison). s is the
/// series of table 5.2d (66 terms) minus XY/2.
///
/// Moments: T is in Julian centuries of TT from J2000.0 (CENTURIES of a TT
/// MJD; TDB may stand for TT, the difference, below 2 ms, moves nothing by
/// 1e-12 arcsec); UT1 moments are MJD. Angles are in rad. Matrices act on
/// column vectors (target = M * source) and are orthogonal: the transpose
/// is the way back. A NaN or infinite moment gives NaN results.
#pragma once

#include <limits>

#include <satastro/iau2006_series.h>
#include <satastro/uncontyp.h>

namespace satastro {

/// The fundamental arguments of the series, rad, in the order of the
/// tables (TSERIESTERM06): l, l', F, D, Om, L_Me, L_Ve, L_E, L_Ma, L_J,
/// L_Sa, L_U, L_Ne, p_A. Element k + 1 holds argument k of the tables.
using TFUNDARG03 = TREALARRAY<NFUNDARG03>;

/// The fundamental arguments of the IERS Conventions (2003), as the tables
/// of chapter 5 of the Conventions (2010) take them.
///
/// Given:
///  - T: Julian centuries of TT from J2000.0.
///
/// Returned:
///  - F: the 14 arguments, rad. The five luni-solar arguments are the
///    quartic polynomials in arcseconds of the Conventions (eq. 5.43),
///    reduced by whole turns toward zero before conversion; the planetary
///    longitudes are the linear expressions in rad (eq. 5.44), reduced to
///    (-2pi, 2pi); p_A is 0.02438175 T + 0.00000538691 T^2 rad, unreduced.
void FUNDARG03(long double T, TFUNDARG03& F);

/// The IAU 2006 precession: the Fukushima-Williams angles.
///
/// Given:
///  - T: Julian centuries of TT from J2000.0.
///
/// Returned:
///  - GAMB: gamma bar, the GCRS right ascension of the intersection of the
///    ecliptic of date with the GCRS equator, rad.
///  - PHIB: phi bar, the obliquity of the ecliptic of date on the GCRS
///    equator, rad.
///  - PSIB: psi bar, the precession in longitude from the GCRS pole, rad.
///  - EPSA: epsilon_A, the mean obliquity of date (OBLIQ06), rad.
///
/// Notes:
///  - The polynomials of degree 5 of the P03 solution (Conventions eq.
///    5.40, Hilton et al. 2006); at T = 0 they give the frame bias
///    (BIASMATR06).
void PRECFW06(long double T, long double& GAMB, long double& PHIB, long double& PSIB, long double& EPSA);

/// The IAU 2006 mean obliquity of the ecliptic of date.
///
/// Given:
///  - T: Julian centuries of TT from J2000.0.
///
/// Returned:
///  - epsilon_A = 84381.406" - 46.836769" T - ..., rad (Conventions eq.
///    5.40, the P03 polynomial of degree 5).
long double OBLIQ06(long double T);

/// The nutation in longitude and in obliquity, IAU 2000A with the IAU 2006
/// adjustments (the "IAU 2000_R06" series of tables 5.3a and 5.3b).
///
/// Given:
///  - T: Julian centuries of TT from J2000.0.
///
/// Returned:
///  - DPSI: Delta psi, rad; DEPS: Delta epsilon, rad.
///
/// Notes:
///  - Calls FUNDARG03, then NUT06AFROMARGS. The 1320 arguments each take
///    one sine and cosine (1358 terms in Delta psi and 1056 in Delta
///    epsilon, with their rates in T); luni-solar and planetary parts are
///    summed apart, each from its smallest terms up.
///  - The model is the IAU 2000A series with the IAU 2006 adjustment of
///    Wallace and Capitaine (2006): Delta psi (1 + 0.4697e-6 - 2.7774e-6 T)
///    and Delta epsilon (1 - 2.7774e-6 T), which the tables' in-phase
///    amplitudes and rates give to their 0.01 microarcsecond. The tables
///    also hold out-of-phase rates (T cos ARG in Delta psi, T sin ARG in
///    Delta epsilon, the largest 2.89 microarcseconds per century) that
///    this model, and ERFA's and astropy's, do not have: they are left
///    out. With them Delta psi would move by up to 5 microarcseconds in
///    1900 and 2100; without them it agrees with ERFA's eraNut06a to 0.3
///    microarcsecond over 1900-2100 (the tables' rounding and cut-off, and
///    ERFA's MHB 2000 planetary arguments).
void NUT06A(long double T, long double& DPSI, long double& DEPS);

/// NUT06A from given fundamental arguments.
///
/// Given:
///  - T: Julian centuries of TT from J2000.0 (for the rates of the
///    amplitudes).
///  - F: FUNDARG03(T).
///
/// Returned:
///  - DPSI, DEPS: as NUT06A, rad.
void NUT06AFROMARGS(long double T, const TFUNDARG03& F, long double& DPSI, long double& DEPS);

/// The rotation matrix of four Fukushima-Williams angles.
///
/// Given:
///  - GAMB, PHIB, PSI, EPS: gamma bar, phi bar, psi and epsilon, rad.
///
/// Returned:
///  - R = R1(-EPS) R3(-PSI) R1(PHIB) R3(GAMB) (FORROTMATR's rotations).
///
/// Notes:
///  - With PRECFW06's angles (PSI = PSIB, EPS = EPSA): the bias-precession
///    matrix from the GCRS to the mean equator and equinox of date; with
///    PSI = PSIB + Delta psi and EPS = EPSA + Delta epsilon: the
///    bias-precession-nutation matrix to the true equator and equinox of
///    date (Conventions eq. 5.39).
void FW2MATR(long double GAMB, long double PHIB, long double PSI, long double EPS, TMATR33& R);

/// The frame bias: the matrix from the GCRS to EME2000, the mean equator
/// and equinox of J2000.0.
///
/// Returned:
///  - RB: FW2MATR of PRECFW06(0) (about -0.0166" in x, -0.0068" in y of
///    the pole and -0.0146" in the origin, Conventions eq. 5.21).
void BIASMATR06(TMATR33& RB);

/// The bias-precession matrix: GCRS -> mean equator and equinox of date.
///
/// Given:
///  - T: Julian centuries of TT from J2000.0.
///
/// Returned:
///  - RBP: FW2MATR(PRECFW06(T)).
void PRECMATR06(long double T, TMATR33& RBP);

/// The bias-precession-nutation matrix: GCRS -> true equator and equinox
/// of date.
///
/// Given:
///  - T: Julian centuries of TT from J2000.0.
///
/// Returned:
///  - RNPB: FW2MATR(gamma bar, phi bar, psi bar + Delta psi, epsilon_A +
///    Delta epsilon), PRECFW06 and NUT06A at T.
void PNMATR06A(long double T, TMATR33& RNPB);

/// X, Y of the CIP from a bias-precession-nutation matrix.
///
/// Given:
///  - RNPB: GCRS -> true of date (PNMATR06A).
///
/// Returned:
///  - X = RNPB[3][1], Y = RNPB[3][2]: the CIP's unit vector in the GCRS,
///    its x and y components (dimensionless; small angles in rad).
void CIPXYFROMMATR(const TMATR33& RNPB, long double& X, long double& Y);

/// X, Y of the CIP by the series of tables 5.2a and 5.2b.
///
/// Given:
///  - T: Julian centuries of TT from J2000.0.
///
/// Returned:
///  - X, Y: as CIPXYFROMMATR, rad.
///
/// Notes:
///  - Not the route of the library's frames (see the file's notes): the
///    series, cut off at 0.1 microarcsecond, differ from the matrix by up
///    to a few microarcseconds within 1900-2100, and cost about twice as
///    many sines and cosines.
void CIPXYSERIES06(long double T, long double& X, long double& Y);

/// The CIO locator s.
///
/// Given:
///  - T: Julian centuries of TT from J2000.0.
///  - X, Y: the CIP's coordinates, rad (with the celestial pole offsets,
///    where those are applied).
///
/// Returned:
///  - s, rad: the series of table 5.2d for s + XY/2, minus XY/2.
long double CIOLOCS06(long double T, long double X, long double Y);

/// The matrix from the GCRS to the CIRS of given X, Y and s.
///
/// Given:
///  - X, Y: the CIP in the GCRS, rad; S: the CIO locator, rad.
///
/// Returned:
///  - RC2I = R3(-S) Q^T, Q the matrix of Conventions eq. 5.10: rows
///    (1 - aX^2, -aXY, -X), (-aXY, 1 - aY^2, -Y), (X, Y, 1 - a(X^2 + Y^2))
///    before R3(-S), a = 1/(1 + Z), Z = sqrt(1 - X^2 - Y^2).
///
/// Notes:
///  - X^2 + Y^2 > 1 (no such pole) gives NaN.
void C2IXYS(long double X, long double Y, long double S, TMATR33& RC2I);

/// The Earth rotation angle (IAU 2000).
///
/// Given:
///  - UT1: the moment, MJD, UT1.
///
/// Returned:
///  - 2pi (0.7790572732640 + 1.00273781191135448 Tu), Tu = UT1 - 51544.5
///    days, rad in [0, 2pi).
///
/// Notes:
///  - The whole days of Tu are taken out before the product, so the angle
///    keeps the precision of the MJD (about 1e-14 rad at MJD 60000).
long double ERA00(long double UT1);

/// The TIO locator s'.
///
/// Given:
///  - T: Julian centuries of TT from J2000.0.
///
/// Returned:
///  - s' = -47 microarcseconds T, rad (Conventions eq. 5.13).
long double TIOLOCSP00(long double T);

/// The polar motion matrix with the TIO locator: TIRS -> ITRS.
///
/// Given:
///  - XP, YP: the coordinates of the pole, rad; SP: s', rad.
///
/// Returned:
///  - RPOM = R1(-YP) R2(-XP) R3(SP), the transpose of the Conventions' W
///    (eq. 5.3).
void POLMOTMATR00(long double XP, long double YP, long double SP, TMATR33& RPOM);

/// The matrix from the GCRS to the ITRS of its three parts.
///
/// Given:
///  - RC2I: GCRS -> CIRS (C2IXYS); ERA: the Earth rotation angle, rad;
///    RPOM: TIRS -> ITRS (POLMOTMATR00).
///
/// Returned:
///  - RC2T = RPOM R3(ERA) RC2I.
void C2TCIO(const TMATR33& RC2I, long double ERA, const TMATR33& RPOM, TMATR33& RC2T);

/// The equation of the origins from a bias-precession-nutation matrix and
/// the CIO locator.
///
/// Given:
///  - RNPB: GCRS -> true of date (PNMATR06A); S: the CIO locator, rad.
///
/// Returned:
///  - EO = ERA - GST, rad: minus the right ascension of the equinox on the
///    CIP equator, measured from the CIO (Wallace and Capitaine 2006,
///    eq. 16), in (-pi, pi].
long double EORS06(const TMATR33& RNPB, long double S);

/// The equation of the origins by the series of table 5.2e.
///
/// Given:
///  - T: Julian centuries of TT from J2000.0.
///  - DPSI: Delta psi at T, rad (NUT06A); EPSA: epsilon_A at T, rad.
///
/// Returned:
///  - EO = -(polynomial + DPSI cos EPSA + the series), rad, so that GST =
///    ERA - EO (Conventions eq. 5.32).
long double EOSERIES06(long double T, long double DPSI, long double EPSA);

/// The values of the celestial pole at one TT moment, and the cache of
/// them.
///
/// Notes:
///  - Filled by CIPMOMENT06, which evaluates the series only when its TT
///    differs from the TT held (so the rotation of many vectors, a state's
///    position and velocity, or several frames at one moment share them).
///    A default-made object holds no moment (TT is NaN).
///  - X, Y and S are the model's, without celestial pole offsets; C2I06
///    applies those.
struct TCIPMOMENT06 {
  long double TT = std::numeric_limits<long double>::quiet_NaN();  ///< the moment, MJD, TT (NaN: none yet)
  long double T = 0.0L;                 ///< its Julian centuries from J2000.0
  long double DPSI = 0.0L;              ///< Delta psi, rad (NUT06A)
  long double DEPS = 0.0L;              ///< Delta epsilon, rad
  long double EPSA = 0.0L;              ///< epsilon_A, rad (OBLIQ06)
  TMATR33 RNPB;                         ///< GCRS -> true of date (PNMATR06A)
  long double X = 0.0L;                 ///< X of the CIP, rad (CIPXYFROMMATR)
  long double Y = 0.0L;                 ///< Y of the CIP, rad
  long double S = 0.0L;                 ///< the CIO locator, rad (CIOLOCS06 of X, Y)
};

/// Fills a TCIPMOMENT06 for a TT moment, unless it already holds it.
///
/// Given:
///  - TT: the moment, MJD, TT.
///
/// Returned:
///  - M: the values of TT; unchanged when M.TT == TT already.
///
/// Notes:
///  - A NaN TT is evaluated every time (NaN results, M.TT NaN).
void CIPMOMENT06(long double TT, TCIPMOMENT06& M);

/// The GCRS -> CIRS matrix of a moment with the celestial pole offsets.
///
/// Given:
///  - M: the moment (CIPMOMENT06).
///  - DX, DY: the celestial pole offsets dX, dY, rad (IERS EOP series;
///    0 for the model's pole).
///
/// Returned:
///  - RC2I: C2IXYS(X + DX, Y + DY, s), s = CIOLOCS06 of the offset pole
///    (M.S itself when both offsets are 0).
void C2I06(const TCIPMOMENT06& M, long double DX, long double DY, TMATR33& RC2I);

}  // namespace satastro
