/// \file
/// The sensitivity of a trajectory to its start and to force-model
/// parameters: the state transition matrix and the parameter Jacobian that
/// a Propagator integrates on request with the state (set_variational).
#pragma once

#include <array>
#include <string>
#include <vector>

#include <satastro/time.h>

namespace satastro {

/// A parameter of the force model whose effect on the trajectory a
/// Propagator can integrate.
enum class ForceParameter {
  DragCoefficient,       ///< cd of ForceModel::with_drag (for with_bstar, the factor of its drag: cd = 1)
  RadiationCoefficient,  ///< the reflectivity cr of ForceModel::with_radiation_pressure
};

/// The name of a parameter: "cd" or "cr".
std::string force_parameter_name(ForceParameter p);

/// A 6x6 matrix, row-major: m[i][j] is row i, column j.
using Matrix6 = std::array<std::array<long double, 6>, 6>;

/// The sensitivity of a state to the start of its trajectory and to the
/// force parameters, at one moment.
///
/// Notes:
///  - The state is (x, y, z, vx, vy, vz), km and km/s in the fixed system
///    (mean equator and equinox of J2000.0), as State.
///  - stm[i][j] = d state_i(t) / d state_j(t0): the state transition
///    matrix Phi(t, t0) (units km/km, km/(km/s) = s, (km/s)/km = 1/s,
///    (km/s)/(km/s)); the identity at the start.
///  - parameters[k][i] = d state_i(t) / d p_k for the k-th parameter of the
///    Propagator's set_variational, km and km/s per unit of the
///    parameter; zero at the start.
struct Sensitivity {
  Time epoch;                                       ///< the moment t
  Matrix6 stm{};                                    ///< Phi(t, t0), row-major
  std::vector<std::array<long double, 6>> parameters;  ///< one column per parameter
};

}  // namespace satastro
