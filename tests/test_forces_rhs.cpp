// The third-body attractions, the radiation pressure, the right-hand side
// with its force selection, and the density text of the drag listing.
#include <gtest/gtest.h>

#include <cmath>

#include <satastro/uncontyp.h>
#include <satastro/unforatm.h>
#include <satastro/unforceh.h>
#include <satastro/unforcem.h>
#include <satastro/unforcep.h>
#include <satastro/unforces.h>
#include <satastro/unforfun.h>
#include <satastro/unformun.h>
#include <satastro/unformus.h>
#include <satastro/unforpnm.h>
#include <satastro/unforrom.h>
#include <satastro/unforsop.h>
#include <satastro/unharmcs.h>
#include "unjoblst.h"

using namespace satastro;

namespace {

TVECT3 VEC(long double X, long double Y, long double Z) {
  TVECT3 V;
  V[1] = X;
  V[2] = Y;
  V[3] = Z;
  return V;
}

long double DOT(const TVECT3& A, const TVECT3& B) { return A[1] * B[1] + A[2] * B[2] + A[3] * B[3]; }
long double NORM(const TVECT3& V) { return std::sqrt(DOT(V, V)); }
TVECT3 SCALED(long double S, const TVECT3& V) { return VEC(S * V[1], S * V[2], S * V[3]); }
TVECT3 PLUS(const TVECT3& A, const TVECT3& B) { return VEC(A[1] + B[1], A[2] + B[2], A[3] + B[3]); }
TVECT3 MINUS(const TVECT3& A, const TVECT3& B) { return VEC(A[1] - B[1], A[2] - B[2], A[3] - B[3]); }

constexpr long double TEPH = 59865.25L;  // a TDB moment (2022 October)
constexpr long double FMOON = 4902.799L;
constexpr long double FSOON = 1.32712438E+11L;

// Mean system of date -> fixed system at T.
TMATR33 MEANTOFIX(long double T) {
  TMATR33 CF, FC;
  CLCPRECMATR(51544.5L, T, CF);
  TRANSPMATR(CF, FC);
  return FC;
}

// The body's geocentric position in the fixed system, km, as the force
// routines take it from the ephemerides.
TVECT3 MOONFIX(long double T) {
  long double V, B, D;
  MOONECLPOS(T, V, B, D);
  TVECT3 R, P;
  BRMEQUPOS(T, V, B, D, R);
  MULTMATRVEC(MEANTOFIX(T), R, P);
  return P;
}
// T: the moment of the ephemeris; TMATR: the moment of the precession.
TVECT3 SUNFIX(long double T, long double TMATR, bool SIMPLE) {
  long double V, B, D;
  if (SIMPLE)
    SIMPLESUN(T, V, B, D);
  else
    SUNNEWCOMB(T, V, B, D);
  TVECT3 R, P;
  BRMEQUPOS(T, V, B, D * ASTRUNIT, R);
  MULTMATRVEC(MEANTOFIX(TMATR), R, P);
  return P;
}

using TTHIRDBODY = void (*)(long double, TVECT3, TMATR33, TVECT3&);

// Saves and restores the stores that the tests change.
class ForceStores : public ::testing::Test {
 protected:
  void SetUp() override {
    SAVEDSEL = CHARSELF;
    SAVEDREFL = SATREFLCOEF;
    SAVEDBALL = SATBALLCOEF;
    HARMCSVALUE();
  }
  void TearDown() override {
    CHARSELF = SAVEDSEL;
    SATREFLCOEF = SAVEDREFL;
    SATBALLCOEF = SAVEDBALL;
  }
  char SAVEDSEL = 0;
  long double SAVEDREFL = 0, SAVEDBALL = 0;
};

}  // namespace

// ---------------------------------------------------------------- Moon and Sun

TEST(ThirdBodies, ZeroAtTheEarthsCentre) {
  const TTHIRDBODY ROUTINES[] = {FORCEDUETOMOON, FORCEDUETOSUN};
  for (TTHIRDBODY ROUTINE : ROUTINES) {
    TVECT3 F;
    ROUTINE(TEPH, TVECT3{}, MEANTOFIX(TEPH), F);
    for (int I = 1; I <= 3; ++I) EXPECT_EQ(F[I], 0.0L);
  }
}

TEST(ThirdBodies, TidalTermNearTheEarth) {
  // For a satellite at r << d the perturbation is the tidal acceleration
  // GM/d^3 (3 (r.u) u - r), u the unit vector to the body: twice GM r/d^3
  // towards the body on the line to it, GM r/d^3 towards the Earth across
  // it. The next order is smaller by about 3 r/d.
  struct CASE {
    const char* NAME;
    TTHIRDBODY ROUTINE;
    long double GM;
    TVECT3 BODY;
  };
  const CASE CASES[] = {{"Moon", FORCEDUETOMOON, FMOON, MOONFIX(TEPH)},
                        {"Sun", FORCEDUETOSUN, FSOON, SUNFIX(TEPH, TEPH, false)}};
  for (const CASE& C : CASES) {
    const long double D = NORM(C.BODY);
    const TVECT3 U = SCALED(1.0L / D, C.BODY);
    // A direction across the line to the body.
    TVECT3 ACROSS = VEC(-U[2], U[1], 0.0L);
    ACROSS = SCALED(1.0L / NORM(ACROSS), ACROSS);
    const long double RHO = 7000.0L;
    const TVECT3 POSITIONS[] = {SCALED(RHO, U), SCALED(-RHO, U), SCALED(RHO, ACROSS),
                                PLUS(SCALED(0.6L * RHO, U), SCALED(0.8L * RHO, ACROSS))};
    for (const TVECT3& R : POSITIONS) {
      TVECT3 F;
      C.ROUTINE(TEPH, R, MEANTOFIX(TEPH), F);
      const TVECT3 TIDAL = SCALED(C.GM / (D * D * D), MINUS(SCALED(3.0L * DOT(R, U), U), R));
      const long double TOL = 4.0L * RHO / D * NORM(TIDAL);
      for (int I = 1; I <= 3; ++I)
        EXPECT_NEAR(static_cast<double>(F[I]), static_cast<double>(TIDAL[I]), static_cast<double>(TOL))
            << C.NAME << " component " << I;
    }
    // On the line to the body the exact collinear value is known.
    TVECT3 F;
    C.ROUTINE(TEPH, SCALED(RHO, U), MEANTOFIX(TEPH), F);
    const long double WANT = C.GM / ((D - RHO) * (D - RHO)) - C.GM / (D * D);
    EXPECT_NEAR(static_cast<double>(DOT(F, U) / WANT), 1.0, 1E-9) << C.NAME;
    EXPECT_NEAR(static_cast<double>(NORM(MINUS(F, SCALED(DOT(F, U), U))) / WANT), 0.0, 1E-9) << C.NAME;
  }
}

// ---------------------------------------------------------------- radiation pressure

TEST_F(ForceStores, RadiationPressureFormula) {
  SATREFLCOEF = TOGETREFLVALUE(1.1L, 2.0L, 400.0L);
  // The Sun at the moment its light left it, rotated with the precession
  // matrix of the moment itself.
  const TVECT3 SUN = SUNFIX(TEPH - 0.0057755L, TEPH, true);
  const TVECT3 POSITIONS[] = {TVECT3{}, VEC(-43000.0L, 900.0L, 100.0L), VEC(5000.0L, -14000.0L, 28000.0L)};
  for (const TVECT3& R : POSITIONS) {
    TVECT3 F = VEC(1E-6L, 2E-6L, 3E-6L);
    FORCEDUETOSOLPRES(TEPH, R, MEANTOFIX(TEPH), F);
    // SATREFLCOEF (AU/d)^2 along the unit vector from the Sun to the satellite.
    const TVECT3 S = MINUS(R, SUN);
    const long double D = NORM(S);
    const TVECT3 WANT = SCALED(SATREFLCOEF * (ASTRUNIT / D) * (ASTRUNIT / D) / D, S);
    // (The tolerance covers the rounding of the sum with the given vector.)
    const TVECT3 ADDED = MINUS(F, VEC(1E-6L, 2E-6L, 3E-6L));
    for (int I = 1; I <= 3; ++I)
      EXPECT_NEAR(static_cast<double>(ADDED[I]), static_cast<double>(WANT[I]), static_cast<double>(1E-12L * NORM(WANT)));
    // Within 2% of the value at one astronomical unit over the year.
    EXPECT_NEAR(static_cast<double>(NORM(WANT) / SATREFLCOEF), 1.0, 0.035);
  }
  SATREFLCOEF = 0.0L;
  TVECT3 F = VEC(1E-6L, 2E-6L, 3E-6L);
  FORCEDUETOSOLPRES(TEPH, VEC(7000.0L, 0.0L, 0.0L), MEANTOFIX(TEPH), F);
  EXPECT_EQ(F[1], 1E-6L);
  EXPECT_EQ(F[2], 2E-6L);
  EXPECT_EQ(F[3], 3E-6L);
}

// ---------------------------------------------------------------- right-hand side

TEST_F(ForceStores, RightHandSideSumsTheSelectedForces) {
  SATREFLCOEF = TOGETREFLVALUE(1.3L, 1.5L, 900.0L);
  SATBALLCOEF = TOGETBALLVALUE(5.0L, 400.0L);
  const long double UTC = 59865.0L;
  const TVECT3 RC = VEC(148.8L, 1072.6L, -6994.9L);
  const TVECT3 VC = VEC(-9.75L, 1.35L, 0.001L);

  TVECT3 SINGLE[6];
  const char CODES[] = {'P', 'H', 'M', 'S', 'R', 'A'};
  for (int K = 0; K < 6; ++K) {
    TOSELECTFORCE(CODES[K], UTC, RC, VC, SINGLE[K]);
    EXPECT_GT(NORM(SINGLE[K]), 0.0L) << CODES[K];
  }
  TVECT3 CENTRAL;
  THEMAINFORCE(RC, CENTRAL);
  for (int I = 1; I <= 3; ++I) EXPECT_EQ(SINGLE[0][I], CENTRAL[I]);

  TVECT3 F;
  CHARSELF = 'P';
  CLCRIGHTHANDCOOR(UTC, RC, VC, F);
  for (int I = 1; I <= 3; ++I) EXPECT_EQ(F[I], CENTRAL[I]);

  // With 'H' and with all forces the sums agree to rounding (the order of
  // the additions differs).
  const long double TOL = 1E-18L * NORM(CENTRAL);
  CHARSELF = 'H';
  CLCRIGHTHANDCOOR(UTC, RC, VC, F);
  const TVECT3 WANTH = PLUS(SINGLE[0], SINGLE[1]);
  for (int I = 1; I <= 3; ++I) EXPECT_NEAR(static_cast<double>(F[I]), static_cast<double>(WANTH[I]), static_cast<double>(TOL));

  TVECT3 WANTA;
  for (int K = 0; K < 6; ++K) WANTA = PLUS(WANTA, SINGLE[K]);
  const char ALLCODES[] = {'A', 'p', 'h', '\0'};
  for (char CODE : ALLCODES) {
    CHARSELF = CODE;
    ALTISAT = 0.0L;
    CLCRIGHTHANDCOOR(UTC, RC, VC, F);
    for (int I = 1; I <= 3; ++I)
      EXPECT_NEAR(static_cast<double>(F[I]), static_cast<double>(WANTA[I]), static_cast<double>(TOL)) << int(CODE);
    EXPECT_EQ(ALTISAT, TOGETFLYHEIGHT(RC));  // the drag was evaluated
  }

  // Any other selection code gives the zero vector and evaluates no force
  // (the drag diagnostics stay as they were).
  F = VEC(1.0L, 1.0L, 1.0L);
  ALTISAT = -1.0L;
  TOSELECTFORCE('X', UTC, RC, VC, F);
  for (int I = 1; I <= 3; ++I) EXPECT_EQ(F[I], 0.0L);
  EXPECT_EQ(ALTISAT, -1.0L);
}

TEST_F(ForceStores, EarthsCentreGivesNaN) {
  SATREFLCOEF = TOGETREFLVALUE(1.1L, 2.0L, 400.0L);
  SATBALLCOEF = TOGETBALLVALUE(5.0L, 400.0L);
  const char CODES[] = {'P', 'H', 'A'};
  for (char CODE : CODES) {
    CHARSELF = CODE;
    TVECT3 F;
    CLCRIGHTHANDCOOR(59865.0L, TVECT3{}, VEC(1.0L, 2.0L, 3.0L), F);
    for (int I = 1; I <= 3; ++I) EXPECT_TRUE(std::isnan(F[I])) << CODE;
  }
}

TEST_F(ForceStores, HarmonicsOfTheSelectionUseTheTerrestrialFrame) {
  const long double UTC = 55433.85L;
  const TVECT3 RC = VEC(4929.3L, -14681.4L, 28808.3L);
  long double TDB;
  TMATR33 CT, TC;
  FROMFIXTOTERRAM(UTC, 0.0L, TDB, CT);
  TRANSPMATR(CT, TC);
  TVECT3 WANT, F;
  FORCEDUETOGEOHARM(RC, CT, TC, WANT);
  TOSELECTFORCE('H', UTC, RC, TVECT3{}, F);
  for (int I = 1; I <= 3; ++I) EXPECT_EQ(F[I], WANT[I]);
}

// ---------------------------------------------------------------- density text

TEST(DensityText, ExponentFormWithTwoDigits) {
  EXPECT_EQ(DENSITYTEXT(2E-13L), " 2.000e-13");
  EXPECT_EQ(DENSITYTEXT(1.234E-9L), " 1.234e-09");
  EXPECT_EQ(DENSITYTEXT(3.38996E-17L), " 3.390e-17");  // rounded to four digits
  EXPECT_EQ(DENSITYTEXT(9.99972E-12L), " 1.000e-11");  // the carry raises the exponent
  EXPECT_EQ(DENSITYTEXT(-4.5E-3L), "-4.500e-03");
  EXPECT_EQ(DENSITYTEXT(2.5E+7L), " 2.500e+07");
}
