/// \file
/// Two-line element sets fitted to an ephemeris: the SGP4 mean elements
/// (and optionally B*) whose SGP4 positions come nearest, in the least-
/// squares sense, to given positions over a span.
#pragma once

#include <span>
#include <string>

#include <satastro/frame.h>
#include <satastro/sgp4.h>
#include <satastro/state.h>
#include <satastro/tle.h>

namespace satastro {

/// The settings of a two-line fit.
struct TleFitOptions {
  bool fit_bstar = false;        ///< fit B* too (else the first guess's B* is kept)
  int max_iterations = 60;       ///< the most evaluations of the residuals (>= 1)
  /// Converged when the position RMS changes by less than this fraction of
  /// itself, or falls below 1e-7 km (> 0).
  long double rms_tolerance = 1.0E-6L;
  Sgp4Options sgp4;              ///< the model's gravity and mode
};

/// What a two-line fit gives.
struct TleFitResult {
  TwoLineElements elements;      ///< the fitted set (epoch, number and name as given)
  long double rms_km = 0.0L;     ///< the RMS of the position differences, km
  long double max_km = 0.0L;     ///< the largest position difference, km
  int iterations = 0;            ///< the evaluations made
  bool converged = false;        ///< whether the criterion was met
  std::string message;           ///< why it stopped
};

/// Fits a two-line set to positions, from a first guess.
///
/// Given:
///  - states: the positions (their velocities are not used) at their
///    epochs, in frame (TEME, the frame of SGP4, or a celestial frame such
///    as Fixed, turned into TEME at each epoch); at least 4.
///  - guess: the first guess; its epoch, number, name and the fields SGP4
///    does not use are kept.
///
/// Returned:
///  - the set whose SGP4 positions fit best, with its RMS and largest
///    difference.
///
/// Notes:
///  - The parameters are equinoctial: the mean motion, e cos(w + node),
///    e sin(w + node), tan(i/2) cos(node), tan(i/2) sin(node) and the
///    mean longitude M + w + node (and B*), so that circular and equatorial orbits are not singular. Their Jacobian is
///    taken by central differences of SGP4; each step solves the
///    Levenberg-Marquardt normal equations (lambda from 1e-3, down by 10
///    after a success, up by 10 after a failure).
///  - Throws satastro::error for too few states, a frame that turns with
///    the Earth, bad options, and estimation_error when the positions do
///    not determine the elements (all at one moment).
TleFitResult fit_tle(std::span<const State> states, const TwoLineElements& guess, Frame frame = Frame::TEME,
                     const TleFitOptions& options = {});

/// Fits a two-line set to positions at a given epoch and number.
///
/// Notes:
///  - The first guess is the osculating elements of the state nearest the
///    epoch (in TEME), its mean anomaly carried to the epoch by the mean
///    motion, B* 0; then fit_tle. The epoch is written to the set's epoch
///    fields (day of the year to the 1e-8 day of the format; the fit is at
///    that epoch).
TleFitResult fit_tle(std::span<const State> states, const Time& epoch, long satellite_number,
                     const std::string& name = "", Frame frame = Frame::TEME, const TleFitOptions& options = {});

}  // namespace satastro
