// The geometry of a station for the event functions: its terrestrial
// position and local east, north and up, and the elevation, azimuth and
// their rates of a state in the fixed system seen from it, with the Earth's
// orientation from a TrueGrid (a matrix a moment, shared by the detectors of
// one search).
#pragma once

#include <cmath>

#include <satastro/astro.h>
#include <satastro/eop.h>
#include <satastro/propagator.h>
#include <satastro/station.h>
#include <satastro/time.h>
#include <satastro/uncontyp.h>
#include <satastro/unmathfn.h>

#include "../../internal/common.h"
#include "moment_grid.h"

namespace satastro::internal {

// The Earth's rotation rate about the terrestrial pole, rad/s: the mean
// sidereal rate of TOGETGMSTIME (2 pi 1.002737909350795 per solar day).
inline constexpr long double EARTHRATE = PI22 * 1.002737909350795L / SECDAY;

struct Topocentre {
  TVECT3 r;          // the station, km, terrestrial (or ITRF)
  TVECT3 e, n, u;    // east, north, up (the ellipsoid's normal), unit
  EarthOrientation orientation;

  static Topocentre of(const Station& st, const EarthOrientation& o) {
    Topocentre t;
    t.r = to_lib(st.position_km());
    t.e = to_lib(st.enu()[0]);
    t.n = to_lib(st.enu()[1]);
    t.u = to_lib(st.enu()[2]);
    t.orientation = o;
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
// With an Earth orientation table, UT1 - UTC from it and the polar motion
// W applied after the rotation (the ITRF), as frame_matrix with the table.
inline void topocentric(TrueGrid& grid, const Topocentre& st, const Time& t, const Vec3& p, const Vec3* v,
                        TVECT3& rho, TVECT3& rhodot) {
  long double dut = st.orientation.ut1_minus_utc_s;
  Mat33 w{};
  const bool pole = static_cast<bool>(st.orientation.eop);
  if (pole) {
    const EopValues e = st.orientation.eop->at(t);
    dut = e.ut1_minus_utc_s;
    w = polar_motion_matrix(e.x_pole_arcsec, e.y_pole_arcsec);
  }
  const TMATR33 m = grid.terrestrial(t, dut);
  TVECT3 rt;
  for (int i = 1; i <= 3; ++i) rt[i] = m[i][1] * p[0] + m[i][2] * p[1] + m[i][3] * p[2];
  TVECT3 vt;
  if (v != nullptr) {
    // In the rotating system: M v - w x r, w = EARTHRATE along z.
    for (int i = 1; i <= 3; ++i) vt[i] = m[i][1] * (*v)[0] + m[i][2] * (*v)[1] + m[i][3] * (*v)[2];
    vt[1] += EARTHRATE * rt[2];
    vt[2] -= EARTHRATE * rt[1];
  }
  if (pole) {
    const TVECT3 a = rt, b = vt;
    for (int i = 1; i <= 3; ++i) {
      rt[i] = w[static_cast<std::size_t>(i - 1)][0] * a[1] + w[static_cast<std::size_t>(i - 1)][1] * a[2] +
              w[static_cast<std::size_t>(i - 1)][2] * a[3];
      vt[i] = w[static_cast<std::size_t>(i - 1)][0] * b[1] + w[static_cast<std::size_t>(i - 1)][1] * b[2] +
              w[static_cast<std::size_t>(i - 1)][2] * b[3];
    }
  }
  for (int i = 1; i <= 3; ++i) rho[i] = rt[i] - st.r[i];
  if (v != nullptr) rhodot = vt;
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
