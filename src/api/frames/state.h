/// \file
/// A satellite's state: its moment, its position and its velocity, with the
/// 0-based Cartesian 3-vector of the typed layer.
///
/// Positions are km and velocities km/s in the fixed system (mean equator and
/// equinox of J2000.0), Vec3 indexed from 0 (x, y, z).
#pragma once

#include <array>

#include <satastro/time.h>

namespace satastro {

/// A Cartesian 3-vector, 0-based: [0] x, [1] y, [2] z (km, km/s or km/s^2).
using Vec3 = std::array<long double, 3>;

/// A satellite's state at a moment.
struct State {
  Time epoch;         ///< the moment
  Vec3 position{};    ///< km, fixed system of J2000.0
  Vec3 velocity{};    ///< km/s, fixed system of J2000.0
};

}  // namespace satastro
