/// \file
/// Keplerian elements and the states they describe, in the fixed system
/// (the frame of the states made, and the one the elements refer to).
#pragma once

#include <satastro/state.h>
#include <satastro/time.h>

namespace satastro {

/// The state of Keplerian elements at an epoch, in the fixed system.
///
/// Given:
///  - epoch: the moment of the elements.
///  - a_km: the semi-major axis, km (> 0); e: the eccentricity, 0 <= e < 1;
///    i_deg, node_deg, argp_deg, mean_anomaly_deg: inclination, node,
///    argument of perigee and mean anomaly, degrees (finite).
///
/// Notes:
///  - FROMKEPLERTOCART, the same bits; the elements refer to the fixed
///    system (its equator and its x axis).
///  - Throws satastro::error naming the argument and its value for NaN or
///    infinite values, a_km <= 0 or e outside [0, 1).
State from_elements(const Time& epoch, long double a_km, long double e, long double i_deg,
                    long double node_deg, long double argp_deg, long double mean_anomaly_deg);

/// The osculating Keplerian elements of a state (FROMCARTTOKEPLER).
struct Elements {
  long double a_km = 0.0L;              ///< semi-major axis, km
  long double e = 0.0L;                 ///< eccentricity
  long double i_deg = 0.0L;             ///< inclination, degrees
  long double node_deg = 0.0L;          ///< longitude of the ascending node, degrees
  long double argp_deg = 0.0L;          ///< argument of perigee, degrees
  long double mean_anomaly_deg = 0.0L;  ///< mean anomaly, degrees
};

/// The osculating elements of a state, referred to the fixed system.
///
/// Notes:
///  - A state of another inertial frame (TEME, mean, true of date) is
///    carried into the fixed system first (inertial_state); one of an
///    Earth-fixed frame is refused, naming its frame (convert it with
///    State::in and the Earth orientation data).
///  - FROMCARTTOKEPLER, the same bits (angles reduced to [-180, 180]), for
///    orbits with sin i >= 1E-3 that are not exactly circular.
///  - Closer to the reference plane (sin i < 1E-3, i = 0 and i = 180
///    included) and for e = 0 the elements come from the orbit plane's own
///    axes, with no division by sin i, so that from_elements of them gives
///    the state back to about 1E-15 relative for any inclination. The
///    conventions there: an orbit exactly in the x-y plane has node 0, its
///    argument of perigee measured from the x axis in the direction of
///    motion; a circular orbit has argument of perigee 0 and its mean
///    anomaly counted from the node. Angles lie in (-180, 180].
///  - Throws satastro::error when no ellipse exists for the state, naming
///    the cause: a zero position, a zero angular momentum (zero velocity or
///    motion along the radius, bound or not), or an unbound orbit (e >= 1,
///    with its e).
Elements to_elements(const State& state);

}  // namespace satastro
