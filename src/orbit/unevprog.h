/// \file
/// A trajectory stepped with Everhart's integrator (uneverim) from a start to
/// a finish moment in fixed steps: a table line every so many steps, and the
/// state at the finish from the step that contains it. The stepping is
/// numerics; what a table line prints is the caller's callback.
#pragma once

#include <functional>
#include <type_traits>

#include <satastro/momentfeed.h>
#include <satastro/uncontyp.h>
#include <satastro/uneverim.h>

namespace satastro {

/// The table-line callback of EVERPROGNOS: called with CONTEXT, the number
/// of steps taken so far (0 for the start), the moment T (MJD, UTC) and the
/// state there, position R (km) and velocity V (km/s), fixed system.
using TEVERLINEFUNC = void (*)(void* CONTEXT, long NSTEP, long double T, const TVECT3& R, const TVECT3& V);

/// What EVERPROGNOS did and where it ended.
struct TEVERPROGRESULT {
  long NSTEPS = 0;            ///< integration steps taken
  long NLINES = 0;            ///< callback calls, the one of the start included
  long double TEND = 0.0L;    ///< the moment reached (MJD, UTC): the end of the last step
  TVECT3 REND;                ///< the position at TEND, km, fixed system
  TVECT3 VEND;                ///< the velocity at TEND, km/s, fixed system
  bool FOUND = false;         ///< whether the finish moment lies in a step taken (or is the start)
  long double STER = 0.0L;    ///< seconds from the start of that step to the finish moment
  TVECT3 RFIN;                ///< the position at the finish moment, km, fixed system
  TVECT3 VFIN;                ///< the velocity at the finish moment, km/s, fixed system
};

/// Steps a trajectory with POSVELEVERGRATOR in fixed steps of STEP seconds
/// from the start moment TSTART until the first step end at or after the
/// finish moment TFINISH; calls LINEFUNC for the start and after every
/// STEPSPERLINE-th step, and gives the state at TFINISH from the polynomial
/// of the last step (CLCVECTFROMPOLINOM), the step that contains it.
///
/// Given:
///   TSTART        start moment, MJD (days), UTC
///   RSTART        position at TSTART, km, fixed system
///   VSTART        velocity at TSTART, km/s, fixed system
///   TFINISH       finish moment, MJD (days), UTC
///   STEP          step size, s (forward only)
///   STEPSPERLINE  steps between two calls of LINEFUNC
///   LINEFUNC      table-line callback (may be null: no calls)
///   CONTEXT       passed to LINEFUNC unchanged
///
/// Returned:
///   RES           steps taken, callback calls, the last step end (TEND,
///                 REND, VEND); FOUND, STER and the state (RFIN, VFIN) at
///                 TFINISH, STER = (TFINISH - start of the last step) *
///                 86400 s
///
/// Notes:
///   - The caller prepares the integrator and the force model: EVERINIT
///     once (it sets CHARSELF to 'A'), then CHARSELF and the force stores
///     (harmonics, SATREFLCOEF, SATBALLCOEF, ...). EVERPROGNOS calls
///     EVERCOEFNULLO first, so each call is a new trajectory; it leaves the
///     integrator's module state at the last step.
///   - The loop runs while the step end is before TFINISH. It stops early
///     when a step does not advance the moment (a step below the
///     integrator's 1E-12 s, or too small to change an MJD of that size);
///     a STEP that is not positive (or NaN) takes no step at all. Nothing
///     bounds the number of steps otherwise: it is about
///     (TFINISH - TSTART) * 86400 / STEP.
///   - STEPSPERLINE of 0 or less: LINEFUNC is called for the start only.
///     LINEFUNC runs between the steps and may change force stores (the
///     drag run resets the lowest height of a day); it must not step the
///     integrator.
///   - TFINISH = TSTART: no step, FOUND, STER = 0 and the start state. If
///     no step contains TFINISH otherwise (TFINISH before TSTART or NaN, no
///     step taken, the loop stopped early, a NaN moment), FOUND is false and
///     STER and the finish state are NaN. A NaN in the start state or an
///     infinite step runs through to a NaN finish state.
///   - RSTART and VSTART may be members of RES (a trajectory continued
///     from the end of the last run): they are read before RES is reset.
///   - No dynamic allocation.
void EVERPROGNOS(long double TSTART, const TVECT3& RSTART, const TVECT3& VSTART, long double TFINISH,
                 long double STEP, long STEPSPERLINE, TEVERLINEFUNC LINEFUNC, void* CONTEXT,
                 TEVERPROGRESULT& RES);

/// EVERPROGNOS on an explicit integrator state and right-hand side.
///
/// Given:
///  - S: the trajectory's integrator state (EVERCOEFNULLOX is called on it
///    first); RHS: the right-hand side; the rest as EVERPROGNOS.
///
/// Returned:
///  - RES: as EVERPROGNOS; S holds the last step's polynomial.
///
/// Notes:
///  - With the same tables and right-hand side the same bits as
///    EVERPROGNOS. Reads and writes no store.
void EVERPROGNOSX(TEVERSTATE& S, const TRIGHTHAND& RHS, long double TSTART, const TVECT3& RSTART,
                  const TVECT3& VSTART, long double TFINISH, long double STEP, long STEPSPERLINE,
                  TEVERLINEFUNC LINEFUNC, void* CONTEXT, TEVERPROGRESULT& RES);

/// EVERPROGNOSX with any callable as the table-line callback, called as
/// LINEFUNC(NSTEP, T, R, V), passed by reference.
template <class F>
void EVERPROGNOSX(TEVERSTATE& S, const TRIGHTHAND& RHS, long double TSTART, const TVECT3& RSTART,
                  const TVECT3& VSTART, long double TFINISH, long double STEP, long STEPSPERLINE, F&& LINEFUNC,
                  TEVERPROGRESULT& RES) {
  using FUNC = std::remove_reference_t<F>;
  EVERPROGNOSX(
      S, RHS, TSTART, RSTART, VSTART, TFINISH, STEP, STEPSPERLINE,
      [](void* CONTEXT, long NSTEP, long double T, const TVECT3& R, const TVECT3& V) {
        (*static_cast<FUNC*>(CONTEXT))(NSTEP, T, R, V);
      },
      const_cast<void*>(static_cast<const void*>(&LINEFUNC)), RES);
}

/// EVERPROGNOS with any callable as the table-line callback, called as
/// LINEFUNC(NSTEP, T, R, V); it is passed by reference (nothing is copied or
/// allocated).
template <class F>
void EVERPROGNOS(long double TSTART, const TVECT3& RSTART, const TVECT3& VSTART, long double TFINISH,
                 long double STEP, long STEPSPERLINE, F&& LINEFUNC, TEVERPROGRESULT& RES) {
  using FUNC = std::remove_reference_t<F>;
  EVERPROGNOS(
      TSTART, RSTART, VSTART, TFINISH, STEP, STEPSPERLINE,
      [](void* CONTEXT, long NSTEP, long double T, const TVECT3& R, const TVECT3& V) {
        (*static_cast<FUNC*>(CONTEXT))(NSTEP, T, R, V);
      },
      const_cast<void*>(static_cast<const void*>(&LINEFUNC)), RES);
}

/// The moment of the right-hand side at a moment T of the integrator's
/// clock (for a caller whose clock is not UTC, or whose right-hand side is
/// given TT).
using TFEEDMOMENTOF = std::function<TFEEDMOMENT(long double T)>;

/// The moments at which the right-hand side of fixed steps is evaluated,
/// step after step, for helpers that form their work ahead (TMOMENTFEED).
///
/// Given:
///  - TABLES: the integrator's tables (those of the trajectory's state);
///    TSTART: the first step's start, MJD; TFINISH: the moment the steps go
///    to (a step is taken while it starts before TFINISH, after it for a
///    negative STEP); STEP: the step, s; MOMENTOF: the moment of a clock
///    moment (null: the clock is UTC, TT from TRANSUTCTOTDT).
///
/// Returned:
///  - a TFEEDSTEPFUNC giving, for step N, its start TBEG and the inner nodes
///    TBEG + (STEP * STEPRADA[I]) / SECDAY, I = 2..8, by the integrator's own
///    expressions (TBEG of step N + 1 is TBEG + STEP / SECDAY), each through
///    MOMENTOF; no step N where the stepping takes none (it would start at
///    or beyond TFINISH, or would not move the moment, or STEP is 0 or NaN).
///
/// Notes:
///  - With STEP > 0 these are the moments of EVERPROGNOSX (which steps
///    forward only).
///  - Copies what it needs: the function reads nothing another thread
///    writes (MOMENTOF must read only what it holds itself).
TFEEDSTEPFUNC EVERSTEPMOMENTS(const TEVERTABLES& TABLES, long double TSTART, long double TFINISH,
                              long double STEP, TFEEDMOMENTOF MOMENTOF = nullptr);

}  // namespace satastro
