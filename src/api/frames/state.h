/// \file
/// A satellite's state: its moment, its position and its velocity in a
/// named frame, with the 0-based Cartesian 3-vector of the typed layer, and
/// the conversion of a state from one frame to another.
///
/// Positions are km and velocities km/s in the state's frame: the fixed
/// system (mean equator and equinox of J2000.0) unless the state says
/// otherwise (SGP4 gives TEME). Vec3 is indexed from 0 (x, y, z).
#pragma once

#include <array>

#include <satastro/eop.h>
#include <satastro/frame.h>
#include <satastro/time.h>

namespace satastro {

/// A Cartesian 3-vector, 0-based: [0] x, [1] y, [2] z (km, km/s or km/s^2).
using Vec3 = std::array<long double, 3>;

struct State;

/// A state in another frame at its epoch.
///
/// Given:
///  - state: the state, in state.frame.
///  - to: the frame wanted.
///  - orientation: the Earth orientation (UT1 - UTC, or a table with the
///    pole) for a conversion into or out of an Earth-fixed frame; not used
///    between inertial frames.
///
/// Returned:
///  - the state in frame to (the same state when it is already there).
///
/// Notes:
///  - Into, out of or between the frames of the IAU 2006 models (GCRS,
///    CIRS, TIRS, ITRS, EME2000): frame_state of iau2006_frames.h, with the
///    table's values at the epoch (or UT1 - UTC alone without a table).
///  - Between inertial frames (fixed, mean, true, TEME): r' = M r and
///    v' = M v with M = frame_matrix(state.frame, to, epoch); the slow turn
///    of precession and nutation (below 1e-12 rad/s) is not added to the
///    velocity.
///  - Into an Earth-fixed frame: the position M r, the velocity M v plus
///    the Earth's rotation term (relative to the rotating Earth), as
///    to_terrestrial of station.h, M through the fixed system; with a
///    table the ITRF adds the polar motion. Out of one: the inverse.
///  - Without a table, Frame::ITRF is Frame::Terrestrial (no polar
///    motion), as frame_matrix takes it.
///  - From the fixed system into an Earth-fixed frame, the same bits as
///    to_terrestrial.
///  - Throws satastro::error for a NaN or infinite component or UT1 - UTC,
///    and as EopTable::at for a moment outside the table.
State to_frame(const State& state, Frame to, const EarthOrientation& orientation = {});

/// A satellite's state at a moment, in a frame.
struct State {
  Time epoch;                 ///< the moment
  Vec3 position{};            ///< km, in frame
  Vec3 velocity{};            ///< km/s, in frame (relative to the rotating Earth in an Earth-fixed frame)
  Frame frame = Frame::Fixed; ///< the frame of position and velocity (the fixed system of J2000.0 by default)

  /// This state in another frame: to_frame(*this, to, orientation).
  State in(Frame to, const EarthOrientation& orientation = {}) const { return to_frame(*this, to, orientation); }
};

/// Whether converting a state between two frames takes the Earth
/// orientation (UT1 - UTC, the pole, the celestial pole offsets): into or
/// out of an Earth-fixed frame, and between TEME or the CIRS and the frames
/// of the other family; not between the fixed, mean, true and TEME systems,
/// nor between the GCRS, EME2000 and those of J2000.0 and of date.
bool conversion_needs_orientation(Frame from, Frame to);

/// The state in the inertial frame a routine works in, or a refusal.
///
/// Given:
///  - who: the routine, for the message; state; to: an inertial frame.
///
/// Notes:
///  - A state whose conversion needs no Earth orientation
///    (conversion_needs_orientation) is converted by to_frame; one that
///    needs it (an Earth-fixed frame, or TEME or the CIRS against the IAU
///    2006 frames) cannot be, since the routine takes no Earth orientation
///    data: throws satastro::error naming the frame given and the frame
///    wanted ("Propagator::propagate: the state is in the itrf frame
///    (Earth-fixed); it wants the fixed frame, a conversion that takes the
///    Earth orientation ...").
State inertial_state(const char* who, const State& state, Frame to = Frame::Fixed);

}  // namespace satastro
