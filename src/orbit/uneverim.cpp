#include <satastro/uneverim.h>

#include <cmath>

#include <satastro/unforces.h>

namespace satastro {

TRIGHTHANDFUNC EVERRIGHTHAND = CLCRIGHTHANDCOOR;

namespace {

// A fixed-size array of T, elements 1 to N, zero-initialised.
template <int N, class T>
struct TONEBASED {
  T E[N]{};
  T& operator[](int i) { return E[i - 1]; }
  const T& operator[](int i) const { return E[i - 1]; }
};

using TREAL8 = TREALARRAY<8>;

// Node spacings as fractions of the step, and the factors of the terms of
// the integrated polynomial: 1/(k(k+1)) for the position, 1/k for the velocity.
TREAL8 STEPRADA;
TREAL8 DIMCOEFR;
TREAL8 DIMCOEFV;

// The acceleration of the current step as a power series,
// F(tau) = sum k=1..8 of COEFEVER[k] tau^(k-1), tau in seconds, and as Newton
// divided differences over the nodes (EVERALFA[1] is not used).
TONEBASED<8, TVECT3> COEFEVER;
TONEBASED<8, TVECT3> EVERALFA;

// Memory of earlier steps of the trajectory: MEMALPHA of them (0 to 2); row
// of ALPHAMOM = (EVERALFA[2] of the step, its start MJD), row 2 the latest.
unsigned char MEMALPHA = 0;
TONEBASED<2, TREALARRAY<4>> ALPHAMOM;

// Node offsets of the current step in seconds (DIFT) and days (DIFD, 2..8),
// and COEF[I][J], the coefficient of tau^(J-1) in (tau - t2)...(tau - tI).
TREAL8 DIFT;
TREAL8 DIFD;
TONEBASED<8, TREAL8> COEF;

// The end of the previous step becomes the start of this one.
void FROMPREVIOUS(long double& TBEG, TVECT3& ZEROR, TVECT3& ZEROV, long double& TEND,
                  TVECT3& VECTR, TVECT3& VECTV) {
  TBEG = TEND;
  ZEROR = VECTR;
  ZEROV = VECTV;
}

// Node offsets and the matrix that turns divided differences into power
// coefficients, for a step of STEPFULL seconds.
void COEFROMRECUR(long double STEPFULL) {
  DIFT[1] = 0.0L;
  for (int I = 2; I <= 8; ++I) {
    DIFT[I] = STEPFULL * STEPRADA[I];
    DIFD[I] = DIFT[I] / SECDAY;
  }
  for (int I = 1; I <= 8; ++I)
    for (int J = 1; J <= 8; ++J) COEF[I][J] = 0.0L;
  for (int I = 1; I <= 8; ++I) COEF[I][I] = 1.0L;
  for (int I = 2; I <= 8; ++I) COEF[I][1] = -DIFT[I] * COEF[I - 1][1];
  for (int I = 3; I <= 8; ++I)
    for (int J = 2; J <= I - 1; ++J) COEF[I][J] = COEF[I - 1][J - 1] - DIFT[I] * COEF[I - 1][J];
}

// COEFEVER[2..ICUR] from the divided differences: COEFEVER[IA] is the sum
// over K >= IA of EVERALFA[K] times the coefficient of tau^(IA-2) in
// (tau - t2)...(tau - t(K-1)). COEFEVER[1] is the start acceleration and is
// never touched here.
void COEFROMALPHA(int ICUR) {
  for (int J = 1; J <= 3; ++J) {
    for (int IA = 2; IA <= ICUR; ++IA) {
      COEFEVER[IA][J] = EVERALFA[IA][J];
      for (int K = IA + 1; K <= 8; ++K)
        COEFEVER[IA][J] = EVERALFA[K][J] * COEF[K - 1][IA - 1] + COEFEVER[IA][J];
    }
  }
}

// With two earlier steps remembered, starts EVERALFA[2] of the step that
// begins at TBEG from the straight line through their values.
void TOCHANGEALPHA(long double TBEG) {
  if (MEMALPHA < 2) return;
  const long double D = (TBEG - ALPHAMOM[2][4]) / (ALPHAMOM[2][4] - ALPHAMOM[1][4]);
  for (int J = 1; J <= 3; ++J)
    EVERALFA[2][J] = (ALPHAMOM[2][J] - ALPHAMOM[1][J]) * D + ALPHAMOM[2][J];
  COEFROMALPHA(2);
}

// Remembers EVERALFA[2] and the start TBEG of the step just finished,
// keeping the two latest steps.
void ALPHAVALUETOMEMORY(long double TBEG) {
  MEMALPHA = static_cast<unsigned char>(MEMALPHA + 1);
  if (MEMALPHA == 3) {
    MEMALPHA = 2;
    ALPHAMOM[1] = ALPHAMOM[2];
  }
  ALPHAMOM[MEMALPHA][1] = EVERALFA[2][1];
  ALPHAMOM[MEMALPHA][2] = EVERALFA[2][2];
  ALPHAMOM[MEMALPHA][3] = EVERALFA[2][3];
  ALPHAMOM[MEMALPHA][4] = TBEG;
}

}  // namespace

void EVERINIT() {
  STEPRADA[1] = 0.0L;
  STEPRADA[2] = 0.056262560526922147L;
  STEPRADA[3] = 0.180240691736892365L;
  STEPRADA[4] = 0.352624717113169637L;
  STEPRADA[5] = 0.547153626330555383L;
  STEPRADA[6] = 0.734210177215410532L;
  STEPRADA[7] = 0.885320946839095768L;
  STEPRADA[8] = 0.977520613561287501L;
  for (int K = 1; K <= 8; ++K) DIMCOEFR[K] = 1.0L / static_cast<long double>(K * (K + 1));
  for (int K = 1; K <= 8; ++K) DIMCOEFV[K] = 1.0L / static_cast<long double>(K);
  CHARSELF = 'A';
}

void EVERCOEFNULLO() {
  for (int K = 1; K <= 8; ++K) {
    COEFEVER[K] = TVECT3{};
    EVERALFA[K] = TVECT3{};
  }
  ALPHAMOM[1] = TREALARRAY<4>{};
  ALPHAMOM[2] = TREALARRAY<4>{};
  MEMALPHA = 0;
}

void POSVELEVERGRATOR(long double STEPFULL, long double& TBEG, TVECT3& ZEROR, TVECT3& ZEROV,
                      long double& TEND, TVECT3& VECTR, TVECT3& VECTV) {
  FROMPREVIOUS(TBEG, ZEROR, ZEROV, TEND, VECTR, VECTV);
  if (std::fabs(STEPFULL) < 1.0E-12L) return;
  COEFROMRECUR(STEPFULL);

  TVECT3 FUNB;
  EVERRIGHTHAND(TBEG, ZEROR, ZEROV, FUNB);
  COEFEVER[1] = FUNB;
  TOCHANGEALPHA(TBEG);

  // Four passes over the nodes, no convergence test: each node is predicted
  // from the coefficients improved at the nodes before it.
  TVECT3 RCUR, VCUR, FUNC;
  for (int IT = 1; IT <= 4; ++IT) {
    for (int I = 2; I <= 8; ++I) {
      CLCVECTFROMPOLINOM(DIFT[I], ZEROR, ZEROV, RCUR, VCUR);
      EVERRIGHTHAND(TBEG + DIFD[I], RCUR, VCUR, FUNC);
      for (int J = 1; J <= 3; ++J) {
        // The first difference by a division, the higher ones by multiplying
        // with the reciprocal of the node spacing.
        EVERALFA[I][J] = (FUNC[J] - FUNB[J]) / DIFT[I];
        for (int IA = 3; IA <= I; ++IA)
          EVERALFA[I][J] = (EVERALFA[I][J] - EVERALFA[IA - 1][J]) * (1.0L / (DIFT[I] - DIFT[IA - 1]));
      }
      COEFROMALPHA(I);
    }
  }

  TEND = TBEG + STEPFULL / SECDAY;
  CLCVECTFROMPOLINOM(STEPFULL, ZEROR, ZEROV, VECTR, VECTV);
  ALPHAVALUETOMEMORY(TBEG);
}

void CLCVECTFROMPOLINOM(long double DSTEP, TVECT3 ZEROR, TVECT3 ZEROV, TVECT3& VECTR,
                        TVECT3& VECTV) {
  for (int J = 1; J <= 3; ++J) {
    long double CURV = DIMCOEFV[8] * COEFEVER[8][J];
    long double CURR = DIMCOEFR[8] * COEFEVER[8][J];
    for (int I = 7; I >= 1; --I) {
      CURV = DIMCOEFV[I] * COEFEVER[I][J] + DSTEP * CURV;
      CURR = DIMCOEFR[I] * COEFEVER[I][J] + DSTEP * CURR;
    }
    VECTV[J] = DSTEP * CURV + ZEROV[J];
    VECTR[J] = (DSTEP * CURR + ZEROV[J]) * DSTEP + ZEROR[J];
  }
}

}  // namespace satastro
