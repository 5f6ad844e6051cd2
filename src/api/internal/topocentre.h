// The geometry of a station for the event functions: its terrestrial
// position and local east, north and up, and the elevation, azimuth and
// their rates of a state in the fixed system seen from it, with the Earth's
// orientation from a TrueGrid (a matrix a moment, shared by the detectors of
// one search).
#pragma once

#include <cmath>

#include <satastro/propagator.h>
#include <satastro/time.h>
#include <satastro/uncontyp.h>
#include <satastro/unmathfn.h>

#include "moment_grid.h"

namespace satastro::internal {

// The Earth's rotation rate about the terrestrial pole, rad/s: the mean
// sidereal rate of TOGETGMSTIME (2 pi 1.002737909350795 per solar day).
inline constexpr long double EARTHRATE = PI22 * 1.002737909350795L / SECDAY;

struct Topocentre {
  TVECT3 r;          // the station, km, terrestrial
  TVECT3 e, n, u;    // east, north, up (the ellipsoid's normal), unit
  long double ut1_minus_utc_s = 0.0L;

  // A station of geodetic latitude and longitude (rad) and height (km) on
  // the ellipsoid of equatorial radius a (km) and flattening f.
  static Topocentre geodetic(long double lat, long double lon, long double h, long double a, long double f,
                             long double dut = 0.0L) {
    Topocentre t;
    long double sp, cp, sl, cl;
    xm::sincos(lat, sp, cp);
    xm::sincos(lon, sl, cl);
    const long double e2 = f * (2.0L - f);
    const long double nn = a / xm::sqrt(1.0L - e2 * sp * sp);
    t.r[1] = (nn + h) * cp * cl;
    t.r[2] = (nn + h) * cp * sl;
    t.r[3] = (nn * (1.0L - e2) + h) * sp;
    t.e[1] = -sl;
    t.e[2] = cl;
    t.e[3] = 0.0L;
    t.n[1] = -sp * cl;
    t.n[2] = -sp * sl;
    t.n[3] = cp;
    t.u[1] = cp * cl;
    t.u[2] = cp * sl;
    t.u[3] = sp;
    t.ut1_minus_utc_s = dut;
    return t;
  }
};

inline long double dot3(const TVECT3& a, const TVECT3& b) { return a[1] * b[1] + a[2] * b[2] + a[3] * b[3]; }

// What an event function needs of a state seen from a station.
struct Look {
  long double elevation = 0.0L;       // rad
  long double azimuth = 0.0L;         // rad in [0, 2pi), from north through east
  long double range = 0.0L;           // km
  long double elevation_rate = 0.0L;  // rad/s (with rates)
  long double azimuth_rate = 0.0L;    // rad/s (with rates)
};

// The topocentric vector of a fixed-system position at t (terrestrial, km),
// and of the velocity relative to the rotating Earth when v is given.
inline void topocentric(TrueGrid& grid, const Topocentre& st, const Time& t, const Vec3& p, const Vec3* v,
                        TVECT3& rho, TVECT3& rhodot) {
  const TMATR33 m = grid.terrestrial(t, st.ut1_minus_utc_s);
  TVECT3 rt;
  for (int i = 1; i <= 3; ++i) rt[i] = m[i][1] * p[0] + m[i][2] * p[1] + m[i][3] * p[2];
  for (int i = 1; i <= 3; ++i) rho[i] = rt[i] - st.r[i];
  if (v != nullptr) {
    // In the rotating system: M v - w x r, w = EARTHRATE along z.
    for (int i = 1; i <= 3; ++i) rhodot[i] = m[i][1] * (*v)[0] + m[i][2] * (*v)[1] + m[i][3] * (*v)[2];
    rhodot[1] += EARTHRATE * rt[2];
    rhodot[2] -= EARTHRATE * rt[1];
  }
}

// The look of a topocentric vector (and its rates with rhodot).
inline Look look_of(const Topocentre& st, const TVECT3& rho, const TVECT3* rhodot) {
  Look l;
  const long double pe = dot3(rho, st.e), pn = dot3(rho, st.n), pu = dot3(rho, st.u);
  const long double hor2 = pe * pe + pn * pn;
  const long double hor = xm::sqrt(hor2);
  l.range = xm::sqrt(hor2 + pu * pu);
  l.elevation = atan2_of(pu, hor);
  long double az = atan2_of(pe, pn);
  if (az < 0.0L) az += PI22;
  l.azimuth = az;
  if (rhodot != nullptr) {
    const long double de = dot3(*rhodot, st.e), dn = dot3(*rhodot, st.n), du = dot3(*rhodot, st.u);
    // d/dt atan2(pu, hor) and atan2(pe, pn).
    const long double dhor = hor > 0.0L ? (pe * de + pn * dn) / hor : 0.0L;
    const long double r2 = l.range * l.range;
    l.elevation_rate = r2 > 0.0L ? (du * hor - pu * dhor) / r2 : 0.0L;
    l.azimuth_rate = hor2 > 0.0L ? (de * pn - pe * dn) / hor2 : 0.0L;
  }
  return l;
}

}  // namespace satastro::internal
