// The osculating elements of a state in the typed layer where the library's
// FROMCARTTOKEPLER loses them: orbits near or in the reference plane, and
// circular ones.
#pragma once

#include <array>

namespace satastro::internal {

// The six elements (a km, e, i deg, node deg, argp deg, M deg) of a bound
// state with a plane (nonzero angular momentum, e < 1), angles in
// (-180, 180] (i in [0, 180]).
//
// The node and the perigee come from the plane's own axes, never from a
// division by sin i: P along the line of nodes (the x axis when the orbit
// lies in the x-y plane, where the node is 0), Q = h x P / |h|; the argument
// of latitude and of perigee are the angles of r and of the Laplace vector
// from P towards Q. A circular orbit (Laplace vector zero) has its perigee
// at the node (argp 0) and the mean anomaly from there.
std::array<long double, 6> plane_elements(const std::array<long double, 3>& r, const std::array<long double, 3>& v);

// sin i of a state, |h_xy| / |h| (0 for no plane).
long double sin_inclination(const std::array<long double, 3>& r, const std::array<long double, 3>& v);

}  // namespace satastro::internal
