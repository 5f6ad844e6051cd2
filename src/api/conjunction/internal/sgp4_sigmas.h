// The covariance of a two-line set's state at a moment from standard
// deviations of its position at the epoch, carried through SGP4. Apart from
// the screening because the covariance of the propagation and that of the
// probability of collision name their frames alike.
#pragma once

#include <array>

#include <satastro/sgp4.h>
#include <satastro/time.h>

namespace satastro::detail {

/// The 6 x 6 covariance at `at` in the RTN axes of the model's state there
/// (m, m/s), from RTN position deviations sigmas_m at the set's epoch and
/// velocity deviations of those times the mean motion (rad/s), by
/// sgp4_covariance. Throws satastro::error as sgp4_covariance.
std::array<std::array<long double, 6>, 6> sgp4_sigmas_carried(const Sgp4& sgp4, const Time& at,
                                                              const std::array<long double, 3>& sigmas_m);

}  // namespace satastro::detail
