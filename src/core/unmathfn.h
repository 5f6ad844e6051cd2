/// \file
/// The elementary functions of 80-bit reals used by every module.
///
/// The choice of implementation is made here and nowhere else. On x86 the
/// default is the x87 instructions (fsin, fcos, fsincos, fpatan, fsqrt,
/// fyl2x), which are faster than the C library's long double functions, and
/// the C library's expl for the exponential.
/// The build option SATASTRO_PORTABLE_MATH (recorded in `<satastro/config.h>`),
/// or a target without x87, selects the C library's sinl, cosl, atanl, sqrtl,
/// expl and logl. The last bit of a result, and so the last printed digit of
/// a listing, may depend on the choice.
#pragma once

#include <cmath>

#include <satastro/config.h>

namespace satastro {

/// The elementary functions of 80-bit reals, and integer part and fraction.
namespace xm {

#if !defined(SATASTRO_PORTABLE_MATH) && (defined(__x86_64__) || defined(__i386__))

/// 2^63: fsin, fcos and fsincos reduce only arguments below it in magnitude;
/// larger ones, infinities and NaN go to the C library.
inline constexpr long double X87_TRIG_LIMIT = 9223372036854775808.0L;

/// Sine of x (rad).
///
/// Given:
///  - x: the angle, rad.
///
/// Returned:
///  - sin x: fsin below X87_TRIG_LIMIT in magnitude, sinl beyond.
///
/// Notes:
///  - Infinities and NaN give NaN.
inline long double sin(long double x) {
  if (!(std::fabs(x) < X87_TRIG_LIMIT)) return ::sinl(x);
  long double r;
  __asm__("fsin" : "=t"(r) : "0"(x));
  return r;
}

/// Cosine of x (rad).
///
/// Given:
///  - x: the angle, rad.
///
/// Returned:
///  - cos x: fcos below X87_TRIG_LIMIT in magnitude, cosl beyond.
///
/// Notes:
///  - Infinities and NaN give NaN.
inline long double cos(long double x) {
  if (!(std::fabs(x) < X87_TRIG_LIMIT)) return ::cosl(x);
  long double r;
  __asm__("fcos" : "=t"(r) : "0"(x));
  return r;
}

/// Sine and cosine of one angle in one instruction.
///
/// Given:
///  - x: the angle, rad.
///
/// Returned:
///  - s: sin x; c: cos x, the same bits as sin and cos.
///
/// Notes:
///  - Infinities and NaN give NaN in both.
inline void sincos(long double x, long double& s, long double& c) {
  if (!(std::fabs(x) < X87_TRIG_LIMIT)) {
    s = ::sinl(x);
    c = ::cosl(x);
    return;
  }
  __asm__("fsincos" : "=t"(c), "=u"(s) : "0"(x));
}

/// Principal arctangent.
///
/// Given:
///  - x: the tangent.
///
/// Returned:
///  - arctan x, rad, in [-pi/2, pi/2]: fpatan of (x, 1).
///
/// Notes:
///  - Infinities give -pi/2 and pi/2; NaN gives NaN.
inline long double atan(long double x) {
  long double r;
  long double one = 1.0L;
  __asm__("fpatan" : "=t"(r) : "0"(one), "u"(x) : "st(1)");
  return r;
}

/// Square root.
///
/// Given:
///  - x: the argument.
///
/// Returned:
///  - the square root of x (fsqrt).
///
/// Notes:
///  - A negative x gives NaN (-0 gives -0).
inline long double sqrt(long double x) {
  long double r;
  __asm__("fsqrt" : "=t"(r) : "0"(x));
  return r;
}

/// Natural logarithm.
///
/// Given:
///  - x: the argument.
///
/// Returned:
///  - ln x, as ln 2 * log2(x) by fyl2x.
///
/// Notes:
///  - 0 gives -infinity, a negative x NaN.
inline long double ln(long double x) {
  long double r;
  long double ln2 = 0.693147180559945309417232121458176568L;
  __asm__("fyl2x" : "=t"(r) : "0"(x), "u"(ln2) : "st(1)");
  return r;
}

#else

// The same functions by the C library.
inline long double sin(long double x) { return ::sinl(x); }
inline long double cos(long double x) { return ::cosl(x); }
inline void sincos(long double x, long double& s, long double& c) {
  s = ::sinl(x);
  c = ::cosl(x);
}
inline long double atan(long double x) { return ::atanl(x); }
inline long double sqrt(long double x) { return ::sqrtl(x); }
inline long double ln(long double x) { return ::logl(x); }

#endif

/// Exponential.
///
/// Given:
///  - x: the argument.
///
/// Returned:
///  - e^x by the C library's expl, on every target.
///
/// Notes:
///  - Overflow gives infinity, underflow 0.
///  - The x87 sequence (x log2 e rounded, then f2xm1 and scaling) loses bits
///    of the argument as |x| grows: measured against expl, up to 15 units in
///    the last place at |x| = 10 and about 1000 at |x| = 660 (the drag
///    model's far heights). exp is rare enough that the cost of expl does
///    not matter.
inline long double exp(long double x) { return ::expl(x); }

/// Error function.
///
/// Given:
///  - x: the argument.
///
/// Returned:
///  - erf(x) = 2/sqrt(pi) times the integral of e^(-t^2) from 0 to x, by the
///    C library's erfl, on every target.
///
/// Notes:
///  - Odd; +-1 for large |x|; NaN gives NaN.
inline long double erf(long double x) { return ::erfl(x); }

/// Complementary error function.
///
/// Given:
///  - x: the argument.
///
/// Returned:
///  - erfc(x) = 1 - erf(x) by the C library's erfcl, with its full relative
///    precision for large x (down to the smallest normal number, about
///    x = 106), where 1 - erf(x) would round to 0.
///
/// Notes:
///  - 2 for large negative x; underflow gives 0; NaN gives NaN.
inline long double erfc(long double x) { return ::erfcl(x); }

}  // namespace xm

namespace xm {

/// Integer part of x, toward zero.
///
/// Given:
///  - x: the argument.
///
/// Returned:
///  - x truncated toward zero, as a long double.
///
/// Notes:
///  - Infinities and NaN are returned as they are.
inline long double intpart(long double x) { return ::truncl(x); }

/// Fraction of x, with the sign of x.
///
/// Given:
///  - x: the argument.
///
/// Returned:
///  - x minus its integer part toward zero, in (-1, 1).
///
/// Notes:
///  - Infinities and NaN give NaN.
inline long double frac(long double x) { return x - ::truncl(x); }

/// Whether x truncated toward zero fits a long long.
///
/// Given:
///  - x: the argument.
///
/// Returned:
///  - true when -2^63 - 1 < x < 2^63; false for NaN and infinities.
///
/// Notes:
///  - Use before any float-to-integer conversion whose argument is not
///    bounded by construction, since an out-of-range conversion is undefined.
inline bool fits_int64(long double x) {
  return x > -9223372036854775809.0L && x < 9223372036854775808.0L;
}

}  // namespace xm

}  // namespace satastro
