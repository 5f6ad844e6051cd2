/// \file
/// Everhart's implicit single-sequence integrator of order 15 for the
/// equations of motion of an Earth satellite, r'' = F(t, r, r').
///
/// Within a step the acceleration is a polynomial of degree 7 in the time tau
/// (seconds) since the start of the step, fitted through the start and seven
/// Gauss-Radau nodes; position and velocity follow by integrating it
/// analytically. The step is fixed by the caller (no error control); each
/// step makes four passes over the nodes, 29 evaluations of the right-hand
/// side in all. From the third step of a trajectory on, the first divided
/// difference is started from a linear extrapolation of the two steps before.
///
/// Units: trajectory moments are MJD (days) in UTC, the argument of the
/// right-hand side; step sizes and times inside a step are seconds; position
/// km, velocity km/s, acceleration km/s^2.
///
/// The module keeps its node tables, the polynomial of the last step and the
/// memory of earlier steps as module-level state (the store table,
/// @ref stores):
///  - EVERINIT once (constants; also sets CHARSELF to 'A', all forces);
///  - EVERCOEFNULLO before each trajectory, then POSVELEVERGRATOR per step;
///  - CLCVECTFROMPOLINOM evaluates the last step's polynomial (dense output).
#pragma once

#include <satastro/uncontyp.h>

namespace satastro {

/// The type of the right-hand side: FORCE := the acceleration (km/s^2,
/// fixed system) at the moment UTC (MJD, UTC) for the position RC (km) and
/// the velocity VC (km/s).
using TRIGHTHANDFUNC = void (*)(long double UTC, TVECT3 RC, TVECT3 VC, TVECT3& FORCE);
/// The right-hand side the integrator evaluates.
///
/// Notes:
///  - CLCRIGHTHANDCOOR, with the force model selected by CHARSELF.
///  - A test seam: a test may point it to a force of its own and must put it
///    back; no part of the library or the program changes it. See
///    @ref stores.
extern TRIGHTHANDFUNC EVERRIGHTHAND;

/// Prepares the integrator's constants.
///
/// Given:
///  - nothing.
///
/// Returned:
///  - nothing: the module holds the node spacings of the step (fractions of
///    the step) and the factors 1/(k(k+1)) and 1/k of the integrated
///    polynomial.
///
/// Notes:
///  - Also sets CHARSELF := 'A' (all forces).
///  - Without it the node spacings are zero and a step gives a NaN state.
///    See @ref stores.
void EVERINIT();

/// Starts a new trajectory.
///
/// Given:
///  - nothing.
///
/// Returned:
///  - nothing: the power and divided-difference coefficients are zeroed and
///    the earlier steps forgotten.
///
/// Notes:
///  - Without it, the first step of a new trajectory starts its first
///    divided difference from the memory of the previous trajectory. See
///    @ref stores.
void EVERCOEFNULLO();

/// Advances a trajectory by one step.
///
/// Given:
///  - STEPFULL: the step, s (may be negative).
///  - TEND, VECTR, VECTV: the moment (MJD, UTC), position (km) and velocity
///    (km/s) from which to step.
///
/// Returned:
///  - TBEG, ZEROR, ZEROV: the start of the step just taken.
///  - TEND, VECTR, VECTV: its end.
///
/// Notes:
///  - Evaluates EVERRIGHTHAND 29 times; reads and writes the module state
///    (the polynomial and the memory of the last two steps, @ref stores).
///  - |STEPFULL| < 1E-12 s only copies the end into the start variables:
///    nothing is evaluated and the module state is unchanged.
///  - A NaN step is a step: TEND and the end state become NaN (so a loop
///    "while TEND < limit" ends), and so do the polynomial and the memory of
///    the trajectory until the next EVERCOEFNULLO.
void POSVELEVERGRATOR(long double STEPFULL, long double& TBEG, TVECT3& ZEROR, TVECT3& ZEROV,
                      long double& TEND, TVECT3& VECTR, TVECT3& VECTV);

/// Position and velocity inside the last step, from its polynomial.
///
/// Given:
///  - DSTEP: the time since the start of the last step, s.
///  - ZEROR, ZEROV: the state at the start of that step, km and km/s.
///
/// Returned:
///  - VECTR: the position, km; VECTV: the velocity, km/s.
///
/// Notes:
///  - Horner's scheme on the last step's polynomial (module state, see
///    @ref stores); valid until the next step. DSTEP outside the step
///    extrapolates.
///  - VECTR and VECTV may be the same arrays as ZEROR and ZEROV (in either
///    order): the start state is read before the outputs are written.
void CLCVECTFROMPOLINOM(long double DSTEP, const TVECT3& ZEROR, const TVECT3& ZEROV, TVECT3& VECTR,
                        TVECT3& VECTV);

}  // namespace satastro
