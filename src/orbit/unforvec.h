// Condition vectors: a state as range DIST (km), speed VELT (km/s), the
// angle THET between the velocity and the local horizontal, and the
// orbital plane and position in it: inclination, node and argument of
// latitude (radians), against one of two reference planes:
//  - equator vector: the x-y plane, node counted from x towards y, the
//    inclination measured from the z axis;
//  - meridian vector (INCZ, NODZ, ARGZ): the z-x plane, that is the same
//    angles in the cyclically permuted frame whose axes 1, 2, 3 are z, x, y.
// THET comes from the radial and transverse speeds of the osculating conic
// about the Earth (mu = 398600.4415 km^3/s^2), not from the raw velocity.
#pragma once

#include <satastro/uncontyp.h>

namespace satastro {

// Position VECR (km) and velocity VECV (km/s) at range DIST (km) with the
// radial speed VRAD and the transverse speed VTRANS (km/s), on the orbital
// plane of inclination INCL and node NODE at the argument of latitude ARGU
// (radians).
void FROMPLANETOCART(long double DIST, long double VRAD, long double VTRANS, long double INCL,
                     long double NODE, long double ARGU, TVECT3& VECR, TVECT3& VECV);

// The orbital plane of the angular momentum (C1, C2, C3) of length C > 0:
// INCL in [0, pi], SI = sin i, SN and CN the sine and cosine of the node,
// NODE in [0, 2pi). Below sin i = 1E-11, INCL = 0 and SI = 1E-11.
void CLCORBITPLANE(long double C1, long double C2, long double C3, long double C, long double& INCL,
                   long double& SI, long double& SN, long double& CN, long double& NODE);

// Equator condition vector to position VECR (km) and velocity VECV (km/s).
void CONDTOCART(long double DIST, long double VELT, long double THET, long double INCL, long double NODE,
                long double ARGU, TVECT3& VECR, TVECT3& VECV);

// Meridian condition vector to position and velocity: CONDTOCART of the
// same angles, its components 1, 2, 3 moved to positions 3, 1, 2.
void CONZTOCART(long double DIST, long double VELT, long double THET, long double INCZ, long double NODZ,
                long double ARGZ, TVECT3& VECR, TVECT3& VECV);

// Position and velocity to the equator condition vector. THET, NODE and
// ARGU are in [0, 2 pi), INCL in [0, pi]. An orbit with sin i < 1E-11 gets
// INCL = 0 (whatever the sign of cos i); its node and argument of latitude
// then carry no meaning. Outside the domain:
//  - a circular state (Laplace vector exactly zero) has no true anomaly,
//    but its conic radial speed is zero whatever the perigee: THET = 0;
//  - a zero position, a zero velocity or motion along the radius (angular
//    momentum zero) give DIST and VELT, and NaN for THET, INCL, NODE, ARGU.
void CARTTOCOND(TVECT3 VECR, TVECT3 VECV, long double& DIST, long double& VELT, long double& THET,
                long double& INCL, long double& NODE, long double& ARGU);

// Position and velocity to the meridian condition vector: CARTTOCOND of
// the permuted vectors (z, x, y), (vz, vx, vy); the same ranges and cases.
void CARTTOCONZ(TVECT3 VECR, TVECT3 VECV, long double& DIST, long double& VELT, long double& THET,
                long double& INCZ, long double& NODZ, long double& ARGZ);

}  // namespace satastro
