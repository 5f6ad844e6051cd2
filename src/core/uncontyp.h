// Shared types and named constants of the library.
//
// All reals are 80-bit extended (long double on x86-64). Arrays are small
// value types indexed from 1, so that code reads like the formulas:
// V[1] is x, M[i][j] is row i, column j.
#pragma once

#include <cfloat>
#include <limits>

namespace satastro {

static_assert(LDBL_MANT_DIG == 64, "the library needs 80-bit extended long double");

// A fixed-size array of 80-bit reals, elements 1 to N, zero-initialised,
// with value (copy) semantics.
template <int N>
struct TREALARRAY {
  long double E[N]{};
  constexpr long double& operator[](int i) { return E[i - 1]; }
  constexpr const long double& operator[](int i) const { return E[i - 1]; }
};

// Cartesian 3-vector: 1 = x, 2 = y, 3 = z (km, km/s, km/s^2 or unitless).
using TVECT3 = TREALARRAY<3>;

// The five fundamental arguments of the lunar-solar theory, radians:
// 1 L (mean longitude of the Moon), 2 l, 3 l', 4 F, 5 D. The node is L - F.
using TFUNDARG = TREALARRAY<5>;

// 3x3 matrix stored by rows, acting on column vectors: M[i][j] is row i,
// column j, both indexed from 1.
struct TMATR33 {
  TVECT3 ROW[3]{};
  constexpr TVECT3& operator[](int i) { return ROW[i - 1]; }
  constexpr const TVECT3& operator[](int i) const { return ROW[i - 1]; }
};

// The force-selection code read by the right-hand side of the equations of
// motion. Starts as the character with code 0.
extern char CHARSELF;

// Named constants (80-bit values).
inline constexpr long double PI = 3.14159265358979323846264338327950288L;

inline constexpr long double JD2000 = 2451545.0L;           // Julian Date of J2000.0
inline constexpr long double JULIANC = 36525.0L;            // days in a Julian century
inline constexpr long double SECDAY = 86400.0L;             // seconds in a day
inline constexpr long double DIFEPOCH = 2400000.5L;         // JD - MJD
inline constexpr long double MJD2000 = 51544.5L;            // MJD of J2000.0
inline constexpr long double GAUSSCONST = 0.01720209895L;   // rad/day
inline constexpr long double CAVENDISHCONST = 6.672E-20L;   // km^3/(kg s^2)
inline constexpr long double ASTRUNIT = 149597870.691L;     // km
inline constexpr long double VELOFLIGHT = 299792.458L;      // km/s
inline constexpr long double GEOFM = 398600.4415L;          // km^3/s^2
inline constexpr long double GEOR0 = 6378.1363L;            // km
inline constexpr long double GEOAL = 1.0L / 298.257L;       // flattening
inline constexpr long double PI22 = 2.0L * PI;              // full turn, rad
inline constexpr long double GRARAD = PI / 180.0L;          // rad per degree
inline constexpr long double RADGRA = 180.0L / PI;          // degrees per rad
inline constexpr long double SECRAD = GRARAD / 3600.0L;     // rad per arcsecond
inline constexpr long double RADSEC = 1.0L / SECRAD;        // arcseconds per rad

// The quiet NaN that the routines return where a result does not exist.
inline constexpr long double NOTANUMBER = std::numeric_limits<long double>::quiet_NaN();

}  // namespace satastro
