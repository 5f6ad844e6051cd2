// The Moon by the full trigonometric series (153 periodic terms in the
// Delaunay arguments, after long-period corrections of the mean arguments),
// and the conversion of ecliptic coordinates of date into rectangular
// equatorial vectors on the mean equator of date or of J2000.0.
//
// Moments are MJD in TDB; angles in radians; Moon distances in km. Ecliptic
// coordinates are referred to the mean ecliptic and mean equinox of date.
// No routine keeps state; every real input gives a result (a NaN moment
// gives NaN results).
#pragma once

#include <satastro/uncontyp.h>

namespace satastro {

// One periodic term of the Moon series: the argument is
// ID*D + IL*l + ILP*l' + IF*F, the coefficient COEF is in arcseconds.
struct MOONTERM {
  int ID, IL, ILP, IF;
  long double COEF;
};

inline constexpr int NMOONLON = 71;  // longitude, sine terms
inline constexpr int NMOONLAT = 45;  // latitude, sine terms
inline constexpr int NMOONPAR = 37;  // parallax, cosine terms

// The three tables in the order of summation.
extern const MOONTERM MOONLONTERMS[NMOONLON];
extern const MOONTERM MOONLATTERMS[NMOONLAT];
extern const MOONTERM MOONPARTERMS[NMOONPAR];

// FA = F plus the long-period corrections of the five mean arguments
// (L, l, l', F, D) at the TDB moment T. The results are not reduced again.
// FA may be F.
void CORFUNDARG(long double T, const TFUNDARG& F, TFUNDARG& FA);

// Geocentric ecliptic longitude V and latitude B (radians) and distance D
// (km) of the Moon at the TDB moment T. V is the reduced mean longitude plus
// the corrections and the series, not reduced again: it may lie slightly
// outside (-2pi, 2pi).
void MOONECLPOS(long double T, long double& V, long double& B, long double& D);

// MOONECLPOS with the fundamental arguments of T given (FA from
// CLCFUNDARG(T)): the same bits.
void MOONECLPOSFROMARGS(long double T, const TFUNDARG& FA, long double& V, long double& B,
                        long double& D);

// Geocentric rectangular position of the Moon (km) on the mean equator and
// equinox of date; its length is the D of MOONECLPOS.
void MOONEQUPOS(long double T, TVECT3& R);

// Rectangular vector, on the mean equator and equinox of the TDB moment T,
// of the ecliptic longitude V, latitude B (radians of date) and distance D;
// in the unit of D. Only the mean obliquity enters (no nutation).
void BRMEQUPOS(long double T, long double V, long double B, long double D, TVECT3& R);

// BRMEQUPOS with the sine SE and cosine CE of the mean obliquity of T given
// (xm::sincos of TOGETEPSMEAN(T)): the same bits.
void BRMEQUPOSSC(long double SE, long double CE, long double V, long double B, long double D,
                 TVECT3& R);

// The same vector on the mean equator and equinox of J2000.0: the one of
// BRMEQUPOS rotated back by the precession from J2000.0 to T.
void BRMFIXPOS(long double T, long double V, long double B, long double D, TVECT3& R);

}  // namespace satastro
