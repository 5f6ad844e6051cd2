/// \file
/// Shared types and named constants of the library, and the force-selection
/// code CHARSELF.
///
/// All reals are 80-bit extended (`long double` on x86-64). Arrays are small
/// value types indexed from 1, so that code reads like the formulas: V[1] is
/// x, M[i][j] is row i, column j. A routine that takes an array as an input
/// takes a copy, so an output may be the same array as an input. The
/// module-level stores of the whole library are listed in one table, on the
/// main page of the reference (docs/mainpage.md, @ref stores).
#pragma once

#if __cplusplus < 202002L
#error "the satastro headers need C++20 or later (-std=c++20)"
#endif

#include <cfloat>
#include <cstddef>
#include <limits>

/// The whole library: types, constants, routines and module-level stores.
namespace satastro {

static_assert(LDBL_MANT_DIG == 64, "the library needs 80-bit extended long double");

/// A fixed-size array of 80-bit reals, elements 1 to N, zero-initialised,
/// with value (copy) semantics.
///
/// Notes:
///  - The index is not checked: outside 1 to N it is undefined behaviour, as
///    for a plain array.
template <int N>
struct TREALARRAY {
  long double E[static_cast<std::size_t>(N)]{};  ///< The elements; E[0] holds element 1.
  /// Element i, 1 <= i <= N.
  constexpr long double& operator[](int i) { return E[i - 1]; }
  /// Element i, 1 <= i <= N, read only.
  constexpr const long double& operator[](int i) const { return E[i - 1]; }
};

/// Cartesian 3-vector: 1 = x, 2 = y, 3 = z.
///
/// Notes:
///  - Positions are in km, velocities in km/s, accelerations in km/s^2, unit
///    vectors unitless; the routine that fills a vector names its frame.
using TVECT3 = TREALARRAY<3>;

/// The five fundamental arguments of the lunar-solar theory, rad.
///
/// Notes:
///  - Order: 1 L (mean longitude of the Moon, from the mean equinox of
///    date), 2 l (mean anomaly of the Moon), 3 l' (mean anomaly of the Sun),
///    4 F (mean argument of latitude of the Moon), 5 D (mean elongation of
///    the Moon from the Sun). The longitude of the Moon's node is L - F.
///  - Filled by CLCFUNDARG; CORFUNDARG derives a corrected set.
using TFUNDARG = TREALARRAY<5>;

/// 3x3 matrix stored by rows, acting on column vectors.
///
/// Notes:
///  - M[i][j] is row i, column j, both indexed from 1 and not checked.
///  - A matrix from system A to system B gives target = M * source
///    (MULTMATRVEC); the way back is the transpose (TRANSPMATR).
struct TMATR33 {
  TVECT3 ROW[3]{};  ///< The rows; ROW[0] holds row 1.
  /// Row i, 1 <= i <= 3.
  constexpr TVECT3& operator[](int i) { return ROW[i - 1]; }
  /// Row i, 1 <= i <= 3, read only.
  constexpr const TVECT3& operator[](int i) const { return ROW[i - 1]; }
};

/// The force-selection code read by the right-hand side of the equations of
/// motion (CLCRIGHTHANDCOOR): 'P' central force, 'H' central force and
/// harmonics, any other character all forces.
///
/// Notes:
///  - Starts as the character with code 0 (all forces). EVERINIT sets 'A';
///    nothing else in the library writes it. See the store table, @ref stores.
extern char CHARSELF;

/// \name Named constants
/// 80-bit values; the derived ones are computed in 80-bit arithmetic, each
/// step rounded.
///@{
inline constexpr long double PI = 3.14159265358979323846264338327950288L;  ///< pi, the 80-bit value nearest to it

inline constexpr long double JD2000 = 2451545.0L;           ///< Julian Date of J2000.0, days
inline constexpr long double JULIANC = 36525.0L;            ///< days in a Julian century
inline constexpr long double SECDAY = 86400.0L;             ///< seconds in a day
inline constexpr long double DIFEPOCH = 2400000.5L;         ///< Julian Date minus MJD, days
inline constexpr long double MJD2000 = 51544.5L;            ///< MJD of J2000.0 (2000 January 1, 12 h), days
inline constexpr long double GAUSSCONST = 0.01720209895L;   ///< Gaussian gravitational constant, rad/day
inline constexpr long double CAVENDISHCONST = 6.672E-20L;   ///< constant of gravitation, km^3/(kg s^2)
inline constexpr long double ASTRUNIT = 149597870.691L;     ///< astronomical unit, km
inline constexpr long double VELOFLIGHT = 299792.458L;      ///< speed of light, km/s
inline constexpr long double GEOFM = 398600.4415L;          ///< gravitational parameter of the Earth, km^3/s^2
inline constexpr long double GEOR0 = 6378.1363L;            ///< equatorial radius of the Earth, km
inline constexpr long double GEOAL = 1.0L / 298.257L;       ///< flattening of the Earth ellipsoid
inline constexpr long double PI22 = 2.0L * PI;              ///< full turn, rad
inline constexpr long double GRARAD = PI / 180.0L;          ///< rad per degree
inline constexpr long double RADGRA = 180.0L / PI;          ///< degrees per rad
/// rad per arcsecond: GRARAD / 3600, which differs in the last bit from
/// pi/648000 rounded directly.
inline constexpr long double SECRAD = GRARAD / 3600.0L;
/// arcseconds per rad: 1 / SECRAD, one unit in the last place above
/// 648000/pi rounded directly.
inline constexpr long double RADSEC = 1.0L / SECRAD;

/// The quiet NaN that the routines return where a result does not exist.
inline constexpr long double NOTANUMBER = std::numeric_limits<long double>::quiet_NaN();
///@}

}  // namespace satastro
