// Keplerian elements: period to semi-major axis, the Kepler equation, and the
// conversions between elements and a Cartesian state.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>

#include <satastro/uncontyp.h>
#include <satastro/unforkep.h>

using namespace satastro;

namespace {

struct ORBIT {
  const char* NAME;
  long double A, E, I, OM, W, M;  // km, -, degrees (angles of any size)
  long double OMN, WN, MN;        // the angles reduced to [-180, 180]
};

// Orbits of every kind the conversions meet: near-circular and highly
// eccentric, near-equatorial, polar, retrograde, and angles beyond +-180.
const ORBIT ORBITS[] = {
    {"low Earth, near-circular", 6878.1363L, 0.0012L, 51.6L, 30.0L, 40.0L, 50.0L, 30.0L, 40.0L, 50.0L},
    {"Molniya", 26554.0L, 0.74L, 63.4L, 280.0L, 270.0L, 10.0L, -80.0L, -90.0L, 10.0L},
    // Near the perigee of these two the true anomaly runs more than a quarter
    // turn ahead of the eccentric anomaly.
    {"very eccentric, near perigee", 100000.0L, 0.97L, 20.0L, 10.0L, 20.0L, 3.0L, 10.0L, 20.0L, 3.0L},
    {"e = 0.99, before perigee", 50000.0L, 0.99L, 45.0L, 200.0L, 100.0L, -0.5L, -160.0L, 100.0L, -0.5L},
    {"near-equatorial", 42164.0L, 0.01L, 0.001L, 100.0L, 200.0L, 300.0L, 100.0L, -160.0L, -60.0L},
    {"polar", 7200.0L, 0.05L, 90.0L, 0.0L, 90.0L, 180.5L, 0.0L, 90.0L, -179.5L},
    {"retrograde sun-synchronous", 7078.0L, 0.002L, 98.7L, 359.0L, 10.0L, -10.0L, -1.0L, 10.0L, -10.0L},
    {"retrograde, angles of several turns", 12000.0L, 0.3L, 170.0L, -190.0L, 735.0L, -560.0L, 170.0L, 15.0L,
     160.0L},
    {"listing example 1", 42110.6211070304L, 0.03L, 1.2L, 172.1L, 215.0L, 150.0L, 172.1L, -145.0L, 150.0L},
    {"listing example 2", 25698.9423835901L, 0.65L, 64.3L, 172.1L, 315.0L, 81.0L, 172.1L, -45.0L, 81.0L},
};

// The difference of two angles in degrees, reduced to (-180, 180].
long double ANGLEDIFF(long double A, long double B) {
  long double D = std::fmod(A - B, 360.0L);
  if (D > 180.0L) D -= 360.0L;
  if (D <= -180.0L) D += 360.0L;
  return D;
}

long double DOT(const TVECT3& A, const TVECT3& B) { return A[1] * B[1] + A[2] * B[2] + A[3] * B[3]; }
TVECT3 CROSS(const TVECT3& A, const TVECT3& B) {
  return TVECT3{{A[2] * B[3] - A[3] * B[2], A[3] * B[1] - A[1] * B[3], A[1] * B[2] - A[2] * B[1]}};
}
long double NORM(const TVECT3& A) { return std::sqrt(DOT(A, A)); }

}  // namespace

// ---------------------------------------------------------------- period

TEST(PeriodToSemiMajorAxis, KnownPeriodsAndThirdLaw) {
  EXPECT_NEAR(static_cast<double>(FROMPERIODTOA(86000.0L)), 42110.6, 0.05);
  EXPECT_NEAR(static_cast<double>(FROMPERIODTOA(5400.0L)), 6652.6, 0.05);
  for (long double T : {5400.0L, 41000.0L, 86000.0L, 86164.0905L, 1.0E6L}) {
    const long double A = FROMPERIODTOA(T);
    const long double BACK = 2.0L * PI * std::sqrt(A * A * A / GEOFM);
    EXPECT_LT(std::fabs(BACK / T - 1.0L), 1.0E-17L) << T;
  }
  // The sign of the period does not matter; a zero period has a zero axis.
  EXPECT_EQ(FROMPERIODTOA(-5400.0L), FROMPERIODTOA(5400.0L));
  EXPECT_EQ(FROMPERIODTOA(0.0L), 0.0L);
}

// ---------------------------------------------------------------- Kepler equation

TEST(KeplerEquation, CircularOrbitAndZeroAnomaly) {
  // e = 0: E = M after one correction of size zero.
  for (long double M : {0.7L, -2.0L, 10.0L}) {
    EXPECT_EQ(KEPLEREQUATION(0.0L, M), M);
    EXPECT_EQ(NUMITERE, 2);
  }
  // M = 0 is a fixed point for every elliptic eccentricity, exactly.
  for (long double E : {0.0L, 0.1L, 0.5L, 0.9L, 0.999L}) {
    const long double ECC = KEPLEREQUATION(E, 0.0L);
    EXPECT_EQ(ECC, 0.0L) << E;
    EXPECT_FALSE(std::signbit(ECC)) << E;
  }
}

TEST(KeplerEquation, SolvesTheEquationInTheRevolutionOfM) {
  struct CASE {
    long double E, M;
  };
  const CASE CASES[] = {{0.01L, 1.0L},        {0.3L, 2.0L * PI + 0.5L}, {0.65L, 81.0L * GRARAD},
                        {0.9L, -3.0L},        {0.99L, 1.0E-3L},         {0.999L, 3.1L},
                        {0.5L, 100.0L * PI + 0.2L}};
  for (const CASE& C : CASES) {
    const long double ECC = KEPLEREQUATION(C.E, C.M);
    EXPECT_LT(std::fabs(ECC - C.E * std::sin(ECC) - C.M), 1.0E-15L * (1.0L + std::fabs(C.M))) << C.E << " " << C.M;
    // |E - M| <= e: the same revolution as M, no reduction to [0, 2 pi).
    EXPECT_LE(std::fabs(ECC - C.M), C.E) << C.E << " " << C.M;
    EXPECT_GE(NUMITERE, 2);
    EXPECT_LE(NUMITERE, 20);
  }
  const long double ECC = KEPLEREQUATION(0.3L, 2.0L * PI + 0.5L);
  EXPECT_GT(ECC, 2.0L * PI + 0.5L);
  EXPECT_LT(ECC, 2.0L * PI + 0.8L);
}

TEST(KeplerEquation, StopsAfter241CorrectionsOutsideTheEllipse) {
  // For e slightly above 1 Newton's method from M + e sin M runs away to
  // huge iterates for some M, where no correction gets below 1E-15; the loop
  // still ends, with the last iterate. Which of these runs away depends on
  // the last bits, so the test asks for the cap to be met at least once.
  bool CAPPED = false;
  for (long double E : {1.005L, 1.02L, 1.03L}) {
    for (long double M : {-0.12L, 0.12L}) {
      KEPLEREQUATION(E, M);
      EXPECT_LE(NUMITERE, 242);
      CAPPED = CAPPED || NUMITERE == 242;
    }
  }
  EXPECT_TRUE(CAPPED);
  // A NaN argument ends the loop after the first correction.
  EXPECT_TRUE(std::isnan(KEPLEREQUATION(0.1L, std::nanl(""))));
  EXPECT_EQ(NUMITERE, 2);
}

// ---------------------------------------------------------------- elements <-> state

TEST(KeplerElements, RoundTripThroughTheState) {
  for (const ORBIT& O : ORBITS) {
    SCOPED_TRACE(O.NAME);
    TVECT3 POS, VEL, POSVAR, ANGVAR;
    FROMKEPLERTOCART(TVECT3{{O.A, O.E, O.I}}, TVECT3{{O.OM, O.W, O.M}}, POS, VEL);
    FROMCARTTOKEPLER(POS, VEL, POSVAR, ANGVAR);
    EXPECT_LT(std::fabs(POSVAR[1] / O.A - 1.0L), 1.0E-16L);
    EXPECT_LT(std::fabs(POSVAR[2] - O.E), 1.0E-16L);
    // i comes from cos i, so its error grows as 1/sin i: 1E-13 degrees at
    // i = 0.001 degrees.
    EXPECT_LT(std::fabs(POSVAR[3] - O.I), 1.0E-12L);
    const long double OUT[3] = {O.OMN, O.WN, O.MN};
    for (int K = 1; K <= 3; ++K) {
      EXPECT_GE(ANGVAR[K], -180.0L) << K;
      EXPECT_LE(ANGVAR[K], 180.0L) << K;
      EXPECT_LT(std::fabs(ANGLEDIFF(ANGVAR[K], OUT[K - 1])), 1.0E-10L) << K;
      // Away from the bounds the reduced angle is the expected one itself.
      EXPECT_LT(std::fabs(ANGVAR[K] - OUT[K - 1]), 1.0E-10L) << K;
    }
  }
}

TEST(KeplerElements, StateHasTheEnergyMomentumAndAnomalyOfTheElements) {
  for (const ORBIT& O : ORBITS) {
    SCOPED_TRACE(O.NAME);
    TVECT3 POS, VEL;
    FROMKEPLERTOCART(TVECT3{{O.A, O.E, O.I}}, TVECT3{{O.OM, O.W, O.M}}, POS, VEL);
    const long double R = NORM(POS);
    const long double ENERGY = DOT(VEL, VEL) / 2.0L - GEOFM / R;
    EXPECT_LT(std::fabs(ENERGY / (-GEOFM / (2.0L * O.A)) - 1.0L), 1.0E-16L);
    const TVECT3 C = CROSS(POS, VEL);
    const long double CNORM = NORM(C);
    EXPECT_LT(std::fabs(CNORM / std::sqrt(GEOFM * O.A * (1.0L - O.E * O.E)) - 1.0L), 1.0E-16L);
    // The pole of the orbit: (sin i sin node, -sin i cos node, cos i).
    const long double I = O.I * GRARAD, OM = O.OM * GRARAD;
    EXPECT_LT(std::fabs(C[1] / CNORM - std::sin(I) * std::sin(OM)), 1.0E-17L);
    EXPECT_LT(std::fabs(C[2] / CNORM + std::sin(I) * std::cos(OM)), 1.0E-17L);
    EXPECT_LT(std::fabs(C[3] / CNORM - std::cos(I)), 1.0E-17L);
    // The position in the orbit: the true anomaly of the mean anomaly, seen
    // from the perigee direction P and Q = pole x P.
    const long double W = O.W * GRARAD;
    const long double P[3] = {std::cos(W) * std::cos(OM) - std::sin(W) * std::sin(OM) * std::cos(I),
                              std::cos(W) * std::sin(OM) + std::sin(W) * std::cos(OM) * std::cos(I),
                              std::sin(W) * std::sin(I)};
    const long double Q[3] = {C[2] / CNORM * P[2] - C[3] / CNORM * P[1], C[3] / CNORM * P[0] - C[1] / CNORM * P[2],
                              C[1] / CNORM * P[1] - C[2] / CNORM * P[0]};
    const long double ECC = KEPLEREQUATION(O.E, O.M * GRARAD);
    const long double COSV = (std::cos(ECC) - O.E) / (1.0L - O.E * std::cos(ECC));
    const long double SINV = std::sqrt(1.0L - O.E * O.E) * std::sin(ECC) / (1.0L - O.E * std::cos(ECC));
    EXPECT_LT(std::fabs((POS[1] * P[0] + POS[2] * P[1] + POS[3] * P[2]) / R - COSV), 1.0E-15L);
    EXPECT_LT(std::fabs((POS[1] * Q[0] + POS[2] * Q[1] + POS[3] * Q[2]) / R - SINV), 1.0E-15L);
    EXPECT_LT(std::fabs(R / (O.A * (1.0L - O.E * std::cos(ECC))) - 1.0L), 1.0E-16L);
  }
}

TEST(KeplerElements, ZeroMeanAnomalyIsThePerigee) {
  for (const ORBIT& O : ORBITS) {
    SCOPED_TRACE(O.NAME);
    TVECT3 POS, VEL;
    FROMKEPLERTOCART(TVECT3{{O.A, O.E, O.I}}, TVECT3{{O.OM, O.W, 0.0L}}, POS, VEL);
    const long double R = NORM(POS);
    EXPECT_LT(std::fabs(R / (O.A * (1.0L - O.E)) - 1.0L), 1.0E-17L);
    EXPECT_LT(std::fabs(DOT(POS, VEL)) / (R * NORM(VEL)), 1.0E-17L);
    // The perigee direction from the node and the argument of perigee.
    const long double I = O.I * GRARAD, OM = O.OM * GRARAD, W = O.W * GRARAD;
    const long double P[3] = {std::cos(W) * std::cos(OM) - std::sin(W) * std::sin(OM) * std::cos(I),
                              std::cos(W) * std::sin(OM) + std::sin(W) * std::cos(OM) * std::cos(I),
                              std::sin(W) * std::sin(I)};
    for (int K = 1; K <= 3; ++K) EXPECT_LT(std::fabs(POS[K] / R - P[K - 1]), 1.0E-17L) << K;
  }
}

TEST(KeplerElements, ConversionSetsTheIterationCount) {
  KEPLEREQUATION(0.0L, 1.0L);
  ASSERT_EQ(NUMITERE, 2);
  TVECT3 POS, VEL;
  FROMKEPLERTOCART(TVECT3{{26554.0L, 0.74L, 63.4L}}, TVECT3{{0.0L, 0.0L, 10.0L}}, POS, VEL);
  EXPECT_GT(NUMITERE, 2);
}

TEST(KeplerElements, InclinationFloorForOrbitsInTheEquator) {
  struct CASE {
    const char* NAME;
    TVECT3 POS, VEL;
  };
  const CASE CASES[] = {
      {"prograde in the x-y plane", {{7000.0L, 0.0L, 0.0L}}, {{0.0L, 7.9L, 0.0L}}},
      {"retrograde in the x-y plane", {{7000.0L, 0.0L, 0.0L}}, {{0.0L, -7.9L, 0.0L}}},
      {"general point in the plane", {{-3000.0L, 6500.0L, 0.0L}}, {{-6.0L, -3.5L, 0.0L}}},
      {"tilt of 1E-13 rad", {{7000.0L, 0.0L, 0.0L}}, {{0.0L, 7.9L, 7.9E-13L}}},
  };
  for (const CASE& C : CASES) {
    SCOPED_TRACE(C.NAME);
    TVECT3 POSVAR, ANGVAR;
    FROMCARTTOKEPLER(C.POS, C.VEL, POSVAR, ANGVAR);
    EXPECT_EQ(POSVAR[3], 0.0L);
    EXPECT_TRUE(std::isfinite(POSVAR[1]));
    EXPECT_TRUE(std::isfinite(POSVAR[2]));
    EXPECT_TRUE(std::isfinite(ANGVAR[1]));  // meaningless, but a number
    // Exactly in the plane, the mean anomaly comes from 0/0.
    EXPECT_EQ(std::isnan(ANGVAR[3]), C.POS[3] == 0.0L && C.VEL[3] == 0.0L);
  }
  // Just above the floor the tilt is still measured, though sin i formed
  // from cos i has only a few digits left there: 1E-7 degrees (1.7E-9 rad)
  // comes back within some percent, its node within a degree.
  TVECT3 POS, VEL, POSVAR, ANGVAR;
  FROMKEPLERTOCART(TVECT3{{7000.0L, 0.1L, 1.0E-7L}}, TVECT3{{50.0L, 60.0L, 70.0L}}, POS, VEL);
  FROMCARTTOKEPLER(POS, VEL, POSVAR, ANGVAR);
  EXPECT_NEAR(static_cast<double>(POSVAR[3]), 1.0E-7, 5.0E-9);
  EXPECT_NEAR(static_cast<double>(ANGVAR[1]), 50.0, 1.0);
}

TEST(KeplerElements, NodeOfExactly180DegreesIsKept) {
  // Pole (0, -sin i, cos i) rotated: c = r x v = (0, 35000, 35000), node pi.
  TVECT3 POSVAR, ANGVAR;
  FROMCARTTOKEPLER(TVECT3{{7000.0L, 0.0L, 0.0L}}, TVECT3{{0.0L, 5.0L, -5.0L}}, POSVAR, ANGVAR);
  ASSERT_EQ(PI * RADGRA, 180.0L);
  EXPECT_EQ(ANGVAR[1], 180.0L);
  EXPECT_NEAR(static_cast<double>(POSVAR[3]), 45.0, 1.0E-12);
  // A mean anomaly at apogee comes back at one end of the range, inside it.
  TVECT3 POS, VEL;
  FROMKEPLERTOCART(TVECT3{{9000.0L, 0.2L, 30.0L}}, TVECT3{{10.0L, 20.0L, 180.0L}}, POS, VEL);
  FROMCARTTOKEPLER(POS, VEL, POSVAR, ANGVAR);
  EXPECT_LE(std::fabs(ANGVAR[3]), 180.0L);
  EXPECT_NEAR(static_cast<double>(std::fabs(ANGVAR[3])), 180.0, 1.0E-10);
}

TEST(KeplerElements, StatesOutsideTheEllipseGiveNaNWhereNoElementExists) {
  // mu/64 is exact, so r = mu/64 with speed 8 is exactly circular (Laplace
  // vector zero), and speed sqrt(128) exactly parabolic (energy zero).
  const long double R0 = GEOFM / 64.0L;
  struct CASE {
    const char* NAME;
    TVECT3 POS, VEL;
    bool A, E, I, OM, W, M;  // which outputs are numbers
  };
  const CASE CASES[] = {
      {"zero position", {{0.0L, 0.0L, 0.0L}}, {{1.0L, 2.0L, 3.0L}}, false, false, false, false, false, false},
      {"zero velocity", {{7000.0L, 1000.0L, 0.0L}}, {{0.0L, 0.0L, 0.0L}}, true, true, false, false, false, false},
      {"radial motion", {{7000.0L, 0.0L, 0.0L}}, {{3.0L, 0.0L, 0.0L}}, true, true, false, false, false, false},
      {"exactly circular, polar", {{0.0L, 0.0L, R0}}, {{8.0L, 0.0L, 0.0L}}, true, true, true, true, false, false},
      {"exactly parabolic", {{R0, 0.0L, 0.0L}}, {{0.0L, 8.0L, 8.0L}}, false, true, true, true, true, false},
      {"hyperbolic", {{7000.0L, 0.0L, 0.0L}}, {{0.0L, 12.0L, 1.0L}}, true, true, true, true, true, false},
  };
  for (const CASE& C : CASES) {
    SCOPED_TRACE(C.NAME);
    TVECT3 POSVAR, ANGVAR;
    FROMCARTTOKEPLER(C.POS, C.VEL, POSVAR, ANGVAR);
    EXPECT_EQ(std::isfinite(POSVAR[1]), C.A);
    EXPECT_EQ(std::isfinite(POSVAR[2]), C.E);
    EXPECT_EQ(std::isfinite(POSVAR[3]), C.I);
    EXPECT_EQ(std::isfinite(ANGVAR[1]), C.OM);
    EXPECT_EQ(std::isfinite(ANGVAR[2]), C.W);
    EXPECT_EQ(std::isfinite(ANGVAR[3]), C.M);
    if (!C.M) {
      EXPECT_TRUE(std::isnan(ANGVAR[3]));
    }
  }
  TVECT3 POSVAR, ANGVAR;
  // Circular: the rest of the elements are exact.
  FROMCARTTOKEPLER(TVECT3{{0.0L, 0.0L, R0}}, TVECT3{{8.0L, 0.0L, 0.0L}}, POSVAR, ANGVAR);
  EXPECT_EQ(POSVAR[1], R0);
  EXPECT_EQ(POSVAR[2], 0.0L);
  EXPECT_EQ(POSVAR[3], 90.0L);
  EXPECT_EQ(ANGVAR[1], 180.0L);
  // Zero velocity: the degenerate ellipse of the fall, a = r/2, e = 1.
  FROMCARTTOKEPLER(TVECT3{{7000.0L, 0.0L, 0.0L}}, TVECT3{{0.0L, 0.0L, 0.0L}}, POSVAR, ANGVAR);
  EXPECT_EQ(POSVAR[1], 3500.0L);
  EXPECT_EQ(POSVAR[2], 1.0L);
  // Hyperbola: a < 0 and p = a (1 - e^2) = c^2/mu.
  FROMCARTTOKEPLER(TVECT3{{7000.0L, 0.0L, 0.0L}}, TVECT3{{0.0L, 12.0L, 1.0L}}, POSVAR, ANGVAR);
  EXPECT_LT(POSVAR[1], 0.0L);
  EXPECT_GT(POSVAR[2], 1.0L);
  const long double C2 = 7000.0L * 7000.0L * (144.0L + 1.0L);
  EXPECT_LT(std::fabs(POSVAR[1] * (1.0L - POSVAR[2] * POSVAR[2]) / (C2 / GEOFM) - 1.0L), 1.0E-16L);
  EXPECT_EQ(ANGVAR[2], 0.0L);  // at the perigee, which lies on the x axis: node 0, perigee 0
}

TEST(KeplerElements, ElementsOfNoEllipseGiveANaNState) {
  const TVECT3 BAD[] = {{{7000.0L, 1.0L, 10.0L}},
                        {{7000.0L, 1.5L, 10.0L}},
                        {{7000.0L, -0.1L, 10.0L}},
                        {{0.0L, 0.1L, 10.0L}},
                        {{-7000.0L, 0.1L, 10.0L}},
                        {{std::nanl(""), 0.1L, 10.0L}}};
  for (const TVECT3& P : BAD) {
    KEPLEREQUATION(0.0L, 1.0L);
    TVECT3 POS, VEL;
    FROMKEPLERTOCART(P, TVECT3{{1.0L, 2.0L, 3.0L}}, POS, VEL);
    for (int K = 1; K <= 3; ++K) {
      EXPECT_TRUE(std::isnan(POS[K]));
      EXPECT_TRUE(std::isnan(VEL[K]));
    }
    EXPECT_EQ(NUMITERE, 2);  // the Kepler equation was not solved
  }
}

TEST(KeplerElements, OutputsMayAliasInputs) {
  TVECT3 A{{26554.0L, 0.74L, 63.4L}}, B{{280.0L, 270.0L, 10.0L}};
  TVECT3 POS, VEL;
  FROMKEPLERTOCART(A, B, POS, VEL);
  FROMKEPLERTOCART(A, B, A, B);
  for (int K = 1; K <= 3; ++K) {
    EXPECT_EQ(A[K], POS[K]);
    EXPECT_EQ(B[K], VEL[K]);
  }
  TVECT3 PV, AV;
  FROMCARTTOKEPLER(POS, VEL, PV, AV);
  FROMCARTTOKEPLER(POS, VEL, POS, VEL);
  for (int K = 1; K <= 3; ++K) {
    EXPECT_EQ(POS[K], PV[K]);
    EXPECT_EQ(VEL[K], AV[K]);
  }
}
