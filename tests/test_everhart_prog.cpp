// Stepping a trajectory through EVERPROGNOS: the steps and table lines it
// makes, the state it hands to the callback (that of stepping by hand), the
// finish state from the step that contains the finish, and what it does
// with degenerate steps and moments.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include <satastro/uncontyp.h>
#include <satastro/unevprog.h>
#include <satastro/uneverim.h>
#include <satastro/unforkep.h>
#include <satastro/unharmcs.h>
#include <satastro/unmathfn.h>

using namespace satastro;

namespace {

// The near-circular orbit of section 10.1.
const TVECT3 R0{{-43203.607L, 932.853L, 105.03L}};
const TVECT3 V0{{-0.108342L, -2.994434L, 0.062441L}};
const long double T0 = 51865.0L;

struct TLINE {
  long NSTEP;
  long double T;
  TVECT3 R, V;
};

class EverProg : public ::testing::Test {
 protected:
  void SetUp() override {
    SAVEDCHARSELF = CHARSELF;
    HARMCSVALUE();
    EVERINIT();
    CHARSELF = 'P';  // the central force alone
  }
  void TearDown() override { CHARSELF = SAVEDCHARSELF; }
  char SAVEDCHARSELF = '\0';

  // Runs EVERPROGNOS and keeps the lines it reports.
  TEVERPROGRESULT RUN(long double TF, long double STEP, long N, std::vector<TLINE>& LINES) {
    TEVERPROGRESULT RES;
    EVERPROGNOS(T0, R0, V0, TF, STEP, N,
                [&LINES](long K, long double T, const TVECT3& R, const TVECT3& V) {
                  LINES.push_back({K, T, R, V});
                },
                RES);
    return RES;
  }
};

}  // namespace

TEST_F(EverProg, StepsAndLinesOfARun) {
  // Finish moment (days after the start), step (s), steps per line; the
  // steps are those up to the first end at or after the finish.
  struct {
    long double DAYS, STEP;
    long N;
    long NSTEPS, NLINES;
  } const CASES[] = {
      {1.0L, 900.0L, 4, 96, 25},                 // 10.1: a line every hour
      {0.25L + 100.0L / 86400.0L, 900.0L, 8, 25, 4},  // finish inside step 25
      {0.5L, 3600.0L, 0, 12, 1},                 // no line after the start
      {0.5L, 3600.0L, 100, 12, 1},               // fewer steps than a line
  };
  for (const auto& C : CASES) {
    SCOPED_TRACE(static_cast<double>(C.DAYS));
    std::vector<TLINE> LINES;
    const TEVERPROGRESULT RES = RUN(T0 + C.DAYS, C.STEP, C.N, LINES);
    EXPECT_EQ(RES.NSTEPS, C.NSTEPS);
    EXPECT_EQ(RES.NLINES, C.NLINES);
    ASSERT_EQ(LINES.size(), static_cast<std::size_t>(C.NLINES));
    for (std::size_t I = 0; I < LINES.size(); ++I) EXPECT_EQ(LINES[I].NSTEP, static_cast<long>(I) * C.N);
    EXPECT_EQ(LINES[0].T, T0);
    EXPECT_EQ(LINES[0].R[1], R0[1]);
    EXPECT_TRUE(RES.FOUND);
    EXPECT_GT(RES.STER, 0.0L);
    EXPECT_LE(RES.STER, C.STEP);
    EXPECT_GE(RES.TEND, T0 + C.DAYS);
  }
}

TEST_F(EverProg, CallbackSeesTheStatesOfSteppingByHand) {
  std::vector<TLINE> LINES;
  const TEVERPROGRESULT RES = RUN(T0 + 0.5L, 300.0L, 12, LINES);
  ASSERT_EQ(LINES.size(), 13u);
  EVERCOEFNULLO();
  long double TBEG = 0.0L, TEND = T0;
  TVECT3 RBEG, VBEG, REND = R0, VEND = V0;
  for (long K = 1; K <= RES.NSTEPS; ++K) {
    POSVELEVERGRATOR(300.0L, TBEG, RBEG, VBEG, TEND, REND, VEND);
    if (K % 12 != 0) continue;
    const TLINE& L = LINES[static_cast<std::size_t>(K / 12)];
    EXPECT_EQ(L.T, TEND) << K;
    for (int J = 1; J <= 3; ++J) {
      EXPECT_EQ(L.R[J], REND[J]) << K;
      EXPECT_EQ(L.V[J], VEND[J]) << K;
    }
  }
  EXPECT_EQ(RES.TEND, TEND);
}

TEST_F(EverProg, FinishStateFromTheStepThatContainsIt) {
  // Against the two-body motion at the finish, which lies 413 s into step
  // 39 of 900 s. The dynamics advance 900 s a step; the MJD of the step ends
  // carries the rounding of 39 additions (some 1E-8 s), so the motion is
  // taken at 38 steps plus STER. Seen on x86-64: 3.6E-14 km, 4.2E-18 km/s;
  // bounds some 25 times those. The wrong step, or the offset in days
  // instead of seconds, would be off by thousands of km.
  TVECT3 POS0, ANG0;
  FROMCARTTOKEPLER(R0, V0, POS0, ANG0);
  const long double N = xm::sqrt(GEOFM / (POS0[1] * POS0[1] * POS0[1]));  // rad/s
  std::vector<TLINE> LINES;
  const TEVERPROGRESULT RES = RUN(T0 + (38.0L * 900.0L + 413.0L) / 86400.0L, 900.0L, 4, LINES);
  EXPECT_EQ(RES.NSTEPS, 39);
  ASSERT_TRUE(RES.FOUND);
  EXPECT_NEAR(static_cast<double>(RES.STER), 413.0, 1.0E-6);
  TVECT3 ANG = ANG0, RK, VK;
  ANG[3] = ANG0[3] + N * (38.0L * 900.0L + RES.STER) * RADGRA;
  FROMKEPLERTOCART(POS0, ANG, RK, VK);
  for (int J = 1; J <= 3; ++J) {
    EXPECT_LT(std::fabs(RES.RFIN[J] - RK[J]), 1.0E-12L) << J;
    EXPECT_LT(std::fabs(RES.VFIN[J] - VK[J]), 1.0E-16L) << J;
  }
}

TEST_F(EverProg, DegenerateStepsAndMoments) {
  const long double NAN_ = std::numeric_limits<long double>::quiet_NaN();
  // No step for a step that is not positive, for a finish before the start
  // or NaN; the start line is still reported. A step below the integrator's
  // 1E-12 s does not advance: one step, and the loop stops.
  struct {
    long double TF, STEP;
    long NSTEPS;
  } const CASES[] = {
      {T0 + 1.0L, 0.0L, 0},   {T0 + 1.0L, -900.0L, 0}, {T0 + 1.0L, NAN_, 0},
      {T0 - 1.0L, 900.0L, 0}, {NAN_, 900.0L, 0},       {T0 + 1.0L, 1.0E-13L, 1},
  };
  for (const auto& C : CASES) {
    SCOPED_TRACE(static_cast<double>(C.STEP));
    std::vector<TLINE> LINES;
    const TEVERPROGRESULT RES = RUN(C.TF, C.STEP, 4, LINES);
    EXPECT_EQ(RES.NSTEPS, C.NSTEPS);
    EXPECT_EQ(RES.NLINES, 1);
    EXPECT_FALSE(RES.FOUND);
    EXPECT_TRUE(std::isnan(RES.STER));
    EXPECT_TRUE(std::isnan(RES.RFIN[1]) && std::isnan(RES.VFIN[3]));
    EXPECT_EQ(RES.TEND, T0);
    EXPECT_EQ(RES.REND[2], R0[2]);
  }
  // The finish at the start: no step, the start state.
  std::vector<TLINE> LINES;
  const TEVERPROGRESULT RES = RUN(T0, 900.0L, 4, LINES);
  EXPECT_EQ(RES.NSTEPS, 0);
  EXPECT_TRUE(RES.FOUND);
  EXPECT_EQ(RES.STER, 0.0L);
  EXPECT_EQ(RES.RFIN[1], R0[1]);
  EXPECT_EQ(RES.VFIN[3], V0[3]);
  // No callback: nothing reported, the run the same.
  TEVERPROGRESULT BARE;
  EVERPROGNOS(T0, R0, V0, T0 + 0.25L, 900.0L, 4, nullptr, nullptr, BARE);
  EXPECT_EQ(BARE.NLINES, 0);
  EXPECT_EQ(BARE.NSTEPS, 24);
  EXPECT_TRUE(BARE.FOUND);
}

TEST_F(EverProg, ContinuesATrajectoryFromItsOwnResult) {
  // A second run started from the end of the first, once with the result
  // as both the start and the output, once into a separate result: the
  // start state must be read before the result is reset.
  TEVERPROGRESULT FIRST;
  EVERPROGNOS(T0, R0, V0, T0 + 0.25L, 900.0L, 0, nullptr, nullptr, FIRST);
  ASSERT_EQ(FIRST.NSTEPS, 24);
  TEVERPROGRESULT APART;
  EVERPROGNOS(FIRST.TEND, FIRST.REND, FIRST.VEND, FIRST.TEND + 0.25L, 900.0L, 0, nullptr, nullptr, APART);
  TEVERPROGRESULT INPLACE = FIRST;
  EVERPROGNOS(INPLACE.TEND, INPLACE.REND, INPLACE.VEND, INPLACE.TEND + 0.25L, 900.0L, 0, nullptr,
              nullptr, INPLACE);
  EXPECT_EQ(INPLACE.NSTEPS, APART.NSTEPS);
  for (int I = 1; I <= 3; ++I) {
    EXPECT_EQ(INPLACE.REND[I], APART.REND[I]) << I;
    EXPECT_EQ(INPLACE.VEND[I], APART.VEND[I]) << I;
    EXPECT_EQ(INPLACE.RFIN[I], APART.RFIN[I]) << I;
  }
}
