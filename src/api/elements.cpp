#include "internal/elements.h"

#include <cmath>

#include <satastro/uncontyp.h>
#include <satastro/unforfun.h>
#include <satastro/unmathfn.h>

namespace satastro::internal {

namespace {

using V3 = std::array<long double, 3>;

V3 cross(const V3& a, const V3& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

long double dot(const V3& a, const V3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// The angle of (s, c), rad in (-pi, pi].
long double angle(long double s, long double c) {
  const long double a = DATAN2(s, c);
  return a > PI ? a - PI22 : a;
}

// An angle in rad as degrees in (-180, 180].
long double degrees(long double x) {
  while (x > PI) x -= PI22;
  while (x <= -PI) x += PI22;
  return x * RADGRA;
}

}  // namespace

long double sin_inclination(const V3& r, const V3& v) {
  const V3 h = cross(r, v);
  const long double hxy = xm::sqrt(h[0] * h[0] + h[1] * h[1]);
  const long double hn = xm::sqrt(hxy * hxy + h[2] * h[2]);
  return hn == 0.0L ? 0.0L : hxy / hn;
}

std::array<long double, 6> plane_elements(const V3& r, const V3& v) {
  const long double R = xm::sqrt(dot(r, r));
  const long double V2 = dot(v, v);
  const long double MUR = GEOFM / R;
  const V3 h = cross(r, v);
  const long double hxy = xm::sqrt(h[0] * h[0] + h[1] * h[1]);
  const long double H = xm::sqrt(hxy * hxy + h[2] * h[2]);

  // Laplace vector over mu: ((v^2 - mu/r) r - (r.v) v) / mu, the
  // eccentricity vector towards the perigee.
  const long double RV = dot(r, v);
  V3 ev;
  for (std::size_t k = 0; k < 3; ++k) ev[k] = ((V2 - MUR) * r[k] - RV * v[k]) / GEOFM;
  const long double E = xm::sqrt(dot(ev, ev));
  const long double A = -GEOFM / (V2 - 2.0L * MUR);

  // The plane's axes: P towards the ascending node (the x axis for an orbit
  // in the x-y plane), Q = h x P / |h|, 90 degrees on in the direction of
  // motion.
  const long double INCL = angle(hxy, h[2]);
  long double PX = 1.0L, PY = 0.0L;
  if (hxy > 0.0L) {
    PX = -h[1] / hxy;
    PY = h[0] / hxy;
  }
  const long double NODE = hxy > 0.0L ? angle(PY, PX) : 0.0L;
  const long double CI = h[2] / H, SI = hxy / H;
  const V3 P{PX, PY, 0.0L};
  const V3 Q{-CI * PY, CI * PX, SI};

  // Argument of latitude, of perigee, and the true anomaly between them.
  const long double U = angle(dot(r, Q), dot(r, P));
  const long double ARGP = E > 0.0L ? angle(dot(ev, Q), dot(ev, P)) : 0.0L;
  long double SV, CV;
  xm::sincos(U - ARGP, SV, CV);

  // Eccentric and mean anomaly of the ellipse.
  const long double QE = 1.0L / (1.0L + E * CV);
  const long double SE = xm::sqrt((1.0L - E) * (1.0L + E)) * SV * QE;
  const long double CE = (E + CV) * QE;
  const long double ECC = angle(SE, CE);
  const long double M = ECC - E * SE;
  return {A, E, INCL * RADGRA, degrees(NODE), degrees(ARGP), degrees(M)};
}

}  // namespace satastro::internal
