// The position error of fixed steps measured on the side of a trajectory:
// the same start taken through the span in half steps, on its own
// integrator state, cache and flight, so the trajectory's bits do not
// depend on it.
#pragma once

#include <functional>

#include <satastro/state.h>
#include <satastro/uncontyp.h>
#include <satastro/unforces.h>

#include "flight.h"

namespace satastro::internal {

// The position at clock moment x1, km, of fixed steps of h seconds
// (signed: negative backwards) from start (fixed system) at clock moment
// x0, with model m on clock, into r; false when the trajectory fails (it
// enters the Earth, is not finite), which the trajectory itself reports.
// poll, when given, is called after each step (a progress function that
// may throw to stop the call: its exception passes through).
bool side_position(const TFORCEMODEL& m, const Clock& clock, const State& start, long double x0, long double x1,
                   long double h, Vec3& r, const std::function<void()>& poll = {});

// |a - b| in metres of two positions in km.
long double distance_m(const Vec3& a, const Vec3& b);

}  // namespace satastro::internal
