/// \file
/// The coefficient tables of the IAU 2006 precession and IAU 2000A (R06)
/// nutation series, as the IERS Conventions (2010), chapter 5, publish them
/// in their electronic tables 5.2a (X), 5.2b (Y), 5.2d (s + XY/2), 5.2e
/// (the equation of the origins), 5.3a and 5.3b (the nutation in longitude
/// and in obliquity, with the IAU 2006 adjustments).
///
/// The definitions (iau2006_series.cpp) are generated from the copies of
/// the tables in data/iers2010/ by tools/gen_iau2006_series.py; a test
/// checks that the script reproduces them. Amplitudes are in
/// microarcseconds, each the 80-bit value nearest to the published decimal.
///
/// The argument of a term is the sum of its multipliers N[k] times the
/// fundamental arguments, in the tables' order: l, l', F, D, Om (the
/// luni-solar arguments), L_Me, L_Ve, L_E, L_Ma, L_J, L_Sa, L_U, L_Ne (the
/// mean longitudes of the planets) and p_A (the general accumulated
/// precession in longitude); see FUNDARG03 in iau2006.h. Luni-solar terms
/// (planetary multipliers all zero) are held apart from the planetary ones.
#pragma once

#include <cstdint>

namespace satastro {

/// The number of fundamental arguments of the series.
inline constexpr int NFUNDARG03 = 14;

/// One term of a series of the form sum (S sin ARG + C cos ARG) t^j.
struct TSERIESTERM06 {
  std::int8_t N[NFUNDARG03];  ///< the multipliers of the fundamental arguments
  long double S;              ///< the amplitude of sin ARG, microarcseconds
  long double C;              ///< the amplitude of cos ARG, microarcseconds
};

/// A series: a polynomial of degree 5 in t plus sums of terms times t^j,
/// j = 0 to 4, t in Julian centuries of TT from J2000.0.
struct TSERIES06 {
  long double POLY[6];                ///< the polynomial's coefficients of t^0 to t^5, microarcseconds
  const TSERIESTERM06* LUNISOLAR[5];  ///< the luni-solar terms of t^j (nullptr where none)
  int NLUNISOLAR[5];                  ///< their number
  const TSERIESTERM06* PLANETARY[5];  ///< the planetary terms of t^j (nullptr where none)
  int NPLANETARY[5];                  ///< their number
};

/// One argument of the nutation series with the amplitudes of both angles.
///
/// Notes:
///  - Delta psi = sum (PS0 + PS1 t) sin ARG + (PC0 + PC1 t) cos ARG, and
///    Delta epsilon the same with ES0, ES1, EC0, EC1 (table 5.3b's B" and
///    B columns); a term absent from a table has zero amplitudes.
///  - PC1 and ES1, the out-of-phase rates, are held as published; the
///    nutation of the library does not use them (see NUT06A).
struct TNUTTERM06 {
  std::int8_t N[NFUNDARG03];  ///< the multipliers of the fundamental arguments
  long double PS0;            ///< Delta psi, sin ARG, microarcseconds
  long double PC0;            ///< Delta psi, cos ARG, microarcseconds
  long double PS1;            ///< Delta psi, t sin ARG, microarcseconds per century
  long double PC1;            ///< Delta psi, t cos ARG, microarcseconds per century
  long double ES0;            ///< Delta epsilon, sin ARG, microarcseconds
  long double EC0;            ///< Delta epsilon, cos ARG, microarcseconds
  long double ES1;            ///< Delta epsilon, t sin ARG, microarcseconds per century
  long double EC1;            ///< Delta epsilon, t cos ARG, microarcseconds per century
};

/// The nutation series: the arguments of tables 5.3a and 5.3b merged.
struct TNUTSERIES06 {
  const TNUTTERM06* LUNISOLAR;  ///< the luni-solar arguments
  int NLUNISOLAR;               ///< their number
  const TNUTTERM06* PLANETARY;  ///< the planetary arguments
  int NPLANETARY;               ///< their number
};

/// X of the CIP in the GCRS (table 5.2a), microarcseconds.
extern const TSERIES06 CIPX06;
/// Y of the CIP in the GCRS (table 5.2b), microarcseconds.
extern const TSERIES06 CIPY06;
/// s + XY/2, s the CIO locator (table 5.2d), microarcseconds.
extern const TSERIES06 CIOS06;
/// The series of GST - ERA - Delta psi cos epsilon_A, minus the equation of
/// the origins less its nutation part (table 5.2e), microarcseconds.
extern const TSERIES06 EO06;
/// The IAU 2000A nutation with the IAU 2006 adjustments (tables 5.3a, 5.3b).
extern const TNUTSERIES06 NUT06;

}  // namespace satastro
