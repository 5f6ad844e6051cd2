#include <satastro/elements.h>

#include "../internal/common.h"
#include "internal/elements.h"

#include <cmath>

#include <satastro/error.h>
#include <satastro/uncontyp.h>
#include <satastro/unforkep.h>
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

namespace satastro {

namespace {

using internal::from_lib;
using internal::num;
using internal::require_finite;
using internal::to_lib;

}  // namespace

// ---------------------------------------------------------------- elements

State from_elements(const Time& epoch, long double a_km, long double e, long double i_deg, long double node_deg,
                    long double argp_deg, long double mean_anomaly_deg) {
  const std::string who = "from_elements";
  require_finite(who, "a_km", a_km);
  require_finite(who, "e", e);
  require_finite(who, "i_deg", i_deg);
  require_finite(who, "node_deg", node_deg);
  require_finite(who, "argp_deg", argp_deg);
  require_finite(who, "mean_anomaly_deg", mean_anomaly_deg);
  if (!(a_km > 0.0L)) throw error(who + ": a_km = " + num(a_km) + " is not positive");
  if (!(e >= 0.0L && e < 1.0L)) throw error(who + ": e = " + num(e) + " is not in [0, 1)");
  TVECT3 r, v;
  unsigned char iterations = 0;
  FROMKEPLERTOCARTX(TVECT3{{a_km, e, i_deg}}, TVECT3{{node_deg, argp_deg, mean_anomaly_deg}}, r, v, iterations);
  return State{epoch, from_lib(r), from_lib(v)};
}

Elements to_elements(const State& given) {
  const std::string who = "to_elements";
  require_finite(who, "state.position", given.position);
  require_finite(who, "state.velocity", given.velocity);
  // The elements refer to the fixed system, as from_elements takes them.
  const State state = inertial_state("to_elements", given);
  TVECT3 pos, ang;
  FROMCARTTOKEPLER(to_lib(state.position), to_lib(state.velocity), pos, ang);
  if (state.position == Vec3{0.0L, 0.0L, 0.0L})
    throw error(who + ": the position is (0, 0, 0): the state has no elements");
  if (std::isnan(pos[3])) {  // no orbital plane: at rest, or moving along the radius
    const Vec3& r = state.position;
    const Vec3& v = state.velocity;
    if (r[1] * v[2] - r[2] * v[1] != 0.0L || r[2] * v[0] - r[0] * v[2] != 0.0L || r[0] * v[1] - r[1] * v[0] != 0.0L)
      throw error(who + ": the elements of this state are not finite numbers (its values overflow)");
    if (!(pos[1] > 0.0L))
      throw error(who + ": the state is not bound (e = 1: it moves along the radius at or above the escape "
                        "speed): no ellipse");
    throw error(who + ": the angular momentum is zero (zero velocity, or motion along the radius below the escape "
                      "speed): the state falls straight, with no orbital plane");
  }
  if (!(pos[1] > 0.0L && pos[2] < 1.0L))
    throw error(who + ": the state is not bound (e = " + num(pos[2]) + "): no ellipse");
  // Near the reference plane (and in it) and on a circle the library's
  // routine divides by sin i or finds no perigee; the plane's own axes give
  // the elements there.
  if (internal::sin_inclination(state.position, state.velocity) < 1.0E-3L || pos[2] == 0.0L) {
    const auto el = internal::plane_elements(state.position, state.velocity);
    return Elements{el[0], el[1], el[2], el[3], el[4], el[5]};
  }
  const Elements el{pos[1], pos[2], pos[3], ang[1], ang[2], ang[3]};
  for (const long double x : {el.a_km, el.e, el.i_deg, el.node_deg, el.argp_deg, el.mean_anomaly_deg})
    if (!std::isfinite(x)) throw error(who + ": the elements of this state are not finite numbers (its values overflow)");
  return el;
}

}  // namespace satastro
