// The reuse of the moment work in the right-hand side: every sequence of
// calls gives the bits of the same calls without reuse, and of the
// composition of the single routines that the right-hand side replaces; the
// moment and position parts of the Moon, Sun and radiation-pressure forces
// give the bits of the whole formulas; and the values shared within a moment
// (the Earth's orientation, the Moon's sines and cosines) give the bits of
// the routines that form them one by one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <satastro/uncontyp.h>
#include <satastro/uneverim.h>
#include <satastro/unforatm.h>
#include <satastro/unforceh.h>
#include <satastro/unforcem.h>
#include <satastro/unforcep.h>
#include <satastro/unforces.h>
#include <satastro/unforfun.h>
#include <satastro/unforkep.h>
#include <satastro/unformun.h>
#include <satastro/unfornut.h>
#include <satastro/unformus.h>
#include <satastro/unforpnm.h>
#include <satastro/unforrom.h>
#include <satastro/unforsit.h>
#include <satastro/unforsop.h>
#include <satastro/unfortim.h>
#include <satastro/unharmcs.h>
#include <satastro/unmathfn.h>

#include "test_bits.h"

using namespace satastro;

namespace {

long double NANWITHPAYLOAD(unsigned long long PAYLOAD) {
  // A quiet NaN: exponent all ones, integer bit and quiet bit set.
  const unsigned long long SIGNIFICAND = 0xC000000000000000ULL | PAYLOAD;
  const unsigned short EXPONENT = 0x7FFF;
  long double X = 0.0L;
  std::memcpy(&X, &SIGNIFICAND, 8);
  std::memcpy(reinterpret_cast<unsigned char*>(&X) + 8, &EXPONENT, 2);
  return X;
}

// The right-hand side as the single routines compose it, every matrix and
// every ephemeris formed afresh: what the reuse must reproduce.
void REFERENCERHS(long double UTC, const TVECT3& RC, const TVECT3& VC, TVECT3& FORCE) {
  THEMAINFORCE(RC, FORCE);
  if (CHARSELF == 'P') return;
  long double TEPH;
  TMATR33 CT, TC, CF, FC;
  FROMFIXTOTERRAM(UTC, 0.0L, TEPH, CT);
  TRANSPMATR(CT, TC);
  CLCPRECMATR(51544.5L, TEPH, CF);
  TRANSPMATR(CF, FC);
  FORCEDUETOGEOHARM(RC, CT, TC, FORCE);
  if (CHARSELF == 'H') return;
  FORCEDUETOMOON(TEPH, RC, FC, FORCE);
  FORCEDUETOSUN(TEPH, RC, FC, FORCE);
  FORCEDUETOSOLPRES(TEPH, RC, FC, FORCE);
  FORCEDUETOATM(TEPH, RC, VC, FORCE);
}

// One call of a sequence, with what is changed just before it.
struct CALL {
  char SELECT;  // '\0': CLCRIGHTHANDCOOR, else TOSELECTFORCE with this code
  long double UTC;
  TVECT3 RC, VC;
  char CHARSELFBEFORE = 'A';
  long double REFLBEFORE = 2.0E-12L;
  long double BALLBEFORE = 0.0125L;
  long double C20FACTOR = 1.0L;  // CZON[2] scaled by this before the call
  bool RELOADBEFORE = false;     // HARMCSVALUE before the call
};

// What a call gives: the force and the drag diagnostics.
struct RESULT {
  TVECT3 FORCE;
  long double DENS, ALTI;
};

std::vector<RESULT> RUN(const std::vector<CALL>& CALLS) {
  std::vector<RESULT> OUT;
  HARMCSVALUE();
  for (const CALL& C : CALLS) {
    CHARSELF = C.CHARSELFBEFORE;
    SATREFLCOEF = C.REFLBEFORE;
    SATBALLCOEF = C.BALLBEFORE;
    if (C.RELOADBEFORE) HARMCSVALUE();
    CZON[2] = CZON[2] * C.C20FACTOR;
    ATMDENS = -1.0L;
    ALTISAT = -1.0L;
    RESULT R;
    if (C.SELECT == '\0')
      CLCRIGHTHANDCOOR(C.UTC, C.RC, C.VC, R.FORCE);
    else
      TOSELECTFORCE(C.SELECT, C.UTC, C.RC, C.VC, R.FORCE);
    R.DENS = ATMDENS;
    R.ALTI = ALTISAT;
    OUT.push_back(R);
  }
  HARMCSVALUE();
  return OUT;
}

// The 29 calls of one Everhart step, as the integrator makes them.
std::vector<CALL> RECORDED;
void RECORDINGRHS(long double UTC, TVECT3 RC, TVECT3 VC, TVECT3& FORCE) {
  CALL C{'\0', UTC, RC, VC};
  RECORDED.push_back(C);
  CLCRIGHTHANDCOOR(UTC, RC, VC, FORCE);
}

class RhsReuse : public ::testing::Test {
 protected:
  void SetUp() override {
    SAVEDSEL = CHARSELF;
    SAVEDREFL = SATREFLCOEF;
    SAVEDBALL = SATBALLCOEF;
    SAVEDMIN = ALTIMIN;
    SAVEDREUSE = RHSMOMENTREUSE;
    RHSMOMENTCACHE.CLEAR();
  }
  void TearDown() override {
    CHARSELF = SAVEDSEL;
    SATREFLCOEF = SAVEDREFL;
    SATBALLCOEF = SAVEDBALL;
    ALTIMIN = SAVEDMIN;
    RHSMOMENTREUSE = SAVEDREUSE;
    RHSMOMENTCACHE.CLEAR();
    HARMCSVALUE();
  }

  // The calls of one step of 300 s on the eccentric orbit of the drag run.
  static std::vector<CALL> ONESTEP() {
    TVECT3 R0, V0;
    FROMKEPLERTOCART(TVECT3{{FROMPERIODTOA(40000.0L), 0.72L, 64.3L}},
                     TVECT3{{172.1L, 315.0L, 81.0L}}, R0, V0);
    HARMCSVALUE();
    const TRIGHTHANDFUNC SAVED = EVERRIGHTHAND;
    EVERRIGHTHAND = RECORDINGRHS;
    EVERINIT();
    EVERCOEFNULLO();
    RECORDED.clear();
    long double TBEG, TEND = 53581.5291666667L;
    TVECT3 RBEG, VBEG;
    POSVELEVERGRATOR(300.0L, TBEG, RBEG, VBEG, TEND, R0, V0);
    EVERRIGHTHAND = SAVED;
    return RECORDED;
  }

  // The calls with reuse, from an empty cache, against the same calls
  // without reuse and against the reference composition.
  static void EXPECTSAMEBITS(const std::vector<CALL>& CALLS, const std::string& NAME) {
    RHSMOMENTREUSE = true;
    RHSMOMENTCACHE.CLEAR();
    const std::vector<RESULT> WITH = RUN(CALLS);
    RHSMOMENTREUSE = false;
    const std::vector<RESULT> WITHOUT = RUN(CALLS);
    RHSMOMENTREUSE = true;
    ASSERT_EQ(WITH.size(), CALLS.size());
    for (std::size_t K = 0; K < CALLS.size(); ++K) {
      EXPECT_TRUE(SAMEBITS(WITH[K].FORCE, WITHOUT[K].FORCE)) << NAME << ", call " << K;
      EXPECT_TRUE(SAMEBITS(WITH[K].DENS, WITHOUT[K].DENS)) << NAME << ", call " << K;
      EXPECT_TRUE(SAMEBITS(WITH[K].ALTI, WITHOUT[K].ALTI)) << NAME << ", call " << K;
    }
  }

  char SAVEDSEL = 0;
  long double SAVEDREFL = 0, SAVEDBALL = 0, SAVEDMIN = 0;
  bool SAVEDREUSE = true;
};

const TVECT3 RA{{-6800.25L, 1210.5L, 2400.75L}};
const TVECT3 RB{{20000.0L, -35000.0L, 12000.0L}};
const TVECT3 VA{{-1.5L, -6.9L, 2.25L}};
const TVECT3 VB{{2.5L, 1.25L, -0.75L}};

}  // namespace

TEST_F(RhsReuse, CallSequencesGiveTheBitsOfTheCallsWithoutReuse) {
  const std::vector<CALL> STEP = ONESTEP();
  ASSERT_EQ(STEP.size(), 29u);

  std::vector<CALL> SHUFFLED = STEP;
  std::mt19937 GEN(13);
  std::shuffle(SHUFFLED.begin(), SHUFFLED.end(), GEN);

  // Two steps' moments interleaved, the second step's positions at the
  // first's moments.
  std::vector<CALL> TWICE = STEP;
  for (CALL C : STEP) {
    C.RC = RB;
    TWICE.push_back(C);
  }

  const long double T1 = 59865.0L, T2 = 59865.0L + 1.0L / 1440.0L;
  const std::vector<CALL> REPEATED = {{'\0', T1, RA, VA}, {'\0', T1, RA, VA}, {'\0', T1, RB, VB},
                                      {'\0', T1, RA, VB}, {'\0', T2, RA, VA}, {'\0', T1, RB, VA}};
  // Moments between two cached ones: their mean, and the neighbours of T1.
  const std::vector<CALL> BETWEEN = {
      {'\0', T1, RA, VA},
      {'\0', T2, RA, VA},
      {'\0', (T1 + T2) / 2.0L, RA, VA},
      {'\0', std::nextafter(T1, T2), RA, VA},
      {'\0', std::nextafter(T1, 0.0L), RB, VB},
      {'\0', T1, RB, VB}};
  // Zero of both signs, NaNs of different payloads and signs, infinities.
  const long double NANA = NANWITHPAYLOAD(1), NANB = NANWITHPAYLOAD(0x123456789ULL);
  const std::vector<CALL> SPECIAL = {
      {'\0', 0.0L, RA, VA},   {'\0', -0.0L, RA, VA},  {'\0', 0.0L, RB, VB},
      {'\0', NANA, RA, VA},   {'\0', NANB, RA, VA},   {'\0', -NANA, RB, VA},
      {'\0', NANA, RB, VB},   {'\0', std::numeric_limits<long double>::infinity(), RA, VA},
      {'\0', -0.0L, RB, VB},  {'\0', -std::numeric_limits<long double>::infinity(), RA, VA}};

  // The force selection changed between calls at one moment: the harmonics
  // only, then everything (Moon, Sun and radiation formed later), and back.
  std::vector<CALL> SELECTION = {{'\0', T1, RA, VA}, {'\0', T1, RA, VA}, {'\0', T1, RB, VB},
                                 {'\0', T1, RB, VB}, {'\0', T2, RA, VA}, {'\0', T1, RA, VA}};
  const char SELECTIONS[] = {'H', 'A', 'P', 'H', 'P', '\0'};
  for (std::size_t K = 0; K < SELECTION.size(); ++K) SELECTION[K].CHARSELFBEFORE = SELECTIONS[K];

  // The satellite and geopotential coefficients changed between calls at
  // one moment: the moment work reused, the coefficients read afresh.
  std::vector<CALL> COEFFICIENTS(6, CALL{'\0', T1, RA, VA});
  COEFFICIENTS[1].REFLBEFORE = 4.5E-12L;
  COEFFICIENTS[2].BALLBEFORE = 0.0L;
  COEFFICIENTS[3].C20FACTOR = 2.0L;
  COEFFICIENTS[4].RELOADBEFORE = true;
  COEFFICIENTS[5].REFLBEFORE = 0.0L;
  COEFFICIENTS[5].C20FACTOR = -0.5L;

  // The single forces at the moments of the right-hand side, every code.
  std::vector<CALL> SINGLE;
  const char CODES[] = {'M', 'H', 'P', 'S', 'R', 'A', 'X'};
  for (char CODE : CODES) {
    SINGLE.push_back(CALL{CODE, T2, RB, VB});
    SINGLE.push_back(CALL{'\0', T2, RA, VA});
    SINGLE.push_back(CALL{CODE, T1, RA, VA});
  }

  // More moments than slots, then the first ones again.
  std::vector<CALL> MANY;
  for (int K = 0; K < 2 * TMOMENTCACHE::NSLOTS + 3; ++K)
    MANY.push_back(CALL{'\0', T1 + (K % (TMOMENTCACHE::NSLOTS + 3)) / 86400.0L, RA, VA});

  const struct {
    const char* NAME;
    const std::vector<CALL>& CALLS;
  } CASES[] = {{"one step", STEP},
               {"shuffled step", SHUFFLED},
               {"two positions per moment", TWICE},
               {"repeated moments", REPEATED},
               {"moments between cached ones", BETWEEN},
               {"zeros, NaNs, infinities", SPECIAL},
               {"selection changed", SELECTION},
               {"coefficients changed", COEFFICIENTS},
               {"single forces", SINGLE},
               {"more moments than slots", MANY}};
  for (const auto& C : CASES) EXPECTSAMEBITS(C.CALLS, C.NAME);
}

TEST_F(RhsReuse, RightHandSideGivesTheBitsOfTheSingleRoutines) {
  HARMCSVALUE();
  SATREFLCOEF = 2.0E-12L;
  SATBALLCOEF = 0.0125L;
  const long double MOMENTS[] = {59865.0L, 53581.5291666667L, 51544.5L, 41317.25L, 0.0L};
  const char SELECTIONS[] = {'A', 'H'};
  for (char SEL : SELECTIONS) {
    CHARSELF = SEL;
    for (long double UTC : MOMENTS) {
      for (int PASS = 0; PASS < 2; ++PASS) {  // first and later call at the moment
        TVECT3 WANT, GOT;
        REFERENCERHS(UTC, RA, VA, WANT);
        CLCRIGHTHANDCOOR(UTC, RA, VA, GOT);
        EXPECT_TRUE(SAMEBITS(GOT, WANT)) << SEL << " " << static_cast<double>(UTC) << " " << PASS;
      }
    }
  }
}

TEST_F(RhsReuse, MomentKeysAreTheExactBitPatterns) {
  TMOMENTCACHE CACHE;
  TMOMENTWORK& POS = CACHE.FIND(0.0L);
  POS.HAVEMATR = true;
  TMOMENTWORK& NEG = CACHE.FIND(-0.0L);
  EXPECT_NE(&POS, &NEG);
  EXPECT_FALSE(NEG.HAVEMATR);
  EXPECT_EQ(&CACHE.FIND(0.0L), &POS);
  EXPECT_TRUE(POS.HAVEMATR);
  TMOMENTWORK& NA = CACHE.FIND(NANWITHPAYLOAD(1));
  EXPECT_NE(&CACHE.FIND(NANWITHPAYLOAD(2)), &NA);
  EXPECT_EQ(&CACHE.FIND(NANWITHPAYLOAD(1)), &NA);
  CACHE.CLEAR();
  EXPECT_FALSE(CACHE.FIND(0.0L).HAVEMATR);
}

// ---------------------------------------------------------------- split forces

namespace {

// The whole formulas: the ephemeris, the rotation into the fixed system and
// the force, in one sequence.
void WHOLETHIRDBODY(long double GM, const TVECT3& PP, const TVECT3& RVEC, TVECT3& FORCE) {
  const long double QP = PP[1] * PP[1] + PP[2] * PP[2] + PP[3] * PP[3];
  const long double QQ = QP == 0.0L ? std::numeric_limits<long double>::quiet_NaN()
                                    : GM / (xm::sqrt(QP) * QP);
  TVECT3 PD;
  for (int I = 1; I <= 3; ++I) PD[I] = RVEC[I] - PP[I];
  const long double QD = PD[1] * PD[1] + PD[2] * PD[2] + PD[3] * PD[3];
  const long double RR = QD == 0.0L ? std::numeric_limits<long double>::quiet_NaN()
                                    : GM / (xm::sqrt(QD) * QD);
  for (int I = 1; I <= 3; ++I) FORCE[I] = (FORCE[I] - RR * PD[I]) - QQ * PP[I];
}

void WHOLEMOON(long double TEPH, const TVECT3& RVEC, const TMATR33& MATR, TVECT3& FORCE) {
  long double V, B, D;
  MOONECLPOS(TEPH, V, B, D);
  TVECT3 PD, PP;
  BRMEQUPOS(TEPH, V, B, D, PD);
  MULTMATRVEC(MATR, PD, PP);
  WHOLETHIRDBODY(4902.799L, PP, RVEC, FORCE);
}

void WHOLESUN(long double TEPH, const TVECT3& RVEC, const TMATR33& MATR, TVECT3& FORCE) {
  long double V, B, D;
  SUNNEWCOMB(TEPH, V, B, D);
  D = D * ASTRUNIT;
  TVECT3 PD, PP;
  BRMEQUPOS(TEPH, V, B, D, PD);
  MULTMATRVEC(MATR, PD, PP);
  WHOLETHIRDBODY(1.32712438E+11L, PP, RVEC, FORCE);
}

void WHOLESOLPRES(long double TEPH, const TVECT3& RVEC, const TMATR33& MATR, TVECT3& FORCE) {
  const long double TP = TEPH - 0.0057755L;
  long double V, B, D;
  SIMPLESUN(TP, V, B, D);
  D = D * ASTRUNIT;
  TVECT3 PR, PS;
  BRMEQUPOS(TP, V, B, D, PR);
  MULTMATRVEC(MATR, PR, PS);
  for (int I = 1; I <= 3; ++I) PR[I] = RVEC[I] - PS[I];
  const long double DIST = xm::sqrt(PR[1] * PR[1] + PR[2] * PR[2] + PR[3] * PR[3]);
  long double RP = DIST == 0.0L ? std::numeric_limits<long double>::quiet_NaN() : 1.0L / DIST;
  for (int I = 1; I <= 3; ++I) PR[I] = RP * PR[I];
  const long double RAU = RP * ASTRUNIT;
  RP = RAU * RAU * SATREFLCOEF;
  for (int I = 1; I <= 3; ++I) FORCE[I] = RP * PR[I] + FORCE[I];
}

}  // namespace

TEST_F(RhsReuse, SplitForcesGiveTheBitsOfTheWholeFormulas) {
  SATREFLCOEF = 3.0E-12L;
  const long double MOMENTS[] = {59865.25L, 53581.53L, 51544.5L, 40000.125L, 62000.75L};
  const TVECT3 POSITIONS[] = {RA, RB, TVECT3{}};
  for (long double TEPH : MOMENTS) {
    TMATR33 CF, FC;
    CLCPRECMATR(51544.5L, TEPH, CF);
    TRANSPMATR(CF, FC);
    TTHIRDBODYMOMENT MOON, SUN;
    MOONMOMENTPART(TEPH, FC, MOON);
    SUNMOMENTPART(TEPH, FC, SUN);
    TVECT3 PS;
    SOLPRESMOMENTPART(TEPH, FC, PS);
    for (const TVECT3& R : POSITIONS) {
      const TVECT3 START{{1E-6L, -2E-6L, 3E-7L}};
      TVECT3 WANT = START, PARTS = START, ROUTINE = START;
      WHOLEMOON(TEPH, R, FC, WANT);
      THIRDBODYPOSPART(MOON, R, PARTS);
      FORCEDUETOMOON(TEPH, R, FC, ROUTINE);
      EXPECT_TRUE(SAMEBITS(PARTS, WANT)) << "Moon " << static_cast<double>(TEPH);
      EXPECT_TRUE(SAMEBITS(ROUTINE, WANT)) << "Moon " << static_cast<double>(TEPH);
      WANT = PARTS = ROUTINE = START;
      WHOLESUN(TEPH, R, FC, WANT);
      THIRDBODYPOSPART(SUN, R, PARTS);
      FORCEDUETOSUN(TEPH, R, FC, ROUTINE);
      EXPECT_TRUE(SAMEBITS(PARTS, WANT)) << "Sun " << static_cast<double>(TEPH);
      EXPECT_TRUE(SAMEBITS(ROUTINE, WANT)) << "Sun " << static_cast<double>(TEPH);
      WANT = PARTS = ROUTINE = START;
      WHOLESOLPRES(TEPH, R, FC, WANT);
      SOLPRESPOSPART(PS, R, PARTS);
      FORCEDUETOSOLPRES(TEPH, R, FC, ROUTINE);
      EXPECT_TRUE(SAMEBITS(PARTS, WANT)) << "radiation " << static_cast<double>(TEPH);
      EXPECT_TRUE(SAMEBITS(ROUTINE, WANT)) << "radiation " << static_cast<double>(TEPH);
    }
  }
  // The output may be the position itself.
  TMATR33 CF, FC;
  CLCPRECMATR(51544.5L, 59865.25L, CF);
  TRANSPMATR(CF, FC);
  TTHIRDBODYMOMENT MOON;
  MOONMOMENTPART(59865.25L, FC, MOON);
  TVECT3 WANT = RA, SAME = RA;
  WHOLEMOON(59865.25L, RA, FC, WANT);
  THIRDBODYPOSPART(MOON, SAME, SAME);
  EXPECT_TRUE(SAMEBITS(SAME, WANT));
}

// ---------------------------------------------------------------- shared values

TEST(MoonSeries, SharedSinesAndCosinesGiveTheBitsOfTheTermByTermSums) {
  // Each term's own sine or cosine, summed in the order of the tables.
  const auto ARG = [](const MOONTERM& M, const TFUNDARG& A) {
    return M.ID * A[5] + M.IL * A[2] + M.ILP * A[3] + M.IF * A[4];
  };
  const long double MOMENTS[] = {59865.25L, 53581.53L, 51544.5L, 40000.125L, 62000.75L, 15020.0L};
  for (long double T : MOMENTS) {
    TFUNDARG F, A;
    CLCFUNDARG(T, F);
    CORFUNDARG(T, F, A);
    long double AR = 0.0L, AL = 0.0L, AB = 0.0L;
    for (const MOONTERM& M : MOONPARTERMS) AR += M.COEF * xm::cos(ARG(M, A));
    for (const MOONTERM& M : MOONLONTERMS) AL += M.COEF * xm::sin(ARG(M, A));
    for (const MOONTERM& M : MOONLATTERMS) AB += M.COEF * xm::sin(ARG(M, A));
    long double V, B, D;
    MOONECLPOS(T, V, B, D);
    EXPECT_TRUE(SAMEBITS(V, A[1] + AL * SECRAD)) << static_cast<double>(T);
    EXPECT_TRUE(SAMEBITS(B, AB * SECRAD)) << static_cast<double>(T);
    EXPECT_TRUE(SAMEBITS(D, 6378.14L / ((3422.7L + AR) * 4.847910175243851661e-6L)))
        << static_cast<double>(T);
  }
}

TEST(EarthMoment, SharedValuesGiveTheBitsOfTheSingleRoutines) {
  const auto SAMEMATR = [](const TMATR33& A, const TMATR33& B) {
    return SAMEBITS(A[1], B[1]) && SAMEBITS(A[2], B[2]) && SAMEBITS(A[3], B[3]);
  };
  const long double MOMENTS[] = {59865.0L, 53581.5291666667L, 51544.5L, 41317.25L, 0.0L, -0.0L};
  for (long double UTC : MOMENTS) {
    // The fixed -> terrestrial matrix as the single routines compose it.
    long double TD, DT, TDB;
    TRANSUTCTOTDT(UTC, TD, DT);
    TRANSTDTTOTDB(TD, TDB);
    TMATR33 RZ, PN, PTM, PREC;
    EARTHROTMATR(UTC, 0.0L, RZ);
    FROMFIXTOTRUEEQUM(TDB, PN);
    TOMULTMATR(RZ, PN, PTM);
    CLCPRECMATR(51544.5L, TDB, PREC);
    TFUNDARG FA;
    CLCFUNDARG(TDB, FA);

    TEARTHMOMENT W;
    FROMFIXTOTERRAMW(UTC, 0.0L, W);
    EXPECT_TRUE(SAMEBITS(W.TDB, TDB)) << static_cast<double>(UTC);
    EXPECT_TRUE(SAMEMATR(W.PTM, PTM)) << static_cast<double>(UTC);
    EXPECT_TRUE(SAMEMATR(W.PREC, PREC)) << static_cast<double>(UTC);
    for (int I = 1; I <= 5; ++I) EXPECT_TRUE(SAMEBITS(W.FUNDARG[I], FA[I])) << I;
    EXPECT_TRUE(SAMEBITS(W.EPSMEAN, TOGETEPSMEAN(TDB)));
    long double DPSI, DEPS, DPSIA, DEPSA;
    CLCNUT(TDB, DPSI, DEPS);
    CLCNUTFROMARGS(TDB, W.FUNDARG, DPSIA, DEPSA);
    EXPECT_TRUE(SAMEBITS(DPSIA, DPSI) && SAMEBITS(DEPSA, DEPS));
  }
}
