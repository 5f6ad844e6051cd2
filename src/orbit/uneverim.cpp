#include <satastro/uneverim.h>

#include <cmath>
#include <cstddef>

#include <satastro/unforces.h>

namespace satastro {

TRIGHTHANDFUNC EVERRIGHTHAND = CLCRIGHTHANDCOOR;

namespace {

// A fixed-size array of T, elements 1 to N, zero-initialised.
template <int N, class T>
struct TONEBASED {
  T E[static_cast<std::size_t>(N)]{};
  T& operator[](int i) { return E[i - 1]; }
  const T& operator[](int i) const { return E[i - 1]; }
};

using TREAL8 = TREALARRAY<8>;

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

// The integrator's state: the module has one, which all its routines share
// (in the manner of REBOUND's IAS15, which keeps the arrays of its
// predictor-corrector in one struct). Index k = 1..8 runs over the start of
// the step (k = 1) and its seven nodes; tau is the time since the start of
// the step in seconds. Before EVERINIT everything is zero.
struct TEVERSTATE {
  // Constants, filled by EVERINIT.
  TREAL8 STEPRADA;  // node spacings, fractions of the step (GAUSSRADAU)
  TREAL8 DIMCOEFR;  // 1/(k(k+1)): factors of the position terms of the integrated polynomial
  TREAL8 DIMCOEFV;  // 1/k: factors of the velocity terms

  // Node tables of the step size of the current step, filled by COEFROMRECUR
  // at the start of each step that is taken (not for a zero step).
  TREAL8 DIFT;                  // node offsets, s (DIFT[1] = 0)
  TREAL8 DIFD;                  // node offsets, days (2..8)
  TONEBASED<8, TREAL8> COEF;    // COEF[I][J]: coefficient of tau^(J-1) in (tau - t2)...(tau - tI), s^(I-J)
  TONEBASED<8, TREAL8> RECNODE; // RECNODE[I][IA] = 1/(DIFT[I] - DIFT[IA-1]), IA = 3..I, 1/s

  // The acceleration of the current step, zeroed by EVERCOEFNULLO, improved
  // at every node of every pass, and kept after the step for the dense
  // output: F(tau) = sum k=1..8 of COEFEVER[k] tau^(k-1) (COEFEVER[k] in
  // km/s^(k+1); COEFEVER[1] the acceleration at the start), and the same
  // polynomial as Newton divided differences over the nodes, EVERALFA[k] in
  // km/s^(k+1) (EVERALFA[1] is not used).
  TONEBASED<8, TVECT3> COEFEVER;
  TONEBASED<8, TVECT3> EVERALFA;

  // Memory of earlier steps of the trajectory, emptied by EVERCOEFNULLO and
  // filled at the end of each step: MEMALPHA of them (0 to 2), row r of
  // ALPHAMOM = (EVERALFA[2] of the step, km/s^3; its start, MJD), row 2 the
  // latest.
  unsigned char MEMALPHA = 0;
  TONEBASED<2, TREALARRAY<4>> ALPHAMOM;
};
TEVERSTATE EV;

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
void COEFROMRECUR(long double STEPFULL) {
  EV.DIFT[1] = 0.0L;
  for (int I = 2; I <= 8; ++I) {
    EV.DIFT[I] = STEPFULL * EV.STEPRADA[I];
    EV.DIFD[I] = EV.DIFT[I] / SECDAY;
  }
  for (int I = 3; I <= 8; ++I)
    for (int IA = 3; IA <= I; ++IA) EV.RECNODE[I][IA] = 1.0L / (EV.DIFT[I] - EV.DIFT[IA - 1]);
  for (int I = 1; I <= 8; ++I)
    for (int J = 1; J <= 8; ++J) EV.COEF[I][J] = 0.0L;
  for (int I = 1; I <= 8; ++I) EV.COEF[I][I] = 1.0L;
  for (int I = 2; I <= 8; ++I) EV.COEF[I][1] = -EV.DIFT[I] * EV.COEF[I - 1][1];
  for (int I = 3; I <= 8; ++I)
    for (int J = 2; J <= I - 1; ++J)
      EV.COEF[I][J] = EV.COEF[I - 1][J - 1] - EV.DIFT[I] * EV.COEF[I - 1][J];
}

// COEFEVER[2..ICUR] from the divided differences: COEFEVER[IA] is the sum
// over K >= IA of EVERALFA[K] times the coefficient of tau^(IA-2) in
// (tau - t2)...(tau - t(K-1)). COEFEVER[1] is the start acceleration and is
// never touched here.
void COEFROMALPHA(int ICUR) {
  for (int J = 1; J <= 3; ++J) {
    for (int IA = 2; IA <= ICUR; ++IA) {
      long double SUM = EV.EVERALFA[IA][J];
      for (int K = IA + 1; K <= 8; ++K) SUM = EV.EVERALFA[K][J] * EV.COEF[K - 1][IA - 1] + SUM;
      EV.COEFEVER[IA][J] = SUM;
    }
  }
}

// With two earlier steps remembered, starts EVERALFA[2] of the step that
// begins at TBEG from the straight line through their values.
void TOCHANGEALPHA(long double TBEG) {
  if (EV.MEMALPHA < 2) return;
  const long double D = (TBEG - EV.ALPHAMOM[2][4]) / (EV.ALPHAMOM[2][4] - EV.ALPHAMOM[1][4]);
  for (int J = 1; J <= 3; ++J)
    EV.EVERALFA[2][J] = (EV.ALPHAMOM[2][J] - EV.ALPHAMOM[1][J]) * D + EV.ALPHAMOM[2][J];
  COEFROMALPHA(2);
}

// Remembers EVERALFA[2] and the start TBEG of the step just finished,
// keeping the two latest steps.
void ALPHAVALUETOMEMORY(long double TBEG) {
  EV.MEMALPHA = static_cast<unsigned char>(EV.MEMALPHA + 1);
  if (EV.MEMALPHA == 3) {
    EV.MEMALPHA = 2;
    EV.ALPHAMOM[1] = EV.ALPHAMOM[2];
  }
  EV.ALPHAMOM[EV.MEMALPHA][1] = EV.EVERALFA[2][1];
  EV.ALPHAMOM[EV.MEMALPHA][2] = EV.EVERALFA[2][2];
  EV.ALPHAMOM[EV.MEMALPHA][3] = EV.EVERALFA[2][3];
  EV.ALPHAMOM[EV.MEMALPHA][4] = TBEG;
}

}  // namespace

void EVERINIT() {
  for (int K = 1; K <= 8; ++K) EV.STEPRADA[K] = GAUSSRADAU[K - 1];
  for (int K = 1; K <= 8; ++K) EV.DIMCOEFR[K] = 1.0L / static_cast<long double>(K * (K + 1));
  for (int K = 1; K <= 8; ++K) EV.DIMCOEFV[K] = 1.0L / static_cast<long double>(K);
  CHARSELF = 'A';
}

void EVERCOEFNULLO() {
  for (int K = 1; K <= 8; ++K) {
    EV.COEFEVER[K] = TVECT3{};
    EV.EVERALFA[K] = TVECT3{};
  }
  EV.ALPHAMOM[1] = TREALARRAY<4>{};
  EV.ALPHAMOM[2] = TREALARRAY<4>{};
  EV.MEMALPHA = 0;
}

void POSVELEVERGRATOR(long double STEPFULL, long double& TBEG, TVECT3& ZEROR, TVECT3& ZEROV,
                      long double& TEND, TVECT3& VECTR, TVECT3& VECTV) {
  FROMPREVIOUS(TBEG, ZEROR, ZEROV, TEND, VECTR, VECTV);
  if (std::fabs(STEPFULL) < 1.0E-12L) return;
  COEFROMRECUR(STEPFULL);

  TVECT3 FUNB;
  EVERRIGHTHAND(TBEG, ZEROR, ZEROV, FUNB);
  EV.COEFEVER[1] = FUNB;
  TOCHANGEALPHA(TBEG);

  // Four passes over the nodes, no convergence test: each node is predicted
  // from the coefficients improved at the nodes before it.
  TVECT3 RCUR, VCUR, FUNC;
  for (int IT = 1; IT <= 4; ++IT) {
    for (int I = 2; I <= 8; ++I) {
      CLCVECTFROMPOLINOM(EV.DIFT[I], ZEROR, ZEROV, RCUR, VCUR);
      EVERRIGHTHAND(TBEG + EV.DIFD[I], RCUR, VCUR, FUNC);
      for (int J = 1; J <= 3; ++J) {
        // The first difference by a division, the higher ones by multiplying
        // with the reciprocal of the node spacing.
        long double A = (FUNC[J] - FUNB[J]) / EV.DIFT[I];
        for (int IA = 3; IA <= I; ++IA) A = (A - EV.EVERALFA[IA - 1][J]) * EV.RECNODE[I][IA];
        EV.EVERALFA[I][J] = A;
      }
      COEFROMALPHA(I);
    }
  }

  TEND = TBEG + STEPFULL / SECDAY;
  CLCVECTFROMPOLINOM(STEPFULL, ZEROR, ZEROV, VECTR, VECTV);
  ALPHAVALUETOMEMORY(TBEG);
}

void CLCVECTFROMPOLINOM(long double DSTEP, const TVECT3& ZEROR, const TVECT3& ZEROV, TVECT3& VECTR,
                        TVECT3& VECTV) {
  for (int J = 1; J <= 3; ++J) {
    // Both start values are read before either output is written, so the
    // outputs may be the arrays of the start state.
    const long double R0 = ZEROR[J], V0 = ZEROV[J];
    long double CURV = EV.DIMCOEFV[8] * EV.COEFEVER[8][J];
    long double CURR = EV.DIMCOEFR[8] * EV.COEFEVER[8][J];
    for (int I = 7; I >= 1; --I) {
      CURV = EV.DIMCOEFV[I] * EV.COEFEVER[I][J] + DSTEP * CURV;
      CURR = EV.DIMCOEFR[I] * EV.COEFEVER[I][J] + DSTEP * CURR;
    }
    VECTV[J] = DSTEP * CURV + V0;
    VECTR[J] = (DSTEP * CURR + V0) * DSTEP + R0;
  }
}

}  // namespace satastro
