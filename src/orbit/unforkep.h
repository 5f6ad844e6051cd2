/// \file
/// Keplerian elements of the two-body problem about the Earth (GEOFM), the
/// Kepler equation, and the semi-major axis of an orbital period.
///
/// Units: km, km/s, s. The element vectors hold angles in degrees:
///  - POSVAR = (a km, e, i deg);
///  - ANGVAR = (node, argument of perigee, mean anomaly, all deg).
///
/// The elements refer to whatever frame the Cartesian vectors are given in:
/// its x-y plane is the reference plane and its x axis the origin of the node.
#pragma once

#include <satastro/uncontyp.h>

namespace satastro {

/// Number of Newton corrections made by the last KEPLEREQUATION call, plus
/// one.
///
/// Notes:
///  - Starts at 0; written by KEPLEREQUATION (also through FROMKEPLERTOCART).
///    A diagnostic; nothing reads it. See the store table, @ref stores.
extern unsigned char NUMITERE;

/// The semi-major axis of an orbital period about the Earth.
///
/// Given:
///  - PERIOD: the period, s.
///
/// Returned:
///  - the semi-major axis, km: the cube root of GEOFM/n^2, n = 2pi/PERIOD,
///    formed as exp(ln(GEOFM/n^2)/3).
///
/// Notes:
///  - A zero period gives 0; the sign of the period does not matter.
long double FROMPERIODTOA(long double PERIOD);

/// The eccentric anomaly of a mean anomaly, by Newton's method on
/// E - e sin E = M.
///
/// Given:
///  - ELEME: the eccentricity e.
///  - MEANANOM: the mean anomaly M, rad.
///
/// Returned:
///  - the eccentric anomaly E, rad, in the revolution of M (M is not
///    reduced).
///
/// Notes:
///  - Starts from M + e sin M; stops when a correction is at most 1E-15 rad,
///    or after 241 corrections (NUMITERE then reads 242). Never loops more
///    than 241 times.
///  - Meant for 0 <= e < 1; for other eccentricities the result is the last
///    iterate (it need not solve the equation), and a NaN argument gives NaN
///    after one correction.
///  - Writes NUMITERE (see @ref stores).
long double KEPLEREQUATION(long double ELEME, long double MEANANOM);

/// KEPLEREQUATION with its count of corrections returned.
///
/// Returned:
///  - the eccentric anomaly, as KEPLEREQUATION(ELEME, MEANANOM).
///  - NITER: the Newton corrections made, plus one (what KEPLEREQUATION
///    leaves in NUMITERE).
///
/// Notes:
///  - Reads and writes no store.
long double KEPLEREQUATIONX(long double ELEME, long double MEANANOM, unsigned char& NITER);

/// Osculating Keplerian elements of a state.
///
/// Given:
///  - POS: the position, km.
///  - VEL: the velocity, km/s, same frame.
///
/// Returned:
///  - POSVAR: (a km, e, i deg), i in [0, 180].
///  - ANGVAR: (node, argument of perigee, mean anomaly), deg, each in
///    [-180, 180] (the bounds themselves are kept).
///
/// Notes:
///  - An orbit with sin i < 1E-11 is reported with i = 0 (a retrograde one
///    too); its node, argument of perigee and mean anomaly then carry no
///    meaning, and for a state exactly in the x-y plane the mean anomaly is
///    NaN.
///  - States outside the domain of elliptic elements give NaN where the
///    element does not exist, never a division by zero:
///    - zero position: all six elements NaN;
///    - zero angular momentum (zero velocity, or motion along the radius):
///      a and e from the energy and the Laplace vector (e = 1), i, node,
///      argument of perigee and mean anomaly NaN;
///    - exactly circular (Laplace vector zero): e = 0, argument of perigee
///      and mean anomaly NaN;
///    - parabolic or hyperbolic (energy >= 0 or e >= 1): a = -GEOFM/H as
///      computed (negative for a hyperbola, infinite for a parabola), e, i,
///      node and argument of perigee as for an ellipse, mean anomaly NaN.
///  - Calls CLCORBITPLANE for the inclination and the node.
void FROMCARTTOKEPLER(TVECT3 POS, TVECT3 VEL, TVECT3& POSVAR, TVECT3& ANGVAR);

/// Position and velocity of Keplerian elements.
///
/// Given:
///  - POSVAR: (a km, e, i deg).
///  - ANGVAR: (node, argument of perigee, mean anomaly), deg, of any size.
///
/// Returned:
///  - POS: the position, km; VEL: the velocity, km/s, in the frame of the
///    elements.
///
/// Notes:
///  - Solves the Kepler equation (KEPLEREQUATION), so sets NUMITERE; the
///    state on the plane comes from FROMPLANETOCART.
///  - Elements that are not those of an ellipse (not 0 <= e < 1, or not
///    a > 0) give NaN in all six components and leave NUMITERE unchanged.
void FROMKEPLERTOCART(TVECT3 POSVAR, TVECT3 ANGVAR, TVECT3& POS, TVECT3& VEL);

/// FROMKEPLERTOCART with the count of the Kepler equation's corrections
/// returned in NITER (as KEPLEREQUATIONX) instead of NUMITERE.
///
/// Notes:
///  - The same POS and VEL bits as FROMKEPLERTOCART. Reads and writes no
///    store.
void FROMKEPLERTOCARTX(TVECT3 POSVAR, TVECT3 ANGVAR, TVECT3& POS, TVECT3& VEL, unsigned char& NITER);

}  // namespace satastro
