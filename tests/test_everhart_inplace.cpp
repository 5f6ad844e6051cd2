// The integrator's outputs may be the arrays of its inputs: a state advanced
// in place, and the dense output written over the start state, give the same
// bits as with separate arrays.
#include <gtest/gtest.h>


#include <satastro/uncontyp.h>
#include <satastro/uneverim.h>
#include <satastro/unmathfn.h>

#include "test_bits.h"

namespace satastro {
namespace {

// The point-mass Earth.
void CENTRAL(long double, TVECT3 RC, TVECT3, TVECT3& FORCE) {
  const long double R2 = RC[1] * RC[1] + RC[2] * RC[2] + RC[3] * RC[3];
  const long double Q = GEOFM / (xm::sqrt(R2) * R2);
  for (int J = 1; J <= 3; ++J) FORCE[J] = -Q * RC[J];
}

class EverhartInPlace : public ::testing::Test {
 protected:
  void SetUp() override {
    SAVEDCHARSELF = CHARSELF;
    SAVEDRIGHTHAND = EVERRIGHTHAND;
    EVERRIGHTHAND = CENTRAL;
    EVERINIT();
  }
  void TearDown() override {
    EVERRIGHTHAND = SAVEDRIGHTHAND;
    CHARSELF = SAVEDCHARSELF;
  }
  char SAVEDCHARSELF = '\0';
  TRIGHTHANDFUNC SAVEDRIGHTHAND = nullptr;

  const long double T0 = 51865.0L;
  const TVECT3 R0{{-43203.607L, 932.853L, 105.03L}};
  const TVECT3 V0{{-0.108342L, -2.994434L, 0.062441L}};
};

// Four steps with the start and end state in separate arrays and, from the
// same start, with one array for both; then the dense output inside the last
// step into separate arrays and over the start state itself.
TEST_F(EverhartInPlace, SameBitsAsWithSeparateArrays) {
  const long double STEP = 900.0L, INSIDE = 311.25L;

  EVERCOEFNULLO();
  long double TBEG = 0.0L, TEND = T0;
  TVECT3 RBEG, VBEG, REND = R0, VEND = V0;
  for (int N = 0; N < 4; ++N) POSVELEVERGRATOR(STEP, TBEG, RBEG, VBEG, TEND, REND, VEND);
  TVECT3 RMID, VMID;
  CLCVECTFROMPOLINOM(INSIDE, RBEG, VBEG, RMID, VMID);

  EVERCOEFNULLO();
  long double T1 = T0, T2 = T0;
  TVECT3 R = R0, V = V0;
  for (int N = 0; N < 4; ++N) POSVELEVERGRATOR(STEP, T1, R, V, T2, R, V);
  EXPECT_TRUE(SAMEBITS(R, REND));
  EXPECT_TRUE(SAMEBITS(V, VEND));

  // The polynomial is that of the last step; its start state is RBEG, VBEG.
  TVECT3 RS = RBEG, VS = VBEG;
  CLCVECTFROMPOLINOM(INSIDE, RS, VS, RS, VS);
  EXPECT_TRUE(SAMEBITS(RS, RMID));
  EXPECT_TRUE(SAMEBITS(VS, VMID));
  // Crossed: the position written over the start velocity and back.
  RS = RBEG;
  VS = VBEG;
  CLCVECTFROMPOLINOM(INSIDE, RS, VS, VS, RS);
  EXPECT_TRUE(SAMEBITS(VS, RMID));
  EXPECT_TRUE(SAMEBITS(RS, VMID));
}

}  // namespace
}  // namespace satastro
