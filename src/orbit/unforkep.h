// Keplerian elements of the two-body problem about the Earth (GEOFM), the
// Kepler equation, and the semi-major axis of an orbital period.
//
// Units: km, km/s, s. The element vectors hold angles in degrees:
//   POSVAR = (a km, e, i deg)       ANGVAR = (node, argument of perigee,
//                                             mean anomaly, all deg)
// The elements refer to whatever frame the Cartesian vectors are given in:
// its x-y plane is the reference plane and its x axis the origin of the node.
#pragma once

#include <satastro/uncontyp.h>

namespace satastro {

// Number of Newton corrections made by the last KEPLEREQUATION call, plus
// one (also set through FROMKEPLERTOCART). A diagnostic; nothing reads it.
extern unsigned char NUMITERE;

// Semi-major axis (km) of the orbit of period PERIOD (s): the cube root of
// GEOFM/n^2, n = 2 pi/PERIOD, formed as exp(ln(GEOFM/n^2)/3). A zero period
// gives 0; the sign of the period does not matter.
long double FROMPERIODTOA(long double PERIOD);

// Eccentric anomaly (rad) of the mean anomaly MEANANOM (rad) for the
// eccentricity ELEME, by Newton's method on E - e sin E = M, starting from
// M + e sin M. Stops when a correction is at most 1E-15 rad, or after 241
// corrections (NUMITERE then reads 242). M is not reduced, so E comes out in
// the revolution of M. Meant for 0 <= e < 1; for other eccentricities the
// result is the last iterate (it need not solve the equation), and a NaN
// argument gives NaN after one correction. Never loops more than 241 times.
long double KEPLEREQUATION(long double ELEME, long double MEANANOM);

// Osculating elements of the state POS (km), VEL (km/s). The inclination is
// in [0, 180]; the three angles of ANGVAR in [-180, 180] (the bounds
// themselves are kept). An orbit with sin i < 1E-11 is reported with i = 0
// (a retrograde one too); its node, argument of perigee and mean anomaly
// then carry no meaning, and for a state exactly in the x-y plane the mean
// anomaly is NaN.
// States outside the domain of elliptic elements give NaN where the element
// does not exist, never a division by zero:
//  - zero position: all six elements NaN;
//  - zero angular momentum (zero velocity, or motion along the radius): a
//    and e from the energy and the Laplace vector (e = 1), i, node, argument
//    of perigee and mean anomaly NaN;
//  - exactly circular (Laplace vector zero): e = 0, argument of perigee and
//    mean anomaly NaN;
//  - parabolic or hyperbolic (energy >= 0 or e >= 1): a = -GEOFM/H as
//    computed (negative for a hyperbola, infinite for a parabola), e, i,
//    node and argument of perigee as for an ellipse, mean anomaly NaN.
void FROMCARTTOKEPLER(TVECT3 POS, TVECT3 VEL, TVECT3& POSVAR, TVECT3& ANGVAR);

// Position (km) and velocity (km/s) of the elements POSVAR, ANGVAR (angles
// of any size). Solves the Kepler equation, so sets NUMITERE. Elements that
// are not those of an ellipse (not 0 <= e < 1, or not a > 0) give NaN in all
// six components and leave NUMITERE unchanged.
void FROMKEPLERTOCART(TVECT3 POSVAR, TVECT3 ANGVAR, TVECT3& POS, TVECT3& VEL);

}  // namespace satastro
