#include <satastro/unevprog.h>

#include <satastro/uneverim.h>

namespace satastro {

namespace {

// The stepping loop over a step function: STEPPER(STEP, TBEG, RBEG, VBEG,
// TEND, REND, VEND) takes one step, POLY(DSTEP, RBEG, VBEG, R, V) is the
// dense output of the last one, NULLO starts the trajectory.
template <class NULLOF, class STEPF, class POLYF>
void PROGNOS(NULLOF&& NULLO, STEPF&& STEPPER, POLYF&& POLY, long double TSTART, const TVECT3& RSTART,
             const TVECT3& VSTART, long double TFINISH, long double STEP, long STEPSPERLINE,
             TEVERLINEFUNC LINEFUNC, void* CONTEXT, TEVERPROGRESULT& RES) {
  // The start state is copied before RES is reset: RSTART and VSTART may be
  // members of RES (a trajectory continued from the end of the last one).
  const TVECT3 R0 = RSTART, V0 = VSTART;
  RES = TEVERPROGRESULT{};
  NULLO();
  long double TBEG = 0.0L, TEND = TSTART;
  TVECT3 RBEG, VBEG, REND = R0, VEND = V0;
  if (LINEFUNC != nullptr) {
    LINEFUNC(CONTEXT, 0, TEND, REND, VEND);
    ++RES.NLINES;
  }
  long MPRT = 0;  // steps since the last table line
  if (STEP > 0.0L) {
    while (TEND < TFINISH) {
      STEPPER(STEP, TBEG, RBEG, VBEG, TEND, REND, VEND);
      ++RES.NSTEPS;
      ++MPRT;
      if (MPRT == STEPSPERLINE) {
        if (LINEFUNC != nullptr) {
          LINEFUNC(CONTEXT, RES.NSTEPS, TEND, REND, VEND);
          ++RES.NLINES;
        }
        MPRT = 0;
      }
      if (!(TEND > TBEG)) break;  // no progress (or a NaN moment)
    }
  }
  RES.TEND = TEND;
  RES.REND = REND;
  RES.VEND = VEND;

  // The finish moment from the polynomial of the step that contains it; only
  // the last step can (every earlier one ends before TFINISH).
  if (RES.NSTEPS > 0 && TBEG <= TFINISH && TFINISH <= TEND) {
    RES.FOUND = true;
    RES.STER = (TFINISH - TBEG) * SECDAY;
    POLY(RES.STER, RBEG, VBEG, RES.RFIN, RES.VFIN);
  } else if (TFINISH == TSTART) {
    RES.FOUND = true;
    RES.STER = 0.0L;
    RES.RFIN = R0;
    RES.VFIN = V0;
  } else {
    RES.STER = NOTANUMBER;
    for (int J = 1; J <= 3; ++J) RES.RFIN[J] = RES.VFIN[J] = NOTANUMBER;
  }
}

}  // namespace

void EVERPROGNOS(long double TSTART, const TVECT3& RSTART, const TVECT3& VSTART, long double TFINISH,
                 long double STEP, long STEPSPERLINE, TEVERLINEFUNC LINEFUNC, void* CONTEXT,
                 TEVERPROGRESULT& RES) {
  PROGNOS([] { EVERCOEFNULLO(); }, POSVELEVERGRATOR, CLCVECTFROMPOLINOM, TSTART, RSTART, VSTART, TFINISH,
          STEP, STEPSPERLINE, LINEFUNC, CONTEXT, RES);
}

void EVERPROGNOSX(TEVERSTATE& S, const TRIGHTHAND& RHS, long double TSTART, const TVECT3& RSTART,
                  const TVECT3& VSTART, long double TFINISH, long double STEP, long STEPSPERLINE,
                  TEVERLINEFUNC LINEFUNC, void* CONTEXT, TEVERPROGRESULT& RES) {
  PROGNOS([&S] { EVERCOEFNULLOX(S); },
          [&S, &RHS](long double H, long double& TB, TVECT3& RB, TVECT3& VB, long double& TE, TVECT3& RE,
                     TVECT3& VE) { POSVELEVERGRATORX(S, RHS, H, TB, RB, VB, TE, RE, VE); },
          [&S](long double D, const TVECT3& RB, const TVECT3& VB, TVECT3& R, TVECT3& V) {
            CLCVECTFROMPOLINOMX(S, D, RB, VB, R, V);
          },
          TSTART, RSTART, VSTART, TFINISH, STEP, STEPSPERLINE, LINEFUNC, CONTEXT, RES);
}

TFEEDSTEPFUNC EVERSTEPMOMENTS(const TEVERTABLES& TABLES, long double TSTART, long double TFINISH,
                              long double STEP, TFEEDMOMENTOF MOMENTOF) {
  // The node offsets in days, as COEFROMRECUR forms them.
  TREALARRAY<8> DIFD{};
  for (int I = 2; I <= 8; ++I) DIFD[I] = STEP * TABLES.STEPRADA[I] / SECDAY;
  const long double DAYS = STEP / SECDAY;
  // The start of step N, formed on from the last one asked for (the helper
  // asks for the steps in order).
  struct TWALK {
    long N = 0;
    long double TBEG;
  };
  return [DIFD, DAYS, TFINISH, STEP, MOMENTOF = std::move(MOMENTOF),
          WALK = TWALK{0, TSTART}](long N, TFEEDMOMENT* M) mutable {
    const bool FORWARD = STEP > 0.0L;
    if (!(FORWARD || STEP < 0.0L) || N < WALK.N) return false;
    while (WALK.N < N) {
      const long double TEND = WALK.TBEG + DAYS;
      if (!(FORWARD ? TEND > WALK.TBEG : TEND < WALK.TBEG)) return false;
      WALK.TBEG = TEND;
      ++WALK.N;
    }
    if (!(FORWARD ? WALK.TBEG < TFINISH : WALK.TBEG > TFINISH)) return false;
    for (int I = 1; I <= 8; ++I) {
      const long double T = I == 1 ? WALK.TBEG : WALK.TBEG + DIFD[I];
      M[I - 1] = MOMENTOF ? MOMENTOF(T) : TFEEDMOMENT{T, 0.0L, false};
    }
    return true;
  };
}

}  // namespace satastro
