/// \file
/// Condition vectors, and the state on an orbital plane.
///
/// A condition vector is a state as range DIST (km), speed VELT (km/s), the
/// angle THET between the velocity and the local horizontal, and the orbital
/// plane and position in it: inclination, node and argument of latitude
/// (radians), against one of two reference planes:
///  - equator vector: the x-y plane, node counted from x towards y, the
///    inclination measured from the z axis;
///  - meridian vector (INCZ, NODZ, ARGZ): the z-x plane, that is the same
///    angles in the cyclically permuted frame whose axes 1, 2, 3 are z, x, y.
///
/// THET comes from the radial and transverse speeds of the osculating conic
/// about the Earth (mu = GEOFM = 398600.4415 km^3/s^2), not from the raw
/// velocity.
#pragma once

#include <satastro/uncontyp.h>

namespace satastro {

/// Position and velocity of a range, two speeds and the angles of the
/// orbital plane.
///
/// Given:
///  - DIST: the range, km.
///  - VRAD: the radial speed, km/s.
///  - VTRANS: the transverse speed, km/s (in the plane, perpendicular to
///    the radius, positive toward increasing ARGU).
///  - INCL, NODE: the inclination and the node of the plane, rad.
///  - ARGU: the argument of latitude, rad.
///
/// Returned:
///  - VECR: the position, km, DIST times the unit radial vector.
///  - VECV: the velocity, km/s, VRAD times the unit radial vector plus
///    VTRANS times the unit transverse vector.
///
/// Notes:
///  - Any angles; no degenerate case.
void FROMPLANETOCART(long double DIST, long double VRAD, long double VTRANS, long double INCL,
                     long double NODE, long double ARGU, TVECT3& VECR, TVECT3& VECV);

/// The orbital plane of an angular momentum vector.
///
/// Given:
///  - C1, C2, C3: the angular momentum r x v, km^2/s.
///  - C: its length, km^2/s, not 0.
///
/// Returned:
///  - INCL: the inclination, rad, in [0, pi].
///  - SI: sin i.
///  - SN, CN: the sine and cosine of the node.
///  - NODE: the node, rad, in [0, 2pi).
///
/// Notes:
///  - Below sin i = 1E-11 the orbit counts as lying in the reference plane:
///    INCL = 0 (whatever the sign of cos i) and SI = 1E-11, so that the
///    divisions by sin i stay finite; the node then carries no meaning.
///  - C = 0 gives NaN.
void CLCORBITPLANE(long double C1, long double C2, long double C3, long double C, long double& INCL,
                   long double& SI, long double& SN, long double& CN, long double& NODE);

/// Position and velocity of an equator condition vector.
///
/// Given:
///  - DIST: range, km; VELT: speed, km/s.
///  - THET: the angle of the velocity above the local horizontal, rad.
///  - INCL, NODE, ARGU: inclination, node and argument of latitude against
///    the x-y plane, rad.
///
/// Returned:
///  - VECR: the position, km; VECV: the velocity, km/s.
///
/// Notes:
///  - FROMPLANETOCART with the radial speed VELT sin THET and the transverse
///    speed VELT cos THET. Any angles.
void CONDTOCART(long double DIST, long double VELT, long double THET, long double INCL, long double NODE,
                long double ARGU, TVECT3& VECR, TVECT3& VECV);

/// Position and velocity of a meridian condition vector.
///
/// Given:
///  - DIST: range, km; VELT: speed, km/s.
///  - THET: the angle of the velocity above the local horizontal, rad.
///  - INCZ, NODZ, ARGZ: inclination, node and argument of latitude against
///    the z-x plane, rad.
///
/// Returned:
///  - VECR: the position, km; VECV: the velocity, km/s.
///
/// Notes:
///  - CONDTOCART of the same angles, its components 1, 2, 3 moved to
///    positions 3, 1, 2.
void CONZTOCART(long double DIST, long double VELT, long double THET, long double INCZ, long double NODZ,
                long double ARGZ, TVECT3& VECR, TVECT3& VECV);

/// The equator condition vector of a state.
///
/// Given:
///  - VECR: the position, km.
///  - VECV: the velocity, km/s.
///
/// Returned:
///  - DIST: range, km; VELT: speed, km/s.
///  - THET: the angle of the velocity above the local horizontal, rad, in
///    [0, 2pi), from the conic's radial and transverse speeds.
///  - INCL: inclination, rad, in [0, pi]; NODE, ARGU: node and argument of
///    latitude, rad, in [0, 2pi).
///
/// Notes:
///  - An orbit with sin i < 1E-11 gets INCL = 0 (whatever the sign of
///    cos i); its node and argument of latitude then carry no meaning
///    (CLCORBITPLANE).
///  - A circular state (Laplace vector exactly zero) has no true anomaly,
///    but its conic radial speed is zero whatever the perigee: THET = 0.
///  - A zero position, a zero velocity or motion along the radius (angular
///    momentum zero) give DIST and VELT, and NaN for THET, INCL, NODE, ARGU.
void CARTTOCOND(TVECT3 VECR, TVECT3 VECV, long double& DIST, long double& VELT, long double& THET,
                long double& INCL, long double& NODE, long double& ARGU);

/// The meridian condition vector of a state.
///
/// Given:
///  - VECR: the position, km.
///  - VECV: the velocity, km/s.
///
/// Returned:
///  - DIST, VELT, THET, INCZ, NODZ, ARGZ: as CARTTOCOND, against the z-x
///    plane.
///
/// Notes:
///  - CARTTOCOND of the permuted vectors (z, x, y), (vz, vx, vy); the same
///    ranges and cases.
void CARTTOCONZ(TVECT3 VECR, TVECT3 VECV, long double& DIST, long double& VELT, long double& THET,
                long double& INCZ, long double& NODZ, long double& ARGZ);

}  // namespace satastro
