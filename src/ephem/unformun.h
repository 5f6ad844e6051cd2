/// \file
/// The Moon by the full trigonometric series, and ecliptic coordinates of
/// date to rectangular equatorial vectors.
///
/// The series has 153 periodic terms in the Delaunay arguments, after
/// long-period corrections of the mean arguments. The conversions give
/// vectors on the mean equator of date or of J2000.0.
///
/// Moments are MJD in TDB; angles in radians; Moon distances in km. Ecliptic
/// coordinates are referred to the mean ecliptic and mean equinox of date.
/// No routine keeps state; every real input gives a result (a NaN moment
/// gives NaN results).
#pragma once

#include <satastro/uncontyp.h>

namespace satastro {

/// One periodic term of the Moon series.
///
/// Notes:
///  - The argument is ID*D + IL*l + ILP*l' + IF*F, summed in this order; the
///    term is COEF times the sine (longitude, latitude) or the cosine
///    (parallax) of the argument.
struct MOONTERM {
  int ID;    ///< multiplier of D, the mean elongation of the Moon
  int IL;    ///< multiplier of l, the mean anomaly of the Moon
  int ILP;   ///< multiplier of l', the mean anomaly of the Sun
  int IF;    ///< multiplier of F, the mean argument of latitude of the Moon
  long double COEF;  ///< the coefficient, arcseconds
};

inline constexpr int NMOONLON = 71;  ///< number of longitude terms (sine)
inline constexpr int NMOONLAT = 45;  ///< number of latitude terms (sine)
inline constexpr int NMOONPAR = 37;  ///< number of parallax terms (cosine)

/// The longitude terms, sine, in the order of summation.
extern const MOONTERM MOONLONTERMS[NMOONLON];
/// The latitude terms, sine, in the order of summation.
extern const MOONTERM MOONLATTERMS[NMOONLAT];
/// The parallax terms, cosine, in the order of summation.
extern const MOONTERM MOONPARTERMS[NMOONPAR];

/// The fundamental arguments with the long-period corrections of the Moon
/// theory.
///
/// Given:
///  - T: the moment, MJD (days), TDB.
///  - F: the five mean arguments L, l, l', F, D, rad (from CLCFUNDARG).
///
/// Returned:
///  - FA: F plus the corrections (seven sine terms in T, arcseconds), rad.
///
/// Notes:
///  - The results are not reduced again. FA may be F.
void CORFUNDARG(long double T, const TFUNDARG& F, TFUNDARG& FA);

/// Geocentric ecliptic coordinates of the Moon by the full series.
///
/// Given:
///  - T: the moment, MJD (days), TDB.
///
/// Returned:
///  - V: longitude, rad, mean ecliptic and equinox of date.
///  - B: latitude, rad.
///  - D: distance, km.
///
/// Notes:
///  - Calls CLCFUNDARG, then MOONECLPOSFROMARGS (CORFUNDARG and the 153
///    terms).
///  - V is the reduced mean longitude plus the corrections and the series,
///    not reduced again: it may lie slightly outside (-2pi, 2pi).
///  - D is 6378.14 km over the parallax (3422.7" plus the series) in
///    radians, with the theory's own arcseconds-to-radians factor.
void MOONECLPOS(long double T, long double& V, long double& B, long double& D);

/// Geocentric ecliptic coordinates of the Moon by the full series, from
/// given fundamental arguments: MOONECLPOS without its call of CLCFUNDARG.
///
/// Given:
///  - T: the moment, MJD (days), TDB.
///  - FA: the five mean arguments L, l, l', F, D, rad: CLCFUNDARG(T) for
///    the Moon of T.
///
/// Returned:
///  - V: longitude, rad, mean ecliptic and equinox of date.
///  - B: latitude, rad.
///  - D: distance, km.
///
/// Notes:
///  - With FA = CLCFUNDARG(T) the same bits as MOONECLPOS(T); other
///    arguments are taken as given (the corrections of CORFUNDARG are still
///    those of T).
///  - Calls CORFUNDARG, then sums the 153 terms in the order of the tables.
///    Each longitude argument gets one xm::sincos; a parallax term with the
///    argument of a longitude term (36 of the 37) takes that cosine, which
///    is the same bits as its own cosine.
///  - V, B and D may be elements of FA: FA is read only before they are
///    written.
///  - A NaN T gives NaN results; a NaN element of FA gives NaN in the
///    results that depend on it (L enters V alone).
void MOONECLPOSFROMARGS(long double T, const TFUNDARG& FA, long double& V, long double& B,
                        long double& D);

/// Geocentric rectangular position of the Moon on the mean equator of date.
///
/// Given:
///  - T: the moment, MJD (days), TDB.
///
/// Returned:
///  - R: the position, km, mean equator and equinox of date; its length is
///    the D of MOONECLPOS.
///
/// Notes:
///  - Calls TOGETEPSMEAN and MOONECLPOS.
void MOONEQUPOS(long double T, TVECT3& R);

/// Rectangular vector on the mean equator of date of ecliptic coordinates of
/// date.
///
/// Given:
///  - T: the moment, MJD (days), TDB.
///  - V, B: ecliptic longitude and latitude, rad, mean ecliptic and equinox
///    of T.
///  - D: distance, any unit.
///
/// Returned:
///  - R: the vector on the mean equator and equinox of T, in the unit of D.
///
/// Notes:
///  - Only the mean obliquity (TOGETEPSMEAN) enters: no nutation.
void BRMEQUPOS(long double T, long double V, long double B, long double D, TVECT3& R);

/// Rectangular vector on the mean equator of date of ecliptic coordinates of
/// date, from the sine and cosine of the mean obliquity: BRMEQUPOS without
/// its obliquity.
///
/// Given:
///  - SE, CE: the sine and cosine of the mean obliquity of the moment;
///    xm::sincos of TOGETEPSMEAN(T) for the moment T (MJD, TDB).
///  - V, B: ecliptic longitude and latitude, rad, mean ecliptic and equinox
///    of that moment.
///  - D: distance, any unit.
///
/// Returned:
///  - R: the vector on the mean equator and equinox of the moment, in the
///    unit of D: D (cos B cos V, CE cos B sin V - SE sin B, SE cos B sin V +
///    CE sin B).
///
/// Notes:
///  - With SE, CE from xm::sincos(TOGETEPSMEAN(T)) the same bits as
///    BRMEQUPOS(T, V, B, D, R), which calls it; other values are taken as
///    given.
///  - A NaN V, B or D gives NaN components; a NaN SE or CE gives NaN in
///    R[2] and R[3] (R[1] does not depend on the obliquity).
void BRMEQUPOSSC(long double SE, long double CE, long double V, long double B, long double D,
                 TVECT3& R);

/// Rectangular vector on the mean equator of J2000.0 of ecliptic coordinates
/// of date.
///
/// Given:
///  - T: the moment, MJD (days), TDB.
///  - V, B: ecliptic longitude and latitude, rad, mean ecliptic and equinox
///    of T.
///  - D: distance, any unit.
///
/// Returned:
///  - R: the vector of BRMEQUPOS rotated back by the precession from J2000.0
///    to T (the transpose of CLCPRECMATR(MJD2000, T)), in the unit of D.
///
/// Notes:
///  - The fixed system of the library, without nutation.
void BRMFIXPOS(long double T, long double V, long double B, long double D, TVECT3& R);

}  // namespace satastro
