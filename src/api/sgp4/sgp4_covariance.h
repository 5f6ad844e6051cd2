/// \file
/// A covariance of a two-line set's state carried through SGP4 by the
/// partial derivatives of the states by the mean elements.
#pragma once

#include <span>
#include <vector>

#include <satastro/covariance.h>
#include <satastro/sgp4.h>

namespace satastro {

/// The covariance of an SGP4 trajectory at moments, from a covariance of
/// its state at the set's epoch.
///
/// Given:
///  - sgp4: the set and its options.
///  - at_epoch: the covariance of the state at the epoch (6 x 6, no
///    parameters), RTN (or Fixed, then taken in the TEME axes of the
///    model); its reference state is not read: the model's own at the epoch
///    is used.
///  - at: the moments.
///
/// Returned:
///  - the covariance at each moment in the RTN axes of the model's TEME
///    state there (the reference), P(t) = Phi P0 Phi^T with
///    Phi = J(t) J(t0)^-1, J(t) = d state(t) / d elements.
///
/// Notes:
///  - SGP4 has no variational form: J comes from central differences of
///    the model in equinoctial mean elements (n, e cos(w + O), e sin(w + O),
///    tan(i/2) cos O, tan(i/2) sin O, M + w + O), which are regular for
///    circular and equatorial orbits, each changed by 1e-7 (of n
///    relatively; in radians for the mean longitude). The other fields (B*
///    and the derivatives) are held.
///  - Throws satastro::error for a covariance with parameters, a set the
///    model refuses at the epoch or at a moment (the model's error), or a
///    retrograde equatorial set (i = 180 deg, where these elements fail).
std::vector<Covariance> sgp4_covariance(const Sgp4& sgp4, const Covariance& at_epoch, std::span<const Time> at);

}  // namespace satastro
