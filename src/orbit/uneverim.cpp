#include <satastro/uneverim.h>

#include <cmath>
#include <cstddef>
#include <limits>

#include <satastro/unforces.h>
#include <satastro/unmathfn.h>

namespace satastro {

TRIGHTHANDFUNC EVERRIGHTHAND = CLCRIGHTHANDCOOR;

namespace {

// The Gauss-Radau spacings: the eight zeros of P_7(2h - 1) + P_8(2h - 1) on
// [0, 1] (P_n the Legendre polynomials; h = 0 first), the node times as
// fractions of the step. The second entry is 1.0E-11 below the zero
// 0.0562625605369221465; it is kept as it stands, since every integrated
// trajectory is defined with it.
constexpr long double GAUSSRADAU[8] = {
    0.0L,
    0.056262560526922147L,
    0.180240691736892365L,
    0.352624717113169637L,
    0.547153626330555383L,
    0.734210177215410532L,
    0.885320946839095768L,
    0.977520613561287501L,
};

// The constants of the integrator, as EVERINIT forms them.
constexpr TEVERTABLES FORMTABLES() {
  TEVERTABLES T;
  for (int K = 1; K <= 8; ++K) T.STEPRADA[K] = GAUSSRADAU[K - 1];
  for (int K = 1; K <= 8; ++K) T.DIMCOEFR[K] = 1.0L / static_cast<long double>(K * (K + 1));
  for (int K = 1; K <= 8; ++K) T.DIMCOEFV[K] = 1.0L / static_cast<long double>(K);
  return T;
}

// The default context: tables zero until EVERINIT, and one trajectory.
TEVERTABLES EVTABLES;
TEVERSTATE EV{&EVTABLES, {}, {}, {}, {}, {}, {}, 0, {}, {}, 0.0L};

// The right-hand side of the default context: EVERRIGHTHAND, read at every
// call.
void STORESRIGHTHAND(void*, long double T, const TVECT3& RC, const TVECT3& VC, TVECT3& FORCE) {
  EVERRIGHTHAND(T, RC, VC, FORCE);
}

// The end of the previous step becomes the start of this one.
void FROMPREVIOUS(long double& TBEG, TVECT3& ZEROR, TVECT3& ZEROV, long double& TEND,
                  TVECT3& VECTR, TVECT3& VECTV) {
  TBEG = TEND;
  ZEROR = VECTR;
  ZEROV = VECTV;
}

// Node offsets, the reciprocals of their differences, and the matrix that
// turns divided differences into power coefficients, for a step of STEPFULL
// seconds.
void COEFROMRECUR(TEVERSTATE& S, long double STEPFULL) {
  const TEVERTABLES& TB = *S.TABLES;
  S.DIFT[1] = 0.0L;
  for (int I = 2; I <= 8; ++I) {
    S.DIFT[I] = STEPFULL * TB.STEPRADA[I];
    S.DIFD[I] = S.DIFT[I] / SECDAY;
  }
  for (int I = 3; I <= 8; ++I)
    for (int IA = 3; IA <= I; ++IA) S.RECNODE[I][IA] = 1.0L / (S.DIFT[I] - S.DIFT[IA - 1]);
  for (int I = 1; I <= 8; ++I)
    for (int J = 1; J <= 8; ++J) S.COEF[I][J] = 0.0L;
  for (int I = 1; I <= 8; ++I) S.COEF[I][I] = 1.0L;
  for (int I = 2; I <= 8; ++I) S.COEF[I][1] = -S.DIFT[I] * S.COEF[I - 1][1];
  for (int I = 3; I <= 8; ++I)
    for (int J = 2; J <= I - 1; ++J)
      S.COEF[I][J] = S.COEF[I - 1][J - 1] - S.DIFT[I] * S.COEF[I - 1][J];
}

// COEFEVER[2..ICUR] from the divided differences: COEFEVER[IA] is the sum
// over K >= IA of EVERALFA[K] times the coefficient of tau^(IA-2) in
// (tau - t2)...(tau - t(K-1)). COEFEVER[1] is the start acceleration and is
// never touched here.
void COEFROMALPHA(TEVERSTATE& S, int ICUR) {
  for (int J = 1; J <= 3; ++J) {
    for (int IA = 2; IA <= ICUR; ++IA) {
      long double SUM = S.EVERALFA[IA][J];
      for (int K = IA + 1; K <= 8; ++K) SUM = S.EVERALFA[K][J] * S.COEF[K - 1][IA - 1] + SUM;
      S.COEFEVER[IA][J] = SUM;
    }
  }
}

// With two earlier steps remembered, starts EVERALFA[2] of the step that
// begins at TBEG from the straight line through their values.
void TOCHANGEALPHA(TEVERSTATE& S, long double TBEG) {
  if (S.MEMALPHA < 2) return;
  const TREALARRAY<4>& A1 = S.ALPHAMOM[0];
  const TREALARRAY<4>& A2 = S.ALPHAMOM[1];
  const long double D = (TBEG - A2[4]) / (A2[4] - A1[4]);
  for (int J = 1; J <= 3; ++J) S.EVERALFA[2][J] = (A2[J] - A1[J]) * D + A2[J];
  COEFROMALPHA(S, 2);
}

// Remembers EVERALFA[2] and the start TBEG of the step just finished,
// keeping the two latest steps.
void ALPHAVALUETOMEMORY(TEVERSTATE& S, long double TBEG) {
  S.MEMALPHA = static_cast<unsigned char>(S.MEMALPHA + 1);
  if (S.MEMALPHA == 3) {
    S.MEMALPHA = 2;
    S.ALPHAMOM[0] = S.ALPHAMOM[1];
  }
  TREALARRAY<4>& A = S.ALPHAMOM[S.MEMALPHA - 1];
  A[1] = S.EVERALFA[2][1];
  A[2] = S.EVERALFA[2][2];
  A[3] = S.EVERALFA[2][3];
  A[4] = TBEG;
}

// The largest magnitude of a vector's components.
long double MAXABS(const TVECT3& V) {
  long double M = 0.0L;
  for (int J = 1; J <= 3; ++J) {
    const long double A = std::fabs(V[J]);
    if (A > M || std::isnan(A)) M = A;
  }
  return M;
}

// One pass over the seven nodes of the step under way (the start
// acceleration FUNB in COEFEVER[1]): each node predicted from the
// coefficients improved at the nodes before it, as the fixed steps do.
void NODEPASS(TEVERSTATE& S, const TRIGHTHAND& RHS, long double TBEG, const TVECT3& ZEROR, const TVECT3& ZEROV,
              const TVECT3& FUNB) {
  TVECT3 RCUR, VCUR, FUNC;
  for (int I = 2; I <= 8; ++I) {
    CLCVECTFROMPOLINOMX(S, S.DIFT[I], ZEROR, ZEROV, RCUR, VCUR);
    RHS.FUNC(RHS.CONTEXT, TBEG + S.DIFD[I], RCUR, VCUR, FUNC);
    for (int J = 1; J <= 3; ++J) {
      // The first difference by a division, the higher ones by multiplying
      // with the reciprocal of the node spacing.
      long double A = (FUNC[J] - FUNB[J]) / S.DIFT[I];
      for (int IA = 3; IA <= I; ++IA) A = (A - S.EVERALFA[IA - 1][J]) * S.RECNODE[I][IA];
      S.EVERALFA[I][J] = A;
    }
    COEFROMALPHA(S, I);
  }
}

// The divided differences of a step predicted from the polynomial of the
// step before, extrapolated to this step's nodes (none before the first
// adaptive step: a constant acceleration).
void PREDICTNODES(TEVERSTATE& S, const TVECT3& FUNB) {
  if (S.PREVSTEP == 0.0L) {
    for (int K = 2; K <= 8; ++K) S.EVERALFA[K] = TVECT3{};
  } else {
    for (int I = 2; I <= 8; ++I) {
      const long double TAU = S.PREVSTEP + S.DIFT[I];
      for (int J = 1; J <= 3; ++J) {
        long double F = S.PREVCOEF[8][J];
        for (int K = 7; K >= 1; --K) F = S.PREVCOEF[K][J] + TAU * F;
        long double A = (F - FUNB[J]) / S.DIFT[I];
        for (int IA = 3; IA <= I; ++IA) A = (A - S.EVERALFA[IA - 1][J]) * S.RECNODE[I][IA];
        S.EVERALFA[I][J] = A;
      }
    }
  }
  COEFROMALPHA(S, 8);
}

}  // namespace

const TEVERTABLES EVERTABLES = FORMTABLES();

long double EVERSTEPERROR(const TEVERSTATE& S, long double STEPFULL) {
  const long double LAST = MAXABS(S.COEFEVER[8]);
  const long double ACC = MAXABS(S.COEFEVER[1]);
  if (std::isnan(LAST) || std::isnan(ACC) || std::isnan(STEPFULL)) return std::numeric_limits<long double>::quiet_NaN();
  if (LAST == 0.0L) return 0.0L;
  const long double H = std::fabs(STEPFULL);
  const long double H2 = H * H, H3 = H2 * H;
  const long double SCALED = LAST * (H3 * H3 * H);
  if (ACC == 0.0L) return std::numeric_limits<long double>::infinity();
  return SCALED / ACC;
}

void POSVELEVERADAPTX(TEVERSTATE& S, const TRIGHTHAND& RHS, const TEVERADAPT& C, long double& STEP,
                      long double& TBEG, TVECT3& ZEROR, TVECT3& ZEROV, long double& TEND, TVECT3& VECTR,
                      TVECT3& VECTV, TEVERADAPTINFO& INFO) {
  FROMPREVIOUS(TBEG, ZEROR, ZEROV, TEND, VECTR, VECTV);
  INFO = TEVERADAPTINFO{};
  const long double SIGN = STEP < 0.0L ? -1.0L : 1.0L;
  long double H = STEP;
  if (std::fabs(H) < C.HMIN) H = SIGN * C.HMIN;
  if (std::fabs(H) > C.HMAX) H = SIGN * C.HMAX;

  TVECT3 FUNB;
  RHS.FUNC(RHS.CONTEXT, TBEG, ZEROR, ZEROV, FUNB);
  ++INFO.EVALS;
  const long double ACC = MAXABS(FUNB);
  long double WANTED = H;
  for (;;) {
    // The step as the clock holds it: its end rounded to the MJD, the step
    // the difference, so that the clock and the state do not drift apart.
    TEND = TBEG + H / SECDAY;
    H = (TEND - TBEG) * SECDAY;
    COEFROMRECUR(S, H);
    S.COEFEVER[1] = FUNB;
    PREDICTNODES(S, FUNB);
    // The passes: until the last term settles against the acceleration.
    long double CHANGE = std::numeric_limits<long double>::infinity();
    const long double PCTOL = C.PCTOL * C.TOL > 1.0E-18L ? C.PCTOL * C.TOL : 1.0E-18L;
    const long double H7 = [&] {
      const long double A = std::fabs(H), A3 = A * A * A;
      return A3 * A3 * A;
    }();
    for (int PASS = 1; PASS <= C.MAXPASS; ++PASS) {
      const TVECT3 LAST = S.COEFEVER[8];
      NODEPASS(S, RHS, TBEG, ZEROR, ZEROV, FUNB);
      INFO.EVALS += 7;
      TVECT3 D;
      for (int J = 1; J <= 3; ++J) D[J] = S.COEFEVER[8][J] - LAST[J];
      const long double NOW = ACC > 0.0L ? MAXABS(D) * H7 / ACC : MAXABS(D);
      if (!(NOW >= PCTOL) || (PASS >= 3 && NOW >= CHANGE)) break;
      CHANGE = NOW;
    }
    INFO.ERROR = EVERSTEPERROR(S, H);
    // The step wanted: h (TOL / e)^(1/7), at most h / SAFETY.
    const long double GROW = 1.0L / C.SAFETY;
    long double RATIO = GROW;
    if (std::isnan(INFO.ERROR)) {
      RATIO = C.SAFETY * C.SAFETY;
    } else if (INFO.ERROR > 0.0L) {
      RATIO = xm::exp(xm::ln(C.TOL / INFO.ERROR) / 7.0L);
      if (RATIO > GROW) RATIO = GROW;
    }
    WANTED = H * RATIO;
    if (RATIO < C.SAFETY && std::fabs(H) > C.HMIN) {
      ++INFO.REJECTED;
      H = std::fabs(WANTED) < C.HMIN ? SIGN * C.HMIN : WANTED;
      continue;
    }
    INFO.ATMIN = INFO.ERROR > C.TOL && !(std::fabs(H) > C.HMIN);
    break;
  }

  CLCVECTFROMPOLINOMX(S, H, ZEROR, ZEROV, VECTR, VECTV);
  S.PREVCOEF = S.COEFEVER;
  S.PREVSTEP = H;
  if (std::fabs(WANTED) < C.HMIN) WANTED = SIGN * C.HMIN;
  if (std::fabs(WANTED) > C.HMAX) WANTED = SIGN * C.HMAX;
  STEP = WANTED;
}

TRIGHTHAND FORCERIGHTHAND(TFORCECONTEXT& C) {
  return TRIGHTHAND{[](void* CONTEXT, long double T, const TVECT3& RC, const TVECT3& VC, TVECT3& FORCE) {
                      TFORCECONTEXT& X = *static_cast<TFORCECONTEXT*>(CONTEXT);
                      CLCRIGHTHANDCOORX(*X.MODEL, X.CACHE, *X.DRAG, T, RC, VC, FORCE);
                    },
                    &C};
}

void EVERINIT() {
  EVTABLES = FORMTABLES();
  CHARSELF = 'A';
}

void EVERCOEFNULLOX(TEVERSTATE& S) {
  for (int K = 1; K <= 8; ++K) {
    S.COEFEVER[K] = TVECT3{};
    S.EVERALFA[K] = TVECT3{};
  }
  S.ALPHAMOM[0] = TREALARRAY<4>{};
  S.ALPHAMOM[1] = TREALARRAY<4>{};
  S.MEMALPHA = 0;
  S.PREVCOEF = TEVERVECT8{};
  S.PREVSTEP = 0.0L;
}

void EVERCOEFNULLO() { EVERCOEFNULLOX(EV); }

void POSVELEVERGRATORX(TEVERSTATE& S, const TRIGHTHAND& RHS, long double STEPFULL, long double& TBEG,
                       TVECT3& ZEROR, TVECT3& ZEROV, long double& TEND, TVECT3& VECTR, TVECT3& VECTV) {
  FROMPREVIOUS(TBEG, ZEROR, ZEROV, TEND, VECTR, VECTV);
  if (std::fabs(STEPFULL) < 1.0E-12L) return;
  COEFROMRECUR(S, STEPFULL);

  TVECT3 FUNB;
  RHS.FUNC(RHS.CONTEXT, TBEG, ZEROR, ZEROV, FUNB);
  S.COEFEVER[1] = FUNB;
  TOCHANGEALPHA(S, TBEG);

  // Four passes over the nodes, no convergence test: each node is predicted
  // from the coefficients improved at the nodes before it.
  for (int IT = 1; IT <= 4; ++IT) NODEPASS(S, RHS, TBEG, ZEROR, ZEROV, FUNB);

  TEND = TBEG + STEPFULL / SECDAY;
  CLCVECTFROMPOLINOMX(S, STEPFULL, ZEROR, ZEROV, VECTR, VECTV);
  ALPHAVALUETOMEMORY(S, TBEG);
}

void POSVELEVERGRATOR(long double STEPFULL, long double& TBEG, TVECT3& ZEROR, TVECT3& ZEROV,
                      long double& TEND, TVECT3& VECTR, TVECT3& VECTV) {
  POSVELEVERGRATORX(EV, TRIGHTHAND{STORESRIGHTHAND, nullptr}, STEPFULL, TBEG, ZEROR, ZEROV, TEND, VECTR,
                    VECTV);
}

void CLCVECTFROMPOLINOMX(const TEVERSTATE& S, long double DSTEP, const TVECT3& ZEROR, const TVECT3& ZEROV,
                         TVECT3& VECTR, TVECT3& VECTV) {
  const TEVERTABLES& TB = *S.TABLES;
  for (int J = 1; J <= 3; ++J) {
    // Both start values are read before either output is written, so the
    // outputs may be the arrays of the start state.
    const long double R0 = ZEROR[J], V0 = ZEROV[J];
    long double CURV = TB.DIMCOEFV[8] * S.COEFEVER[8][J];
    long double CURR = TB.DIMCOEFR[8] * S.COEFEVER[8][J];
    for (int I = 7; I >= 1; --I) {
      CURV = TB.DIMCOEFV[I] * S.COEFEVER[I][J] + DSTEP * CURV;
      CURR = TB.DIMCOEFR[I] * S.COEFEVER[I][J] + DSTEP * CURR;
    }
    VECTV[J] = DSTEP * CURV + V0;
    VECTR[J] = (DSTEP * CURR + V0) * DSTEP + R0;
  }
}

void CLCVECTFROMPOLINOM(long double DSTEP, const TVECT3& ZEROR, const TVECT3& ZEROV, TVECT3& VECTR,
                        TVECT3& VECTV) {
  CLCVECTFROMPOLINOMX(EV, DSTEP, ZEROR, ZEROV, VECTR, VECTV);
}

}  // namespace satastro
