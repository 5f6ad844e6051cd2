#include "internal/partials.h"

#include <cmath>
#include <cstring>
#include <initializer_list>

#include <satastro/harris_priester.h>
#include <satastro/shadow.h>
#include <satastro/unforatm.h>
#include <satastro/unforcep.h>
#include <satastro/unforfun.h>
#include <satastro/unmathfn.h>

#include "internal/dual.h"

namespace satastro::internal {

namespace {

using D3 = Dual<3>;
using D6 = Dual<6>;

constexpr int NMAX = 12;

// The gradient of the geopotential's harmonic sum in the terrestrial
// system at S (km), the recursion of the library's harmonics (degree and
// order 12, unnormalised coefficients) on any number type: on dual
// numbers seeded with S it gives the gradient's derivatives by S.
template <class T>
void harmonic_gradient(const THARMCOEFS& H, const T S[3], T F[3]) {
  const T XS = S[0], YS = S[1], ZS = S[2];
  const T R2 = XS * XS + YS * YS + ZS * ZS;
  const T RS = dsqrt(1.0L / R2);
  const T XR = RS * XS, YR = RS * YS, ZR = RS * ZS;
  const T RR = RS * RS;
  const T DR1 = -XR * RR, DR2 = -YR * RR, DR3 = -ZR * RR;
  const T DX1 = DR1 * XS + RS, DX2 = DR2 * XS, DX3 = DR3 * XS;
  const T DY1 = DR1 * YS, DY2 = DR2 * YS + RS, DY3 = DR3 * YS;
  const T DZ1 = DR1 * ZS, DZ2 = DR2 * ZS, DZ3 = DR3 * ZS + RS;

  T RL[NMAX + 1];
  T LEG[2][NMAX + 1];
  T* PL = LEG[0];
  T* UL = LEG[1];
  {
    const T P = RS * GEOFM;
    const T R = RS * GEOR0;
    RL[1] = R * P;
    RL[2] = RL[1] * R;
    PL[1] = ZR;
    PL[2] = 1.5L * (ZR * ZR) - 0.5L;
    UL[1] = T(1.0L);
    UL[2] = 3.0L * ZR;
    for (int N = 3; N <= NMAX; ++N) {
      const long double Q = static_cast<long double>(N);
      RL[N] = R * RL[N - 1];
      PL[N] = ((2.0L * Q - 1.0L) / Q) * ZR * PL[N - 1] - ((Q - 1.0L) / Q) * PL[N - 2];
      UL[N] = Q * PL[N - 1] + ZR * UL[N - 1];
    }
  }
  T U1[NMAX + 1], U2[NMAX + 1], U3[NMAX + 1];
  for (int N = 2; N <= NMAX; ++N) {
    const T G = (static_cast<long double>(N) + 1.0L) * RL[N - 1] * GEOR0;
    U1[N] = G * DR1;
    U2[N] = G * DR2;
    U3[N] = G * DR3;
  }
  T XAM(1.0L), YAM(0.0L), XAX(0.0L), XAY(0.0L), YAX(0.0L), YAY(0.0L);
  int NC = 0;
  T F1(0.0L), F2(0.0L), F3(0.0L);
  for (int M = 0; M <= NMAX; ++M) {
    const int K = (M >= 2) ? M : 2;
    if (M != 0) {
      T* const NEWUL = PL;
      PL = UL;
      UL = NEWUL;
      if (M == 1) UL[1] = T(0.0L);
      UL[K] = (2.0L * K - 1.0L) * PL[K - 1];
      if (K < NMAX) UL[K + 1] = (2.0L * (K + 1) - 1.0L) * PL[K];
      for (int N = K + 2; N <= NMAX; ++N) UL[N] = (2.0L * N - 1.0L) * PL[N - 1] + UL[N - 2];
      const T XAM0 = XAM, YAM0 = YAM, XAX0 = XAX, XAY0 = XAY, YAX0 = YAX, YAY0 = YAY;
      XAM = XR * XAM0 - YR * YAM0;
      YAM = XR * YAM0 + YR * XAM0;
      XAX = XR * XAX0 + XAM0 - YR * YAX0;
      XAY = XR * XAY0 - YR * YAY0 - YAM0;
      YAX = XR * YAX0 + YAM0 + YR * XAX0;
      YAY = XR * YAY0 + YR * XAY0 + XAM0;
    }
    for (int N = K; N <= NMAX; ++N) {
      long double C, SN;
      if (M == 0) {
        C = H.CZON[N];
        SN = 0.0L;
      } else {
        ++NC;
        C = H.CTES[NC];
        SN = H.STES[NC];
      }
      if (C == 0.0L && SN == 0.0L) continue;
      const T P = PL[N], R = RL[N];
      const T O = XAM * C + YAM * SN;
      const T X = XAX * C + YAX * SN;
      const T Y = XAY * C + YAY * SN;
      const T PR = P * R;
      const T RO = R * UL[N] * O;
      const T PO = P * O;
      F1 = F1 + PO * U1[N] + RO * DZ1 + PR * (X * DX1 + Y * DY1);
      F2 = F2 + PO * U2[N] + RO * DZ2 + PR * (X * DX2 + Y * DY2);
      F3 = F3 + PO * U3[N] + RO * DZ3 + PR * (X * DX3 + Y * DY3);
    }
  }
  F[0] = F1;
  F[1] = F2;
  F[2] = F3;
}

// The height above the reference ellipsoid of the library's drag (km).
template <class T>
T fly_height(const T R[3]) {
  const T RR = dsqrt(R[0] * R[0] + R[1] * R[1] + R[2] * R[2]);
  const T RF = R[2] / RR;
  return RR - (1.0L - RF * RF * GEOAL) * GEOR0;
}

// Harris-Priester's density (g/cm^3 times the library's units, as
// HPDENSITY) at height h of the satellite at R, with the Sun's unit vector
// turned to the apex given as B.
template <class T>
T hp_density(const T& h, const T R[3], const long double B[3], int N) {
  const T RS = dsqrt(R[0] * R[0] + R[1] * R[1] + R[2] * R[2]);
  const T COSPSI = (R[0] * B[0] + R[1] * B[1] + R[2] * B[2]) / RS;
  T HALF = 0.5L * (1.0L + COSPSI);
  if (value(HALF) < 0.0L) HALF = T(0.0L);
  if (value(HALF) > 1.0L) HALF = T(1.0L);
  T W(1.0L);
  for (int K = 0; K < N / 2; ++K) W = W * HALF;
  if (N % 2 == 1) W = W * dsqrt(HALF);
  // The table's interval of the height, and the exponentials through its
  // ends (HPMINMAX).
  int I = 0;
  long double H0 = 0.0L, MIN0 = 0.0L, MAX0 = 0.0L, H1 = 0.0L, MIN1 = 0.0L, MAX1 = 0.0L;
  HPTABLEROW(0, H0, MIN0, MAX0);
  for (;;) {
    HPTABLEROW(I + 1, H1, MIN1, MAX1);
    if (!(I + 2 < HPROWS && value(h) >= H1)) break;
    ++I;
    H0 = H1;
    MIN0 = MIN1;
    MAX0 = MAX1;
  }
  constexpr long double GKM3 = 1.0E-15L;
  const T RMIN = MIN0 * dexp((H0 - h) / ((H0 - H1) / xm::ln(MIN1 / MIN0))) * GKM3;
  const T RMAX = MAX0 * dexp((H0 - h) / ((H0 - H1) / xm::ln(MAX1 / MAX0))) * GKM3;
  return RMIN + (RMAX - RMIN) * W;
}

// The illuminated fraction of the Sun's disc at RSAT (SHADOWFRACTION's
// geometry), on any number type; NaN where it does not exist.
template <class T>
T shadow_fraction(const T RSAT[3], const TVECT3& RSUN) {
  T D[3];
  for (int k = 0; k < 3; ++k) D[k] = RSUN[k + 1] - RSAT[k];
  const T R = dsqrt(RSAT[0] * RSAT[0] + RSAT[1] * RSAT[1] + RSAT[2] * RSAT[2]);
  const T DS = dsqrt(D[0] * D[0] + D[1] * D[1] + D[2] * D[2]);
  if (!(value(R) > GEOR0) || !(value(DS) > SUNR0) || !std::isfinite(value(R)) || !std::isfinite(value(DS)))
    return T(NOTANUMBER);
  auto arcsin01 = [](const T& x) { return datan2(x, dsqrt((1.0L - x) * (1.0L + x))); };
  auto arccos = [](const T& x) {
    if (value(x) >= 1.0L) return T(0.0L);
    if (value(x) <= -1.0L) return T(PI);
    return datan2(dsqrt((1.0L - x) * (1.0L + x)), x);
  };
  const T A = arcsin01(SUNR0 / DS);
  const T B = arcsin01(GEOR0 / R);
  const T X1 = RSAT[1] * RSUN[3] - RSAT[2] * RSUN[2];
  const T X2 = RSAT[2] * RSUN[1] - RSAT[0] * RSUN[3];
  const T X3 = RSAT[0] * RSUN[2] - RSAT[1] * RSUN[1];
  const T SINC = dsqrt(X1 * X1 + X2 * X2 + X3 * X3);
  const T COSC = -(RSAT[0] * D[0] + RSAT[1] * D[1] + RSAT[2] * D[2]);
  if (value(SINC) == 0.0L && value(COSC) == 0.0L) return T(NOTANUMBER);
  const T C = datan2(SINC, COSC);
  if (value(C) >= value(A) + value(B)) return T(1.0L);
  if (value(C) <= value(B) - value(A)) return T(0.0L);
  if (value(C) <= value(A) - value(B)) return 1.0L - (B * B) / (A * A);
  const T X = (C * C + A * A - B * B) / (2.0L * C);
  const T Y2 = A * A - X * X;
  const T Y = value(Y2) > 0.0L ? dsqrt(Y2) : T(0.0L);
  const T S = A * A * arccos(X / A) + B * B * arccos((C - X) / B) - C * Y;
  T F = 1.0L - S / (PI * A * A);
  if (value(F) < 0.0L) F = T(0.0L);
  if (value(F) > 1.0L) F = T(1.0L);
  return F;
}

// d(k x / |x|^3)/dx = k (I - 3 x x^T / |x|^2) / |x|^3, added into J.
void add_point_mass(long double k, const long double x[3], long double J[3][3]) {
  const long double q = x[0] * x[0] + x[1] * x[1] + x[2] * x[2];
  const long double r = xm::sqrt(q);
  const long double c = k / (q * r);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) J[i][j] += c * ((i == j ? 1.0L : 0.0L) - 3.0L * x[i] * x[j] / q);
}

// The moment work of utc for the partials: the slot of the cache (the one
// the right-hand side used at this moment), its parts formed if missing.
const TMOMENTWORK& moment_work(char sel, TMOMENTCACHE* cache, long double utc, long double tt, TMOMENTWORK& fresh) {
  TMOMENTWORK* w = &fresh;
  if (cache != nullptr) {
    w = &cache->FIND(utc, tt);
  } else {
    std::memcpy(fresh.KEY, &utc, sizeof fresh.KEY);
    std::memcpy(fresh.KEYTT, &tt, sizeof fresh.KEYTT);
    fresh.USED = fresh.WITHTT = true;
  }
  const bool complete = w->HAVEMATR && (sel == 'H' || (w->HAVEMOON && w->HAVESUN && w->HAVESOLPRES));
  if (!complete) FORMMOMENTWORK(utc, *w);
  return *w;
}

}  // namespace

void acceleration_partials(const TFORCEMODEL& m, TMOMENTCACHE* cache, long double utc, long double tt,
                           const TVECT3& rc, const TVECT3& vc, AccelerationPartials& out) {
  out = AccelerationPartials{};
  const long double r[3] = {rc[1], rc[2], rc[3]};
  add_point_mass(-GEOFM, r, out.a_r);
  if (m.CHARSELF == 'P') return;
  TMOMENTWORK fresh;
  const TMOMENTWORK& w = moment_work(m.CHARSELF, cache, utc, tt, fresh);

  // The harmonics: the gradient's derivatives in the terrestrial system,
  // G = dF/ds, turned into the fixed one, TC G CT.
  {
    D3 s[3], f[3];
    for (int i = 0; i < 3; ++i) {
      long double sum = 0.0L;
      for (int j = 0; j < 3; ++j) sum += w.CT[i + 1][j + 1] * r[j];
      s[i] = D3::variable(sum, i);
    }
    harmonic_gradient(m.HARM, s, f);
    long double g[3][3], tg[3][3];
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) g[i][j] = f[i].d[j];
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        long double sum = 0.0L;
        for (int k = 0; k < 3; ++k) sum += w.TC[i + 1][k + 1] * g[k][j];
        tg[i][j] = sum;
      }
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        long double sum = 0.0L;
        for (int k = 0; k < 3; ++k) sum += tg[i][k] * w.CT[k + 1][j + 1];
        out.a_r[i][j] += sum;
      }
  }
  if (m.CHARSELF == 'H') return;

  // The Moon and the Sun: -GM d/|d|^3 with d = r - body.
  for (const TTHIRDBODYMOMENT* b : {&w.MOON, &w.SUN}) {
    const long double d[3] = {r[0] - b->PP[1], r[1] - b->PP[2], r[2] - b->PP[3]};
    add_point_mass(-b->GM, d, out.a_r);
  }

  // The radiation pressure k p / |p|^3, p = r - the Sun of the pressure,
  // k = cr-coefficient au^2; times the shadow's fraction nu when the model
  // has it: d(nu P) = nu dP + P grad(nu)^T.
  if (m.SATREFLCOEF != 0.0L || m.SATREFLPERCR != 0.0L) {
    const TVECT3& ps = w.SOLPRES;
    const long double p[3] = {r[0] - ps[1], r[1] - ps[2], r[2] - ps[3]};
    const long double q = p[0] * p[0] + p[1] * p[1] + p[2] * p[2];
    const long double pn = xm::sqrt(q);
    const long double au2 = ASTRUNIT * ASTRUNIT;
    long double unit[3];  // the pressure of unit coefficient, km/s^2 per km/s^2 at 1 au
    for (int i = 0; i < 3; ++i) unit[i] = au2 * p[i] / (q * pn);
    long double nu = 1.0L, grad[3] = {0.0L, 0.0L, 0.0L};
    if (m.SHADOW) {
      D3 rs[3];
      for (int i = 0; i < 3; ++i) rs[i] = D3::variable(r[i], i);
      const D3 f = shadow_fraction(rs, ps);
      if (!std::isnan(f.v)) {
        nu = f.v;
        for (int i = 0; i < 3; ++i) grad[i] = f.d[i];
      }
    }
    long double J[3][3] = {};
    add_point_mass(m.SATREFLCOEF * au2, p, J);
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) out.a_r[i][j] += nu * J[i][j] + m.SATREFLCOEF * unit[i] * grad[j];
    for (int i = 0; i < 3; ++i) out.a_cr[i] = nu * m.SATREFLPERCR * unit[i];
  }

  // The drag -rho B |w| w, w = v - omega x r, in forward mode over r and v.
  if (m.SATBALLCOEF != 0.0L || m.SATBALLPERCD != 0.0L) {
    D6 R[3], V[3], W[3];
    for (int i = 0; i < 3; ++i) {
      R[i] = D6::variable(r[i], i);
      V[i] = D6::variable(vc[i + 1], i + 3);
    }
    const long double pole[3] = {w.TC[1][3], w.TC[2][3], w.TC[3][3]};
    if (m.ATMROTATES) {
      const long double PX = pole[0] * EARTHROTRATE, PY = pole[1] * EARTHROTRATE, PZ = pole[2] * EARTHROTRATE;
      W[0] = V[0] - (PY * R[2] - PZ * R[1]);
      W[1] = V[1] - (PZ * R[0] - PX * R[2]);
      W[2] = V[2] - (PX * R[1] - PY * R[0]);
    } else {
      for (int i = 0; i < 3; ++i) W[i] = V[i];
    }
    const D6 VV = dsqrt(W[0] * W[0] + W[1] * W[1] + W[2] * W[2]);
    const D6 h = fly_height(R);
    D6 rho;
    if (m.ATMMODEL == 'H') {
      // The apex: the Sun's unit vector turned by the lag about the pole.
      const TVECT3& sun = w.SUN.PP;
      const long double ru = xm::sqrt(sun[1] * sun[1] + sun[2] * sun[2] + sun[3] * sun[3]);
      long double sl, cl;
      xm::sincos(HPLAG, sl, cl);
      const long double u[3] = {sun[1] / ru, sun[2] / ru, sun[3] / ru};
      const long double pu = (pole[0] * u[0] + pole[1] * u[1] + pole[2] * u[2]) * (1.0L - cl);
      const long double b[3] = {u[0] * cl + (pole[1] * u[2] - pole[2] * u[1]) * sl + pole[0] * pu,
                                u[1] * cl + (pole[2] * u[0] - pole[0] * u[2]) * sl + pole[1] * pu,
                                u[2] * cl + (pole[0] * u[1] - pole[1] * u[0]) * sl + pole[2] * pu};
      rho = hp_density(h, R, b, m.HPEXPONENT);
    } else {
      rho = 2E-13L * dexp(-(h - 200.0L) / 60.0L);  // ATMDENSITY
    }
    const D6 unit = rho * VV;  // the drag of unit coefficient is -unit w
    for (int i = 0; i < 3; ++i) {
      const D6 a = m.SATBALLCOEF * unit * W[i];
      for (int j = 0; j < 3; ++j) {
        out.a_r[i][j] -= a.d[j];
        out.a_v[i][j] -= a.d[j + 3];
      }
      out.a_cd[i] = -m.SATBALLPERCD * unit.v * W[i].v;
    }
  }
}

}  // namespace satastro::internal
