/// \file
/// One step of a trajectory with its dense output, as any propagator hands
/// it to step handlers and event detectors: the numerical Propagator one
/// accepted integrator step at a time, an analytical propagator (SGP4) one
/// interval of its own choosing at a time.
#pragma once

#include <functional>

#include <satastro/propagator.h>
#include <satastro/time.h>

namespace satastro {

/// One step of a trajectory: its two ends and the state anywhere between.
///
/// Notes:
///  - Offsets are uniform seconds from the step's start (positive forward,
///    negative on a backward trajectory), the propagator's own clock: across
///    a leap second they run on one second more than the UTC labels.
///  - A view is valid only during the call it is handed to.
class StepView {
 public:
  virtual ~StepView() = default;
  /// The step's first moment.
  virtual Time start() const = 0;
  /// The step's last moment.
  virtual Time end() const = 0;
  /// end - start, uniform seconds (negative on a backward trajectory).
  virtual long double duration_s() const = 0;
  /// The state at an offset from the start, in [0, duration_s()] (or
  /// [duration_s(), 0] backwards), in the frame of the propagator's states.
  virtual State state_at(long double offset_s) const = 0;
};

/// Called once per step in the order of the trajectory; returning false
/// stops the propagation at the step's end.
using StepHandler = std::function<bool(const StepView& step)>;

}  // namespace satastro
