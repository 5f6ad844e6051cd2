/// \file
/// NORAD two-line mean elements <-> Cartesian position and velocity.
///
/// The motion model is the analytic intermediate orbit of the generalized
/// problem of two fixed centres: the Earth's field is taken as
///   W = mu (rho - sigma c eta) / (rho^2 + c^2 eta^2)
/// in oblate spheroidal coordinates rho (km), eta (in [-1, 1]) and w (rad),
///   x = sqrt((rho^2 + c^2)(1 - eta^2)) cos w,
///   y = sqrt((rho^2 + c^2)(1 - eta^2)) sin w,
///   z = rho eta + sigma c,
/// with c = 209.728850857 km and sigma = -0.0355889244242. In this field the
/// motion separates: rho = a (1 - e cos E) runs through an eccentric-anomaly-
/// like angle E, eta oscillates between the roots s2 < 0 < s1 through a
/// latitude-like angle psi, w advances with a node-like angle. The first
/// integrals alpha1 (twice the energy), alpha2 and alpha3 (angular momentum
/// about z) fix the orbit. Beyond this field only a quadratic drift of the
/// mean anomaly (from the rate of change of the mean motion) is modelled: no
/// drag, radiation or third bodies.
///
/// Positions and velocities are in the frame the elements refer to (z along
/// the field's axis, node counted from x); no rotation between frames is
/// applied. Units: km, km/s, MJD (days); at the element interface degrees,
/// revolutions per day and revolutions per day per day.
///
/// Domain and degenerate inputs (no input is checked beyond this; every input
/// gives a defined result, never undefined behaviour):
///  - The method needs an inclined, bound, elliptic orbit. At inclination 0 or
///    180 degrees the divisors of the root iteration and of the latitude angle
///    vanish. FROMNORADTODESCART returns NaN position and velocity when sin i
///    is below 1E-11 (0 or 180 degrees, or an AI whose sine is negative), when
///    the mean motion is not positive or when the eccentricity is outside
///    [0, 1); and, at every moment, when the semi-latus rectum a (1 - e^2) is
///    too small for the series of the coefficients (ELEMC, CRONA), which then
///    do not converge. The limit depends on the inclination alone besides
///    a (1 - e^2) (not on the node, perigee or mean anomaly): NaN begins
///    near a (1 - e^2) = 350 km at i = 1 degree, 180 km at 90 degrees and
///    30 to 65 km at 51.6 degrees, that is from e = 0.974, 0.987 and 0.9953
///    at 15.5 revolutions per day (e = 0.995 gives NaN there at 1 and 90
///    degrees but not at 51.6). FROMDESCARTTONORAD returns NaN for all six elements when the
///    state is not bound (twice the energy not negative) or not finite, and
///    NaN for the argument of perigee, node, inclination and mean anomaly
///    when the sine of inclination it finds is below 1E-11 (it may come out
///    negative for a nearly equatorial state); the eccentricity and mean
///    motion, which the rho-motion alone fixes, are still returned.
///  - Accuracy: the two directions invert truncated series, so a round trip
///    (state at the epoch and back) returns the inclination to about 1E-7
///    degree, the node and the sum of argument of perigee and mean anomaly to
///    about 1E-5 degree, the eccentricity to 1E-11 (high orbits) to 1E-8 (low
///    ones), and the mean motion multiplied by 1/(1 - lambda) to 1E-11 to
///    5E-8. The perigee of a nearly circular orbit is fixed only as well as
///    the eccentricity vector: 2E-4 degree at e = 0.001 in a low orbit. Near
///    the apsides of an eccentric orbit and at the extreme latitudes the
///    angles come from square roots of small quantities and agree to some
///    5E-3 degree. All of this degrades as sin i approaches the shift of the
///    centre of the eta-oscillation (about sigma c / a: 1E-3 for low orbits,
///    2E-4 for geostationary ones), below which the angles of the inverse
///    have no meaning. The Kepler-like equation takes at most 15 substitution
///    passes, which converge like (e cos E)^pass: above e = 0.2 near the
///    apsides the cap is reached and the state lags the converged one by the
///    residual (8E-4 rad in the mean anomaly at e = 0.7, 20 degrees past
///    apogee).
///  - Square roots of quantities that are non-negative in exact arithmetic
///    (1 - AX^2, 1 - 8 AK2 sin^2 v, 1 - 8 AK1 cos^2 psi, 1 - eta^2, and in
///    the inverse rho^2, 1 - cos^2 E, 1 - cos^2 v and 1 - SR^2) take a
///    negative argument, which only rounding (or the truncation of the
///    method's series near the apsides and the extreme latitudes) produces, as
///    0: the method's limit there.
///  - Eccentricity exactly 0 in FROMDESCARTTONORAD: a circular orbit has no
///    perigee, so the argument of perigee and the mean anomaly are NaN; the
///    node, inclination, eccentricity (0) and mean motion are returned as for
///    any orbit (E = v = 0 is used; the node does not depend on them when
///    e = 0).
///  - An exactly polar orbit (cos i = 0, not reachable from a degree value)
///    over the pole leaves the node direction 0/0: NaN position there.
#pragma once

#include <satastro/uncontyp.h>

namespace satastro {

/// The coefficient store shared by the two directions, entries 1 to 50.
///
/// Notes:
///  - A value type: each conversion fills its own; it is no module-level
///    store.
///  - The entries, in km, s and rad unless stated:
///
/// \verbatim
///   1 FM  gravitational parameter, km^3/s^2   2 RZ  equatorial radius, km
///   3 CJ2 c, km                               4 SIG sigma
///   5 A1, 6 A2, 7 A3  the integrals alpha1 (km^2/s^2), alpha2 (km^4/s^2),
///                     alpha3 (km^2/s, sign of cos i)
///   8 AB  a, km   9 AE  e   10 ASZ sin i   11 AC cos i
///  12 AD  s1, upper root of the eta-motion   13 ADZ s2, lower root (< 0)
///  14 AX  eccentricity of the relation E <-> v
///  15 AG  centre shift, 16 AT eccentricity of the eta-motion
///  17 AG1, 18 AG2  scales of the eta- and rho-velocities, km^2/s
///  19 AN  ratio of the mean rate of psi to that of the mean anomaly
///  20 AQ  shift of the node geometry (enters AQ - cos i cos psi)
///  21 AC0 secular node coefficient, 22..25 AC1..AC4 node terms in
///         sin v .. sin 4v
///  26 AK1, 27 AK2  small parameters of the eta- and rho-motion
///  28 AQ0 secular node coefficient, 29, 30 AQ1, AQ2 node terms in sin psi,
///         sin 2psi
///  31 AZ  e a / a0, eccentricity in the Kepler-like equation
///  32 AP0 secular part, 33, 34 AP1, AP2 terms in sin v, sin 2v of the
///         anomaly relation
///  35 AF0 secular part, 36..39 AF1..AF4 terms in sin psi .. sin 4psi
///  40 ALAM lambda = -AP0 - AF0 AN
///  41 AN0 n, mean motion of the intermediate orbit, rad/s
///  42 rate of the mean anomaly n/(1 - lambda), 43 of the argument of
///     perigee, 44 of the node, rad/s
///  45 OH  AN - 1   46 AMU node coefficient AQ0 AN + AC0
///  47, 48 AKF2, AKF4 and 49, 50 AKP2, AKP4  terms of the psi relation in
///     sin 2psi, sin 4psi and sin 2v, sin 4v
/// \endverbatim
using COEFTYPE = TREALARRAY<50>;

/// The coefficients of the intermediate orbit of mean elements.
///
/// Given:
///  - AI: the inclination, deg.
///  - AE: the eccentricity.
///  - ANOB: the mean motion, rev/day.
///
/// Returned:
///  - C: entries 1 to 13, 31 and 41 by four passes of the root iteration
///    (no convergence test), then the derived entries by CRONA.
///
/// Notes:
///  - No check of the domain: for an equatorial orbit the divisors of the
///    root iteration vanish and the entries come out NaN; the caller
///    FROMNORADTODESCART tests the domain after the call.
void ELEMC(long double AI, long double AE, long double ANOB, COEFTYPE& C);

/// The derived coefficients of the intermediate orbit.
///
/// Given:
///  - C: entries 1, 3, 4, 8, 9, 10, 41 and the sign of entry 7.
///
/// Returned:
///  - C: entries 14 to 30, 32 to 40 and 42 to 50 filled; the others kept.
///
/// Notes:
///  - Series in (c/p)^2, p = a (1 - e^2); no domain check.
void CRONA(COEFTYPE& C);

/// Position and velocity at a moment from NORAD mean elements.
///
/// Given:
///  - TE: the epoch of the elements, MJD (days).
///  - AO, AU, AI, AM: argument of perigee, node, inclination and mean
///    anomaly, deg.
///  - AE: the eccentricity.
///  - ANOB: the mean motion, rev/day.
///  - DNOB: its rate, rev/day^2, which adds pi DNOB (TC - TE)^2 rad to the
///    mean anomaly.
///  - TC: the moment, MJD, the scale of TE.
///
/// Returned:
///  - XX: the position, km; VV: the velocity, km/s, in the frame of the
///    elements.
///
/// Notes:
///  - NaN in all six components when sin i < 1E-11, ANOB is not positive,
///    AE is outside [0, 1), or a (1 - e^2) is so small that the series of
///    the coefficients do not converge (an eccentricity near 1: from about
///    0.97 to 0.9998 for 15.5 to 0.5 revolutions per day, depending on the
///    inclination; see the file notes).
///  - Calls ELEMC; the Kepler-like equation takes at most 15 substitution
///    passes (accuracy in the file notes).
void FROMNORADTODESCART(long double TE, long double AO, long double AU, long double AI,
                        long double AE, long double AM, long double ANOB, long double DNOB,
                        long double TC, TVECT3& XX, TVECT3& VV);

/// The coefficients of the intermediate orbit of the first integrals.
///
/// Given:
///  - C: mu, c, sigma (entries 1, 3, 4) and the integrals alpha1, alpha2,
///    alpha3 (entries 5, 6, 7).
///
/// Returned:
///  - C: entries 8 to 13, 31 and 41, by five passes (no convergence test).
///
/// Notes:
///  - No check of the domain: a bound orbit needs alpha1 < 0 (otherwise the
///    mean motion, entry 41, is NaN), which the caller FROMDESCARTTONORAD
///    checks before the call.
void ALEI(COEFTYPE& C);

/// NORAD mean elements of a state.
///
/// Given:
///  - T: the moment of the state, MJD (days).
///  - XX: the position, km; VV: the velocity, km/s.
///
/// Returned:
///  - TEP: the epoch, T.
///  - AO, AU, AM: argument of perigee, node and mean anomaly, deg, in
///    [0, 360] (values above 360 are reduced, exactly 360 stays).
///  - AI: the inclination, deg, in [0, 180].
///  - AE: the eccentricity.
///  - ANOB: the mean motion, rev/day: the rate of the mean anomaly,
///    n/(1 - lambda).
///  - DNOB: 0.
///
/// Notes:
///  - NaN for all six elements when the state is not bound or not finite;
///    NaN for AO, AU, AI, AM when the sine of inclination found is below
///    1E-11; NaN for AO and AM when e = 0 (see the file notes).
///  - Calls ALEI and CRONA.
void FROMDESCARTTONORAD(long double T, TVECT3 XX, TVECT3 VV, long double& TEP, long double& AO,
                        long double& AU, long double& AI, long double& AE, long double& AM,
                        long double& ANOB, long double& DNOB);

}  // namespace satastro
