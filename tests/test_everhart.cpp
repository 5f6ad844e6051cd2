// Everhart's integrator on right-hand sides whose solution is known: a
// constant force, polynomials in time, and the zero step; the dense output;
// the memory that links the steps of one trajectory.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include <satastro/uncontyp.h>
#include <satastro/uneverim.h>
#include <satastro/unmathfn.h>

#include "test_bits.h"

using namespace satastro;

namespace {

// What the test force returns, and a record of its calls.
struct TESTFORCE {
  TVECT3 CONST;            // constant part, km/s^2
  TREALARRAY<8> POLY[3];   // component j: sum k=1..8 of POLY[j][k] s^(k-1), s in seconds from MJD 0
  int CALLS = 0;
  std::vector<long double> TIMES;
  std::vector<TVECT3> POSITIONS;
};
TESTFORCE FORCEDATA;

void TESTRIGHTHAND(long double UTC, TVECT3 RC, TVECT3, TVECT3& FORCE) {
  ++FORCEDATA.CALLS;
  FORCEDATA.TIMES.push_back(UTC);
  FORCEDATA.POSITIONS.push_back(RC);
  const long double S = UTC * 86400.0L;
  for (int J = 1; J <= 3; ++J) {
    long double P = 0.0L;
    for (int K = 8; K >= 1; --K) P = P * S + FORCEDATA.POLY[J - 1][K];
    FORCE[J] = FORCEDATA.CONST[J] + P;
  }
}

// The point-mass Earth, for orbits.
void CENTRALFORCE(long double, TVECT3 RC, TVECT3, TVECT3& FORCE) {
  ++FORCEDATA.CALLS;
  const long double R2 = RC[1] * RC[1] + RC[2] * RC[2] + RC[3] * RC[3];
  const long double Q = GEOFM / (xm::sqrt(R2) * R2);
  for (int J = 1; J <= 3; ++J) FORCE[J] = -Q * RC[J];
}

// A trajectory: the variables the caller keeps between steps.
struct TRAJ {
  long double TBEG = 0.0L, TEND = 0.0L;
  TVECT3 RBEG, VBEG, REND, VEND;
  void STEP(long double H) { POSVELEVERGRATOR(H, TBEG, RBEG, VBEG, TEND, REND, VEND); }
};

TRAJ START(long double T, TVECT3 R, TVECT3 V) {
  TRAJ X;
  X.TEND = T;
  X.REND = R;
  X.VEND = V;
  return X;
}

// The exact state at S seconds after MJD 0 under the test force, starting
// from (R0, V0) at MJD 0: r = r0 + v0 s + sum c_k s^(k+1)/(k(k+1)).
void EXACTPOLY(long double S, const TVECT3& R0, const TVECT3& V0, TVECT3& R, TVECT3& V) {
  for (int J = 1; J <= 3; ++J) {
    long double PR = 0.0L, PV = 0.0L;
    for (int K = 8; K >= 1; --K) {
      const long double C = FORCEDATA.POLY[J - 1][K] + (K == 1 ? FORCEDATA.CONST[J] : 0.0L);
      PV = PV * S + C / K;
      PR = PR * S + C / (K * (K + 1));
    }
    V[J] = V0[J] + PV * S;
    R[J] = R0[J] + V0[J] * S + PR * S * S;
  }
}

long double RELERR(const TVECT3& A, const TVECT3& B) {
  long double D = 0.0L, N = 0.0L;
  for (int J = 1; J <= 3; ++J) {
    D = std::fmax(D, std::fabs(A[J] - B[J]));
    N = std::fmax(N, std::fabs(B[J]));
  }
  return D / N;
}

class Everhart : public ::testing::Test {
 protected:
  void SetUp() override {
    SAVEDCHARSELF = CHARSELF;
    RESET();
  }
  // A new trajectory under the test force, with nothing recorded.
  static void RESET() {
    FORCEDATA = TESTFORCE{};
    EVERRIGHTHAND = TESTRIGHTHAND;
    EVERINIT();
    EVERCOEFNULLO();
  }
  void TearDown() override {
    EVERRIGHTHAND = SAVEDRIGHTHAND;
    CHARSELF = SAVEDCHARSELF;
  }
  char SAVEDCHARSELF = '\0';
  TRIGHTHANDFUNC SAVEDRIGHTHAND = EVERRIGHTHAND;

  const TVECT3 R0{{7000.0L, -1200.0L, 300.0L}};
  const TVECT3 V0{{0.5L, 7.2L, -1.1L}};
};

}  // namespace

TEST_F(Everhart, InitSelectsAllForcesAndOneStepCosts29Evaluations) {
  CHARSELF = 'P';
  EVERINIT();
  EXPECT_EQ(CHARSELF, 'A');
  TRAJ X = START(0.0L, R0, V0);
  for (int N = 1; N <= 3; ++N) {
    X.STEP(900.0L);
    EXPECT_EQ(FORCEDATA.CALLS, 29 * N);
  }
  // The first evaluation is at the start; then four passes over nodes 2..8.
  const long double SPACING[8] = {0.0L,
                                  0.056262560526922147L,
                                  0.180240691736892365L,
                                  0.352624717113169637L,
                                  0.547153626330555383L,
                                  0.734210177215410532L,
                                  0.885320946839095768L,
                                  0.977520613561287501L};
  ASSERT_EQ(FORCEDATA.TIMES.size(), 87u);
  EXPECT_EQ(FORCEDATA.TIMES[0], 0.0L);
  for (int IT = 0; IT < 4; ++IT)
    for (int I = 2; I <= 8; ++I)
      EXPECT_TRUE(SAMEBITS(FORCEDATA.TIMES[1 + 7 * IT + (I - 2)], 900.0L * SPACING[I - 1] / 86400.0L));
}

TEST_F(Everhart, ConstantForceIsExactFromTheFirstStep) {
  // Forwards and backwards; every step end, and the first prediction of the
  // first step (the motion under the start acceleration) too. Bound: a few
  // units of the last place (one unit is 1.08E-19 of the value).
  for (long double H : {900.0L, 300.0L, -600.0L}) {
    RESET();
    FORCEDATA.CONST = TVECT3{{-8.4E-3L, 2.5E-4L, 1.0E-5L}};
    TRAJ X = START(0.0L, R0, V0);
    for (int N = 1; N <= 6; ++N) {
      X.STEP(H);
      TVECT3 R, V;
      EXACTPOLY(N * H, R0, V0, R, V);
      EXPECT_LT(RELERR(X.REND, R), 4.0E-19L) << "step " << H << " #" << N;
      EXPECT_LT(RELERR(X.VEND, V), 4.0E-19L) << "step " << H << " #" << N;
    }
    TVECT3 R, V;
    EXACTPOLY(H * 0.056262560526922147L, R0, V0, R, V);
    EXPECT_LT(RELERR(FORCEDATA.POSITIONS[1], R), 4.0E-19L);
  }
}

TEST_F(Everhart, PolynomialInTimeOfDegree7IsExactFromTheFirstStep) {
  // F_j(s) = sum of c_k s^(k-1): the fitted polynomial of degree 7 through
  // the start and seven nodes is the force itself, whatever the state. Seen:
  // up to 4E-19 relative (four units of the last place); bound 2E-18.
  const long double C[3][8] = {
      {-8.0E-3L, 1.0E-6L, -2.0E-9L, 3.0E-12L, -1.0E-15L, 2.0E-18L, -1.0E-21L, 5.0E-25L},
      {1.0E-4L, -3.0E-7L, 5.0E-10L, 0.0L, 2.0E-16L, 0.0L, 3.0E-22L, -2.0E-25L},
      {0.0L, 0.0L, 1.0E-9L, -1.0E-12L, 0.0L, 0.0L, 0.0L, 0.0L}};
  for (long double H : {900.0L, 300.0L, -450.0L}) {
    RESET();
    for (int J = 0; J < 3; ++J)
      for (int K = 1; K <= 8; ++K) FORCEDATA.POLY[J][K] = C[J][K - 1];
    TRAJ X = START(0.0L, R0, V0);
    for (int N = 1; N <= 4; ++N) {
      X.STEP(H);
      TVECT3 R, V;
      EXACTPOLY(N * H, R0, V0, R, V);
      EXPECT_LT(RELERR(X.REND, R), 2.0E-18L) << "step " << H << " #" << N;
      EXPECT_LT(RELERR(X.VEND, V), 2.0E-18L) << "step " << H << " #" << N;
      if (H < 0) {
        EXPECT_LT(X.TEND, X.TBEG);
      }
      EXPECT_TRUE(SAMEBITS(X.TEND, X.TBEG + H / 86400.0L));
    }
    // Dense output anywhere inside the last step.
    for (long double F : {0.1L, 0.5L, 0.93L}) {
      TVECT3 RD, VD, R, V;
      CLCVECTFROMPOLINOM(F * H, X.RBEG, X.VBEG, RD, VD);
      EXACTPOLY(3 * H + F * H, R0, V0, R, V);
      EXPECT_LT(RELERR(RD, R), 2.0E-18L);
      EXPECT_LT(RELERR(VD, V), 2.0E-18L);
    }
  }
}

TEST_F(Everhart, DenseOutputAtTheEndsOfTheStep) {
  EVERRIGHTHAND = CENTRALFORCE;
  TRAJ X = START(51865.0L, TVECT3{{-43203.607L, 932.853L, 105.03L}},
                 TVECT3{{-0.108342L, -2.994434L, 0.062441L}});
  for (int N = 0; N < 5; ++N) X.STEP(900.0L);
  TVECT3 R, V;
  CLCVECTFROMPOLINOM(0.0L, X.RBEG, X.VBEG, R, V);
  EXPECT_TRUE(SAMEBITS(R, X.RBEG));
  EXPECT_TRUE(SAMEBITS(V, X.VBEG));
  CLCVECTFROMPOLINOM(900.0L, X.RBEG, X.VBEG, R, V);
  EXPECT_TRUE(SAMEBITS(R, X.REND));
  EXPECT_TRUE(SAMEBITS(V, X.VEND));
}

TEST_F(Everhart, ZeroStepOnlyCopiesTheEndIntoTheStart) {
  EVERRIGHTHAND = CENTRALFORCE;
  const TVECT3 RS{{4929.326L, -14681.359L, 28808.337L}}, VS{{2.58157L, -0.922383L, 1.161115L}};
  // Reference trajectory: four steps.
  TRAJ A = START(51865.0L, RS, VS);
  for (int N = 0; N < 4; ++N) A.STEP(300.0L);

  // The same with zero (and sub-1E-12 s) steps between the steps.
  EVERCOEFNULLO();
  TRAJ B = START(51865.0L, RS, VS);
  B.TBEG = -1.0L;
  B.RBEG = TVECT3{{1.0L, 2.0L, 3.0L}};
  B.STEP(0.0L);
  EXPECT_TRUE(SAMEBITS(B.TBEG, 51865.0L));
  EXPECT_TRUE(SAMEBITS(B.RBEG, RS));
  EXPECT_TRUE(SAMEBITS(B.VBEG, VS));
  EXPECT_TRUE(SAMEBITS(B.TEND, 51865.0L));
  EXPECT_TRUE(SAMEBITS(B.REND, RS));
  EXPECT_TRUE(SAMEBITS(B.VEND, VS));
  for (int N = 0; N < 4; ++N) {
    B.STEP(300.0L);
    const int CALLS = FORCEDATA.CALLS;
    const TVECT3 R = B.REND, V = B.VEND;
    B.STEP(N % 2 == 0 ? 0.0L : -5.0E-13L);
    EXPECT_EQ(FORCEDATA.CALLS, CALLS);
    EXPECT_TRUE(SAMEBITS(B.RBEG, R) && SAMEBITS(B.REND, R) && SAMEBITS(B.VEND, V));
  }
  // Nothing was remembered from the zero steps: the same bits as without them.
  EXPECT_TRUE(SAMEBITS(A.TEND, B.TEND));
  EXPECT_TRUE(SAMEBITS(A.REND, B.REND));
  EXPECT_TRUE(SAMEBITS(A.VEND, B.VEND));
}

TEST_F(Everhart, NaNStepIsTakenAndEndsTheCallersLoop) {
  // Only a step below 1E-12 s in magnitude is skipped; a NaN step is taken
  // and gives a NaN end, so the caller's "while TEND < limit" loop stops.
  EVERRIGHTHAND = CENTRALFORCE;
  TRAJ X = START(51865.0L, R0, V0);
  int STEPS = 0;
  while (X.TEND < 51866.0L && STEPS < 10) {
    X.STEP(std::nanl(""));
    ++STEPS;
  }
  EXPECT_EQ(STEPS, 1);
  EXPECT_EQ(FORCEDATA.CALLS, 29);
  EXPECT_TRUE(SAMEBITS(X.TBEG, 51865.0L));
  EXPECT_TRUE(std::isnan(X.TEND));
  for (int J = 1; J <= 3; ++J) EXPECT_TRUE(std::isnan(X.REND[J]) && std::isnan(X.VEND[J]));
}

TEST_F(Everhart, TrajectoriesAreIndependentOnlyAfterCoefNullo) {
  // A low orbit at a long step, so that four passes do not wipe out where
  // the iteration started.
  EVERRIGHTHAND = CENTRALFORCE;
  const TVECT3 R1{{-43203.607L, 932.853L, 105.03L}}, V1{{-0.108342L, -2.994434L, 0.062441L}};
  auto RUN = [](TVECT3 R, TVECT3 V) {
    TRAJ X = START(51865.0L, R, V);
    for (int N = 0; N < 6; ++N) X.STEP(600.0L);
    return X;
  };
  const TRAJ ALONE = RUN(R0, V0);
  EVERCOEFNULLO();
  RUN(R1, V1);
  EVERCOEFNULLO();
  const TRAJ AFTER = RUN(R0, V0);
  EXPECT_TRUE(SAMEBITS(ALONE.REND, AFTER.REND) && SAMEBITS(ALONE.VEND, AFTER.VEND));
  // Without it the memory of the other orbit starts the next one: the
  // result moves (far below the accuracy, but it moves).
  EVERCOEFNULLO();
  RUN(R1, V1);
  const TRAJ CARRIED = RUN(R0, V0);
  EXPECT_FALSE(SAMEBITS(ALONE.REND, CARRIED.REND) && SAMEBITS(ALONE.VEND, CARRIED.VEND));
  EXPECT_LT(RELERR(CARRIED.REND, ALONE.REND), 1.0E-9L);
}

TEST_F(Everhart, ForwardThenBackwardReturnsToTheStart) {
  EVERRIGHTHAND = CENTRALFORCE;
  const TVECT3 RS{{4929.326L, -14681.359L, 28808.337L}}, VS{{2.58157L, -0.922383L, 1.161115L}};
  TRAJ X = START(51865.0L, RS, VS);
  for (int N = 0; N < 288; ++N) X.STEP(300.0L);
  EVERCOEFNULLO();
  for (int N = 0; N < 288; ++N) {
    X.STEP(-300.0L);
    ASSERT_LT(X.TEND, X.TBEG);
  }
  EXPECT_NEAR(static_cast<double>(X.TEND), 51865.0, 1.0E-9);
  EXPECT_LT(RELERR(X.REND, RS), 1.0E-13L);
  EXPECT_LT(RELERR(X.VEND, VS), 1.0E-13L);
}
