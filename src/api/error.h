/// \file
/// The exception of the typed API.
#pragma once

#include <stdexcept>
#include <string>

namespace satastro {

/// A bad argument to the typed API (Time, ForceModel, Propagator and the
/// routines beside them).
///
/// Notes:
///  - Derived from std::invalid_argument, so a caller may catch either.
///  - what() names the routine, the argument and its value, and says what is
///    wrong, e.g. "Time::from_utc: month = 13 is not in 1 to 12".
///  - The library's routines below the typed API never throw: they return
///    their documented NaN results.
class error : public std::invalid_argument {
 public:
  /// An error with the message WHAT.
  explicit error(const std::string& what) : std::invalid_argument(what) {}
};

/// An orbit that entered the Earth during a propagation.
///
/// Notes:
///  - Thrown by Propagator when the height above the reference ellipsoid of
///    a state of the trajectory falls below 0 km; what() names the moment
///    (UTC, ISO 8601) and the height.
class reentry_error : public error {
 public:
  /// An error with the message WHAT.
  explicit reentry_error(const std::string& what) : error(what) {}
};

/// A computation stopped on request before its end.
///
/// Notes:
///  - Thrown by the cancellable propagate_many once its flag is set; what()
///    names the routine. Nothing of the computation is left running.
class cancelled_error : public error {
 public:
  /// An error with the message WHAT.
  explicit cancelled_error(const std::string& what) : error(what) {}
};

}  // namespace satastro
