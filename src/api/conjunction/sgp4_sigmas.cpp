/*
 * Carries position deviations given at a two-line set's epoch to another moment: it pairs them
 * with velocity deviations, forms an epoch covariance in km, propagates it through SGP4 and
 * returns the matrix in metres.
 */
#include "internal/sgp4_sigmas.h"

#include <span>
#include <vector>

#include <satastro/covariance.h>
#include <satastro/sgp4_covariance.h>

namespace satastro::detail {

std::array<std::array<long double, 6>, 6> sgp4_sigmas_carried(const Sgp4& sgp4, const Time& at,
                                                              const std::array<long double, 3>& s) {
  // Revolutions per day become rad/s: 15 gives about 0.00109, so a deviation of 100 m is paired
  // with about 0.109 m/s.
  const long double n = sgp4.elements().mean_motion * 2.0L * 3.14159265358979323846L / 86400.0L;
  const State reference = sgp4.at_minutes(0.0L);
  const Covariance at_epoch =
      Covariance::from_sigmas(reference, CovarianceFrame::RTN, {s[0] / 1000.0L, s[1] / 1000.0L, s[2] / 1000.0L,
                                                             s[0] * n / 1000.0L, s[1] * n / 1000.0L, s[2] * n / 1000.0L});
  const std::vector<Covariance> c = sgp4_covariance(sgp4, at_epoch, std::span<const Time>(&at, 1));
  std::array<std::array<long double, 6>, 6> m{};
  for (std::size_t i = 0; i < 6; ++i)
    for (std::size_t j = 0; j < 6; ++j) m[i][j] = c[0](i, j) * 1.0E6L;  // km^2 to m^2
  return m;
}

}  // namespace satastro::detail
