/// \file
/// The frames of the IAU 2006/2000A models (the IERS Conventions 2010): the
/// GCRS, the CIO-based chain CIRS, TIRS, ITRS, and EME2000, their link to
/// the library's other frames, and the conversion of states between any two
/// frames.
///
/// The chain is GCRS -> CIRS (the CIP's X, Y with the celestial pole offsets
/// dX, dY, and the CIO locator s) -> TIRS (the Earth rotation angle of UT1)
/// -> ITRS (polar motion x_p, y_p and the TIO locator s'); EME2000 is the
/// GCRS turned by the frame bias. See iau2006.h for the models.
///
/// The two families meet in two places:
///  - the fixed system of J2000.0 (Frame::Fixed, the frame of the 1976/1980
///    models) is taken as EME2000, so the fixed system and the others of
///    its family (mean, true, terrestrial, ITRF) reach the GCRS by the
///    frame bias; and
///  - TEME (SGP4's frame) reaches the new frames through the ITRS, as
///    astropy and Skyfield do: x_ITRS = W R3(GMST82) x_TEME, with W the
///    polar motion without s' (Vallado et al. 2006). So TEME -> GCRS is
///    not (fixed -> GCRS)(TEME -> fixed): the two differ by the 1980
///    nutation's departures from the IAU 2000A one (up to some 50 mas).
#pragma once

#include <satastro/astro.h>
#include <satastro/eop.h>
#include <satastro/frame.h>
#include <satastro/state.h>
#include <satastro/time.h>

namespace satastro {

/// Whether a frame is one of the IAU 2006/2000A models (GCRS, CIRS, TIRS,
/// ITRS, EME2000).
bool iau2006_frame(Frame frame);

/// Whether a frame turns with the Earth (terrestrial, ITRF, TIRS, ITRS).
bool earth_fixed_frame(Frame frame);

/// The coordinates of the celestial intermediate pole and the angles of
/// the Earth's rotation at a moment.
struct CelestialPole {
  long double x_rad = 0.0L;    ///< X of the CIP in the GCRS, with dX (rad)
  long double y_rad = 0.0L;    ///< Y of the CIP in the GCRS, with dY (rad)
  long double s_rad = 0.0L;    ///< the CIO locator s, rad
  long double era_rad = 0.0L;  ///< the Earth rotation angle of UT1, rad in [0, 2pi)
  long double sp_rad = 0.0L;   ///< the TIO locator s', rad
  long double eo_rad = 0.0L;   ///< the equation of the origins ERA - GST, rad (of the model's pole, without dX, dY)
};

/// X, Y, s, the Earth rotation angle, s' and the equation of the origins at
/// a moment.
///
/// Given:
///  - t: the moment (its TT for the pole, its UTC and eop.ut1_minus_utc_s
///    for UT1); eop: UT1 - UTC and dX, dY (the pole x_p, y_p are not used).
///
/// Notes:
///  - CIPMOMENT06, C2I06's s, ERA00, TIOLOCSP00 and EORS06 of iau2006.h.
///  - Throws satastro::error for a NaN or infinite value in eop.
CelestialPole celestial_pole(const Time& t, const EopValues& eop = {});

/// A state in another frame: position and velocity.
///
/// Given:
///  - s: the state, km and km/s in frame from, at s.epoch; from, to: the
///    frames; eop: the Earth orientation at s.epoch (for the Earth-fixed
///    frames, the CIRS and TEME; EopValues{} is UT1 = UTC and no pole).
///
/// Returned:
///  - the state in frame to: position M r, velocity M v, M =
///    frame_matrix(from, to, s.epoch, eop); between a frame that turns with
///    the Earth (earth_fixed_frame) and one that does not, the velocity
///    also takes the Earth's rotation: v_to = M v - w x r_to into the
///    Earth-fixed frame, v_to = M (v + w x r) out of it, w along the pole
///    of the Earth-fixed frame (the CIP of the TIRS turned into the frame)
///    at the rate of the Earth rotation angle, 7.292115e-5 rad/s.
///
/// Notes:
///  - The slow turning of the celestial frames of date (precession and
///    nutation, below 1e-11 rad/s) is left out of the velocity, as in the
///    library's other conversions: about 1e-7 km/s at 7000 km.
///  - Throws satastro::error for a NaN or infinite value in eop.
State frame_state(const State& s, Frame from, Frame to, const EopValues& eop = {});

/// frame_state with the Earth orientation of a table at s.epoch.
///
/// Notes:
///  - Throws satastro::error as EopTable::at for a moment outside the
///    table (with EopOutside::Refuse), when the frames need the table.
State frame_state(const State& s, Frame from, Frame to, const EopTable& eop);

}  // namespace satastro
