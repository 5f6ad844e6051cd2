// Everhart's implicit single-sequence integrator of order 15 for the
// equations of motion of an Earth satellite, r'' = F(t, r, r').
//
// Within a step the acceleration is a polynomial of degree 7 in the time tau
// (seconds) since the start of the step, fitted through the start and seven
// Gauss-Radau nodes; position and velocity follow by integrating it
// analytically. The step is fixed by the caller (no error control); each
// step makes four passes over the nodes, 29 evaluations of the right-hand
// side in all. From the third step of a trajectory on, the first divided
// difference is started from a linear extrapolation of the two steps before.
//
// Units: trajectory moments are MJD (days) in UTC, the argument of the
// right-hand side; step sizes and times inside a step are seconds; position
// km, velocity km/s, acceleration km/s^2.
//
// The module keeps its node tables, the polynomial of the last step and the
// memory of earlier steps as module-level state:
//   EVERINIT once (constants; also sets CHARSELF to 'A', all forces),
//   EVERCOEFNULLO before each trajectory, then POSVELEVERGRATOR per step;
//   CLCVECTFROMPOLINOM evaluates the last step's polynomial (dense output).
#pragma once

#include <satastro/uncontyp.h>

namespace satastro {

// The right-hand side the integrator evaluates: EVERRIGHTHAND(UTC, RC, VC,
// FORCE) sets FORCE to the acceleration (km/s^2, fixed system) at the moment
// UTC (MJD) for the position RC (km) and velocity VC (km/s). It is
// CLCRIGHTHANDCOOR, with the force model selected by CHARSELF. The pointer
// exists only as a test seam (a test may point it to a force of its own and
// must put it back); no part of the library or the program changes it.
using TRIGHTHANDFUNC = void (*)(long double UTC, TVECT3 RC, TVECT3 VC, TVECT3& FORCE);
extern TRIGHTHANDFUNC EVERRIGHTHAND;

// Sets the node spacings of the step (fractions of the step), the factors
// 1/(k(k+1)) and 1/k of the integrated polynomial, and CHARSELF := 'A'.
void EVERINIT();

// Starts a new trajectory: zeroes the power and divided-difference
// coefficients and forgets the earlier steps.
void EVERCOEFNULLO();

// Advances a trajectory by one step of STEPFULL seconds (may be negative).
// On entry (TEND, VECTR, VECTV) hold the moment (MJD, UTC) and the state
// from which to step; on return (TBEG, ZEROR, ZEROV) hold the start of the
// step just taken and (TEND, VECTR, VECTV) its end. |STEPFULL| < 1E-12 s
// only copies the end into the start variables: nothing is evaluated and the
// module state is unchanged. A NaN step is a step: TEND and the end state
// become NaN (so a loop "while TEND < limit" ends), and so do the polynomial
// and the memory of the trajectory until the next EVERCOEFNULLO.
void POSVELEVERGRATOR(long double STEPFULL, long double& TBEG, TVECT3& ZEROR, TVECT3& ZEROV,
                      long double& TEND, TVECT3& VECTR, TVECT3& VECTV);

// Position VECTR and velocity VECTV at DSTEP seconds after the start of the
// last step taken, whose start state is (ZEROR, ZEROV), from that step's
// polynomial (Horner's scheme). Valid until the next step.
void CLCVECTFROMPOLINOM(long double DSTEP, const TVECT3& ZEROR, const TVECT3& ZEROV, TVECT3& VECTR,
                        TVECT3& VECTV);

}  // namespace satastro
