// Forward-mode derivatives: a number with its partial derivatives with
// respect to N independent variables, for the partials of the forces.
#pragma once

#include <satastro/unforfun.h>
#include <satastro/unmathfn.h>

namespace satastro::internal {

template <int N>
struct Dual {
  long double v = 0.0L;     // the value
  long double d[N] = {};    // its partial derivatives

  Dual() = default;
  Dual(long double x) : v(x) {}  // NOLINT: a constant converts on purpose
  // The independent variable k of value x.
  static Dual variable(long double x, int k) {
    Dual r(x);
    r.d[k] = 1.0L;
    return r;
  }
};

template <int N>
Dual<N> operator+(const Dual<N>& a, const Dual<N>& b) {
  Dual<N> r(a.v + b.v);
  for (int k = 0; k < N; ++k) r.d[k] = a.d[k] + b.d[k];
  return r;
}
template <int N>
Dual<N> operator-(const Dual<N>& a, const Dual<N>& b) {
  Dual<N> r(a.v - b.v);
  for (int k = 0; k < N; ++k) r.d[k] = a.d[k] - b.d[k];
  return r;
}
template <int N>
Dual<N> operator-(const Dual<N>& a) {
  Dual<N> r(-a.v);
  for (int k = 0; k < N; ++k) r.d[k] = -a.d[k];
  return r;
}
template <int N>
Dual<N> operator*(const Dual<N>& a, const Dual<N>& b) {
  Dual<N> r(a.v * b.v);
  for (int k = 0; k < N; ++k) r.d[k] = a.d[k] * b.v + a.v * b.d[k];
  return r;
}
template <int N>
Dual<N> operator/(const Dual<N>& a, const Dual<N>& b) {
  const long double q = a.v / b.v;
  Dual<N> r(q);
  for (int k = 0; k < N; ++k) r.d[k] = (a.d[k] - q * b.d[k]) / b.v;
  return r;
}
template <int N>
Dual<N> operator+(const Dual<N>& a, long double b) {
  Dual<N> r = a;
  r.v = a.v + b;
  return r;
}
template <int N>
Dual<N> operator+(long double a, const Dual<N>& b) {
  return b + a;
}
template <int N>
Dual<N> operator-(const Dual<N>& a, long double b) {
  Dual<N> r = a;
  r.v = a.v - b;
  return r;
}
template <int N>
Dual<N> operator-(long double a, const Dual<N>& b) {
  Dual<N> r(a - b.v);
  for (int k = 0; k < N; ++k) r.d[k] = -b.d[k];
  return r;
}
template <int N>
Dual<N> operator*(const Dual<N>& a, long double b) {
  Dual<N> r(a.v * b);
  for (int k = 0; k < N; ++k) r.d[k] = a.d[k] * b;
  return r;
}
template <int N>
Dual<N> operator*(long double a, const Dual<N>& b) {
  Dual<N> r(a * b.v);
  for (int k = 0; k < N; ++k) r.d[k] = a * b.d[k];
  return r;
}
template <int N>
Dual<N> operator/(const Dual<N>& a, long double b) {
  Dual<N> r(a.v / b);
  for (int k = 0; k < N; ++k) r.d[k] = a.d[k] / b;
  return r;
}
template <int N>
Dual<N> operator/(long double a, const Dual<N>& b) {
  const long double q = a / b.v;
  Dual<N> r(q);
  for (int k = 0; k < N; ++k) r.d[k] = -q * b.d[k] / b.v;
  return r;
}

// The value of a number or of a dual number: the branches of the forces
// are taken on it.
inline long double value(long double x) { return x; }
template <int N>
long double value(const Dual<N>& x) {
  return x.v;
}

// The elementary functions the forces use, on dual numbers (their values
// by the library's own functions).
inline long double dsqrt(long double x) { return xm::sqrt(x); }
inline long double dexp(long double x) { return xm::exp(x); }
inline long double dln(long double x) { return xm::ln(x); }
inline long double datan2(long double s, long double c) { return DATAN2(s, c); }

template <int N>
Dual<N> dsqrt(const Dual<N>& a) {
  const long double s = xm::sqrt(a.v);
  Dual<N> r(s);
  for (int k = 0; k < N; ++k) r.d[k] = a.d[k] / (2.0L * s);
  return r;
}
template <int N>
Dual<N> dexp(const Dual<N>& a) {
  const long double e = xm::exp(a.v);
  Dual<N> r(e);
  for (int k = 0; k < N; ++k) r.d[k] = e * a.d[k];
  return r;
}
template <int N>
Dual<N> dln(const Dual<N>& a) {
  Dual<N> r(xm::ln(a.v));
  for (int k = 0; k < N; ++k) r.d[k] = a.d[k] / a.v;
  return r;
}
// The angle of (c, s) (DATAN2's argument order: sine, then cosine).
template <int N>
Dual<N> datan2(const Dual<N>& s, const Dual<N>& c) {
  Dual<N> r(DATAN2(s.v, c.v));
  const long double q = s.v * s.v + c.v * c.v;
  for (int k = 0; k < N; ++k) r.d[k] = (c.v * s.d[k] - s.v * c.d[k]) / q;
  return r;
}

}  // namespace satastro::internal
