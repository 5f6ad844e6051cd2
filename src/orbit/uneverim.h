/// \file
/// Everhart's implicit single-sequence integrator of order 15 for the
/// equations of motion of an Earth satellite, r'' = F(t, r, r').
///
/// Within a step the acceleration is a polynomial of degree 7 in the time tau
/// (seconds) since the start of the step, fitted through the start and seven
/// Gauss-Radau nodes; position and velocity follow by integrating it
/// analytically. In the library's fixed steps (POSVELEVERGRATOR) the step
/// is the caller's; each step makes four passes over the nodes, 29
/// evaluations of the right-hand side in all, and from the third step of a
/// trajectory on, the first divided difference is started from a linear
/// extrapolation of the two steps before. EVERSTEPERROR estimates any
/// step's error from its last term; POSVELEVERADAPTX takes adaptive steps
/// sized by that estimate.
///
/// Units: trajectory moments are MJD (days) in UTC, the argument of the
/// right-hand side; step sizes and times inside a step are seconds; position
/// km, velocity km/s, acceleration km/s^2.
///
/// All the state of a trajectory is one TEVERSTATE. The routines ending in
/// X take it, and the right-hand side (TRIGHTHAND), as arguments: one per
/// trajectory, any number of trajectories and threads at once. The routines
/// without X run on the module's own TEVERSTATE and EVERRIGHTHAND, the
/// default context (the store table, @ref stores):
///  - EVERINIT once (constants; also sets CHARSELF to 'A', all forces);
///  - EVERCOEFNULLO before each trajectory, then POSVELEVERGRATOR per step;
///  - CLCVECTFROMPOLINOM evaluates the last step's polynomial (dense output).
#pragma once

#include <satastro/uncontyp.h>
#include <satastro/unforces.h>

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

/// The integrator's constants: the node spacings of a step and the factors
/// of the integrated polynomial, indexed k = 1 to 8 (the start and the seven
/// nodes).
struct TEVERTABLES {
  TREALARRAY<8> STEPRADA;  ///< node spacings, fractions of the step (the Gauss-Radau spacings)
  TREALARRAY<8> DIMCOEFR;  ///< 1/(k(k+1)): factors of the position terms
  TREALARRAY<8> DIMCOEFV;  ///< 1/k: factors of the velocity terms
};

/// The constants as EVERINIT sets them, formed at compile time (the same
/// bits: each is one correctly rounded division of exact integers, or a
/// decimal spacing read into 80 bits). Read only; shared by every thread.
extern const TEVERTABLES EVERTABLES;

/// A matrix of 80-bit reals, rows and columns 1 to 8, zero-initialised.
struct TEVERMATR8 {
  TREALARRAY<8> ROW[8]{};  ///< The rows; ROW[0] holds row 1.
  /// Row i, 1 <= i <= 8 (not checked).
  constexpr TREALARRAY<8>& operator[](int i) { return ROW[i - 1]; }
  /// Row i, 1 <= i <= 8, read only.
  constexpr const TREALARRAY<8>& operator[](int i) const { return ROW[i - 1]; }
};

/// Eight 3-vectors, 1 to 8, zero-initialised.
struct TEVERVECT8 {
  TVECT3 K[8]{};  ///< The vectors; K[0] holds vector 1.
  /// Vector k, 1 <= k <= 8 (not checked).
  constexpr TVECT3& operator[](int k) { return K[k - 1]; }
  /// Vector k, 1 <= k <= 8, read only.
  constexpr const TVECT3& operator[](int k) const { return K[k - 1]; }
};

/// All the state of one trajectory in Everhart's integrator (in the manner
/// of REBOUND's IAS15, which keeps the arrays of its predictor-corrector in
/// one struct per simulation).
///
/// Notes:
///  - Index k = 1..8 runs over the start of the step (k = 1) and its seven
///    nodes; tau is the time since the start of the step in seconds.
///  - A default TEVERSTATE is a new trajectory on the constants EVERTABLES:
///    ready for POSVELEVERGRATORX with no EVERINIT and no EVERCOEFNULLOX.
///  - The library's default context is one TEVERSTATE of the module whose
///    TABLES are filled by EVERINIT (zero before it), so the routines
///    without X keep their behaviour (see @ref stores).
///  - One per trajectory in flight; not for concurrent use. About 3 KB.
struct TEVERSTATE {
  /// The constants (node spacings and factors); EVERTABLES by default.
  const TEVERTABLES* TABLES = &EVERTABLES;

  /// Node offsets of the current step, s (DIFT[1] = 0), set at the start of
  /// each step taken (not for a zero step).
  TREALARRAY<8> DIFT;
  /// Node offsets of the current step, days (2..8).
  TREALARRAY<8> DIFD;
  /// COEF[I][J]: coefficient of tau^(J-1) in (tau - t2)...(tau - tI), s^(I-J).
  TEVERMATR8 COEF;
  /// RECNODE[I][IA] = 1/(DIFT[I] - DIFT[IA-1]), IA = 3..I, 1/s.
  TEVERMATR8 RECNODE;

  /// The acceleration of the current step as a polynomial: F(tau) = sum
  /// k=1..8 of COEFEVER[k] tau^(k-1), km/s^(k+1) (COEFEVER[1] the
  /// acceleration at the start). Zeroed by EVERCOEFNULLOX, improved at every
  /// node of every pass, and kept after the step for the dense output.
  TEVERVECT8 COEFEVER;
  /// The same polynomial as Newton divided differences over the nodes,
  /// km/s^(k+1) (EVERALFA[1] is not used).
  TEVERVECT8 EVERALFA;

  /// How many earlier steps of the trajectory are remembered (0 to 2).
  unsigned char MEMALPHA = 0;
  /// Row r of the memory: EVERALFA[2] of that step (km/s^3, elements 1-3)
  /// and its start (MJD, element 4); row 2 the latest.
  TREALARRAY<4> ALPHAMOM[2]{};

  /// The polynomial of the last accepted adaptive step (COEFEVER of that
  /// step), from which the next step's nodes are predicted.
  TEVERVECT8 PREVCOEF;
  /// The last accepted adaptive step, s (0: none yet in this trajectory).
  long double PREVSTEP = 0.0L;
};

/// The right-hand side of an integration on an explicit context: FUNC is
/// called with CONTEXT, the moment T (MJD, the trajectory's clock), the
/// position RC (km) and velocity VC (km/s), and sets FORCE (km/s^2).
struct TRIGHTHAND {
  /// The function: FORCE := the acceleration at T, RC, VC.
  void (*FUNC)(void* CONTEXT, long double T, const TVECT3& RC, const TVECT3& VC, TVECT3& FORCE) = nullptr;
  void* CONTEXT = nullptr;  ///< passed to FUNC unchanged
};

/// The force model's right-hand side on an explicit context: what
/// FORCERIGHTHAND binds.
struct TFORCECONTEXT {
  const TFORCEMODEL* MODEL = nullptr;  ///< the force model (shared, read only)
  TMOMENTCACHE* CACHE = nullptr;       ///< the moment cache (null: no reuse)
  TDRAGSTATE* DRAG = nullptr;          ///< the trajectory's drag diagnostics
};

/// The right-hand side CLCRIGHTHANDCOORX(*C.MODEL, C.CACHE, *C.DRAG, ...)
/// for POSVELEVERGRATORX; the moments of the trajectory are UTC MJDs.
///
/// Notes:
///  - C must outlive the returned TRIGHTHAND, which refers to it.
TRIGHTHAND FORCERIGHTHAND(TFORCECONTEXT& C);

/// Starts a new trajectory on an explicit state.
///
/// Returned:
///  - S: the power and divided-difference coefficients zeroed and the
///    earlier steps forgotten; S.TABLES kept.
void EVERCOEFNULLOX(TEVERSTATE& S);

/// POSVELEVERGRATOR on an explicit state and right-hand side.
///
/// Given:
///  - S: the trajectory's integrator state; RHS: the right-hand side.
///  - STEPFULL, TEND, VECTR, VECTV: as POSVELEVERGRATOR.
///
/// Returned:
///  - TBEG, ZEROR, ZEROV, TEND, VECTR, VECTV: as POSVELEVERGRATOR; S holds
///    the polynomial of the step and the memory.
///
/// Notes:
///  - With the same tables, right-hand side and history the same bits as
///    POSVELEVERGRATOR. Reads and writes no store.
void POSVELEVERGRATORX(TEVERSTATE& S, const TRIGHTHAND& RHS, long double STEPFULL, long double& TBEG,
                       TVECT3& ZEROR, TVECT3& ZEROV, long double& TEND, TVECT3& VECTR, TVECT3& VECTV);

/// CLCVECTFROMPOLINOM on an explicit state: the state inside the last step
/// of S's trajectory.
void CLCVECTFROMPOLINOMX(const TEVERSTATE& S, long double DSTEP, const TVECT3& ZEROR, const TVECT3& ZEROV,
                         TVECT3& VECTR, TVECT3& VECTV);

/// The error estimate of the last step of S: the size of the last term of
/// the acceleration's series over the step against the acceleration.
///
/// Given:
///  - S: a trajectory's state after a step of STEPFULL seconds.
///
/// Returned:
///  - max_j |COEFEVER[8][j]| |STEPFULL|^7 / max_j |COEFEVER[1][j]|: the
///    coefficient of the 7th power of the step's fraction against the
///    acceleration at its start (dimensionless); +infinity for a zero start
///    acceleration with a nonzero last term, 0 when both are zero, NaN for a
///    NaN polynomial.
///
/// Notes:
///  - The measure of the step-size control of the order-15 Gauss-Radau
///    integrators (Everhart 1985; Rein and Spiegel 2015, IAS15): a local
///    error of the position of about this fraction of |a| h^2 / 72.
long double EVERSTEPERROR(const TEVERSTATE& S, long double STEPFULL);

/// The settings of adaptive steps.
struct TEVERADAPT {
  long double TOL = 1.0E-9L;      ///< the tolerance of EVERSTEPERROR for a step (> 0)
  long double HMIN = 1.0E-3L;     ///< the smallest step, s (> 0)
  long double HMAX = 86400.0L;    ///< the largest step, s (>= HMIN)
  long double SAFETY = 0.25L;     ///< a step is redone below SAFETY times the step wanted; growth <= 1/SAFETY
  int MAXPASS = 12;               ///< passes over the nodes at most (>= 2)
  long double PCTOL = 1.0E-2L;   ///< the passes end when the last term changes by less than PCTOL TOL (against |a|)
};

/// What an adaptive step did.
struct TEVERADAPTINFO {
  long double ERROR = 0.0L;  ///< EVERSTEPERROR of the accepted step
  int EVALS = 0;             ///< right-hand-side evaluations, rejected tries included
  int REJECTED = 0;          ///< tries redone with a smaller step
  bool ATMIN = false;        ///< the step was held at HMIN with ERROR above TOL
};

/// One adaptive step on an explicit state: Everhart's method of order 15
/// with the step-size control of the order-15 Gauss-Radau integrators.
///
/// Given:
///  - S, RHS: the trajectory's state and right-hand side.
///  - C: the settings.
///  - STEP: the step to try, s (its sign is the direction, |STEP| within
///    [C.HMIN, C.HMAX]).
///  - TEND, VECTR, VECTV: the moment (MJD, the trajectory's clock),
///    position (km) and velocity (km/s) from which to step.
///
/// Returned:
///  - TBEG, ZEROR, ZEROV: the start of the step taken; TEND, VECTR, VECTV:
///    its end; S: its polynomial (for CLCVECTFROMPOLINOMX) and its memory.
///  - STEP: the step proposed for the next one, s; INFO: the step's error
///    estimate and evaluations. The step taken is (TEND - TBEG) days.
///
/// Notes:
///  - The nodes of a step are predicted from the polynomial of the step
///    before (its extrapolation), then corrected in passes over the seven
///    nodes until the last term changes by less than C.PCTOL C.TOL
///    against the acceleration (at least 1E-18), stops decreasing from the
///    third pass on, or C.MAXPASS passes are done: two passes in most
///    steps.
///  - The end is TBEG + h/86400 rounded, and the step integrated is that
///    end less TBEG, in seconds: the clock and the state stay together
///    (the fixed steps' h/86400 drifts by the rounding of each end, about
///    1E-10 s a step at MJD 61000).
///  - The error e = EVERSTEPERROR; the step wanted is h (TOL / e)^(1/7).
///    Below C.SAFETY times h the step is redone with the step wanted (the
///    start's acceleration is kept); the next step is the step wanted, at
///    most h / C.SAFETY, within [C.HMIN, C.HMAX].
///  - A step held at C.HMIN is accepted with INFO.ATMIN set.
///  - Reads and writes no store; the fixed steps of POSVELEVERGRATORX are
///    not changed by it (a trajectory is of one kind or the other).
void POSVELEVERADAPTX(TEVERSTATE& S, const TRIGHTHAND& RHS, const TEVERADAPT& C, long double& STEP,
                      long double& TBEG, TVECT3& ZEROR, TVECT3& ZEROV, long double& TEND, TVECT3& VECTR,
                      TVECT3& VECTV, TEVERADAPTINFO& INFO);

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
