// The elementary functions of 80-bit reals used by every module.
//
// The choice of implementation is made here and nowhere else. On x86 the
// default is the x87 instructions (fsin, fcos, fsincos, fpatan, fsqrt,
// fyl2x), which are faster than the C library's long double functions, and
// the C library's expl for the exponential.
// The build option SATASTRO_PORTABLE_MATH (recorded in <satastro/config.h>),
// or a target without x87, selects the C library's sinl, cosl, atanl, sqrtl,
// expl and logl.
#pragma once

#include <cmath>

#include <satastro/config.h>

namespace satastro {

namespace xm {

#if !defined(SATASTRO_PORTABLE_MATH) && (defined(__x86_64__) || defined(__i386__))

// fsin, fcos and fsincos reduce only arguments below 2^63 in magnitude;
// larger ones, infinities and NaN go to the C library.
inline constexpr long double X87_TRIG_LIMIT = 9223372036854775808.0L;  // 2^63

inline long double sin(long double x) {
  if (!(std::fabs(x) < X87_TRIG_LIMIT)) return ::sinl(x);
  long double r;
  __asm__("fsin" : "=t"(r) : "0"(x));
  return r;
}

inline long double cos(long double x) {
  if (!(std::fabs(x) < X87_TRIG_LIMIT)) return ::cosl(x);
  long double r;
  __asm__("fcos" : "=t"(r) : "0"(x));
  return r;
}

// Sine and cosine of one angle in one instruction; the same bits as sin and cos.
inline void sincos(long double x, long double& s, long double& c) {
  if (!(std::fabs(x) < X87_TRIG_LIMIT)) {
    s = ::sinl(x);
    c = ::cosl(x);
    return;
  }
  __asm__("fsincos" : "=t"(c), "=u"(s) : "0"(x));
}

// Principal arctangent of x, in (-pi/2, pi/2): fpatan of (x, 1).
inline long double atan(long double x) {
  long double r;
  long double one = 1.0L;
  __asm__("fpatan" : "=t"(r) : "0"(one), "u"(x) : "st(1)");
  return r;
}

inline long double sqrt(long double x) {
  long double r;
  __asm__("fsqrt" : "=t"(r) : "0"(x));
  return r;
}

// Natural logarithm: ln 2 * log2(x) by fyl2x.
inline long double ln(long double x) {
  long double r;
  long double ln2 = 0.693147180559945309417232121458176568L;
  __asm__("fyl2x" : "=t"(r) : "0"(x), "u"(ln2) : "st(1)");
  return r;
}

#else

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

// Exponential: the C library's expl on every target. The x87 sequence
// (x log2 e rounded, then f2xm1 and scaling) loses bits of the argument as
// |x| grows: measured against expl, up to 15 units in the last place at
// |x| = 10 and about 1000 at |x| = 660 (the drag model's far heights). exp
// is rare enough that the cost of expl does not matter.
inline long double exp(long double x) { return ::expl(x); }

}  // namespace xm

namespace xm {

// Integer part toward zero, and the fraction with the sign of x.
inline long double intpart(long double x) { return ::truncl(x); }
inline long double frac(long double x) { return x - ::truncl(x); }

// Whether x truncated toward zero fits a long long; NaN and infinities do not.
// Use before any float-to-integer conversion whose argument is not bounded
// by construction, since an out-of-range conversion is undefined.
inline bool fits_int64(long double x) {
  return x > -9223372036854775809.0L && x < 9223372036854775808.0L;
}

}  // namespace xm

}  // namespace satastro
