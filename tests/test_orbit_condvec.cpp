// Condition vectors: equator and meridian condition vectors to and from a
// Cartesian state, and the chapter of the listing that shows them.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <string>

#include <satastro/uncontyp.h>
#include <satastro/unforkep.h>
#include <satastro/unforvec.h>
#include "unjoblst.h"
#include "unjobwrt.h"

using namespace satastro;

namespace {

struct CONDVECT {
  long double DIST, VELT, THET, INCL, NODE, ARGU;
};

struct CASE {
  const char* NAME;
  CONDVECT C;
};

// Rising and falling, polar, retrograde, near the reference plane,
// hyperbolic, and angles outside [0, 2 pi).
const CASE CASES[] = {
    {"near-circular, low", {6878.0L, 7.6L, 0.001L, 51.6L * GRARAD, 30.0L * GRARAD, 40.0L * GRARAD}},
    {"eccentric, rising", {20000.0L, 5.5L, 0.6L, 63.4L * GRARAD, 280.0L * GRARAD, 100.0L * GRARAD}},
    {"falling", {15000.0L, 5.0L, -0.3L, 98.7L * GRARAD, 10.0L * GRARAD, 200.0L * GRARAD}},
    {"polar", {8000.0L, 7.0L, 0.2L, 0.5L * PI, 0.5L, 3.0L}},
    {"retrograde, angles beyond a turn", {9000.0L, 6.9L, -0.05L, 170.0L * GRARAD, -1.0L, 7.5L}},
    {"near the reference plane", {42164.0L, 3.07L, 0.01L, 1.0E-4L, 2.0L, 4.0L}},
    {"hyperbolic", {7000.0L, 12.0L, 0.4L, 30.0L * GRARAD, 1.0L, 2.0L}},
};

// The angle reduced to [0, 2 pi).
long double TURN(long double A) {
  long double R = std::fmod(A, PI22);
  return R < 0.0L ? R + PI22 : R;
}

// The difference of two angles in radians, reduced to (-pi, pi].
long double ANGLEDIFF(long double A, long double B) {
  long double D = std::fmod(A - B, PI22);
  if (D > PI) D -= PI22;
  if (D <= -PI) D += PI22;
  return D;
}

long double DOT(const TVECT3& A, const TVECT3& B) { return A[1] * B[1] + A[2] * B[2] + A[3] * B[3]; }
TVECT3 CROSS(const TVECT3& A, const TVECT3& B) {
  return TVECT3{{A[2] * B[3] - A[3] * B[2], A[3] * B[1] - A[1] * B[3], A[1] * B[2] - A[2] * B[1]}};
}
long double NORM(const TVECT3& A) { return std::sqrt(DOT(A, A)); }

// The vector with components 1, 2, 3 moved to positions 3, 1, 2: from the
// frame (z, x, y) of the meridian vector back to (x, y, z).
TVECT3 UNPERMUTE(const TVECT3& A) { return TVECT3{{A[2], A[3], A[1]}}; }

void EXPECTSAMEVECTOR(const CONDVECT& GOT, const CONDVECT& WANT) {
  EXPECT_LT(std::fabs(GOT.DIST / WANT.DIST - 1.0L), 1.0E-17L);
  EXPECT_LT(std::fabs(GOT.VELT / WANT.VELT - 1.0L), 1.0E-17L);
  // Inclination from its cosine: the error grows as 1/sin i.
  EXPECT_LT(std::fabs(GOT.INCL - WANT.INCL), 1.0E-17L / std::sin(WANT.INCL));
  const long double GOTANG[3] = {GOT.THET, GOT.NODE, GOT.ARGU};
  const long double WANTANG[3] = {WANT.THET, WANT.NODE, WANT.ARGU};
  for (int K = 0; K < 3; ++K) {
    EXPECT_GE(GOTANG[K], 0.0L) << K;
    EXPECT_LT(GOTANG[K], PI22) << K;
    EXPECT_LT(std::fabs(ANGLEDIFF(GOTANG[K], WANTANG[K])), 1.0E-13L) << K;
  }
}

}  // namespace

// ---------------------------------------------------------------- equator vector

TEST(EquatorConditionVector, StateHasTheGeometryOfTheVector) {
  for (const CASE& T : CASES) {
    SCOPED_TRACE(T.NAME);
    const CONDVECT& C = T.C;
    TVECT3 R, V;
    CONDTOCART(C.DIST, C.VELT, C.THET, C.INCL, C.NODE, C.ARGU, R, V);
    EXPECT_LT(std::fabs(NORM(R) / C.DIST - 1.0L), 1.0E-17L);
    EXPECT_LT(std::fabs(NORM(V) / C.VELT - 1.0L), 1.0E-17L);
    // theta: the angle of the velocity above the local horizontal.
    EXPECT_LT(std::fabs(DOT(R, V) / (C.DIST * C.VELT) - std::sin(C.THET)), 1.0E-17L);
    // The pole (sin i sin node, -sin i cos node, cos i) and the position at
    // the argument of latitude from the node (cos node, sin node, 0).
    const TVECT3 H = CROSS(R, V);
    const long double HN = NORM(H);
    EXPECT_LT(std::fabs(H[1] / HN - std::sin(C.INCL) * std::sin(C.NODE)), 1.0E-17L);
    EXPECT_LT(std::fabs(H[2] / HN + std::sin(C.INCL) * std::cos(C.NODE)), 1.0E-17L);
    EXPECT_LT(std::fabs(H[3] / HN - std::cos(C.INCL)), 1.0E-17L);
    EXPECT_LT(std::fabs((R[1] * std::cos(C.NODE) + R[2] * std::sin(C.NODE)) / C.DIST - std::cos(C.ARGU)), 1.0E-17L);
  }
}

TEST(EquatorConditionVector, RoundTripThroughTheState) {
  for (const CASE& T : CASES) {
    SCOPED_TRACE(T.NAME);
    const CONDVECT& C = T.C;
    TVECT3 R, V;
    CONDTOCART(C.DIST, C.VELT, C.THET, C.INCL, C.NODE, C.ARGU, R, V);
    CONDVECT B{};
    CARTTOCOND(R, V, B.DIST, B.VELT, B.THET, B.INCL, B.NODE, B.ARGU);
    EXPECTSAMEVECTOR(B, C);
    // Angles outside [0, 2 pi) come back reduced.
    EXPECT_LT(std::fabs(B.THET - TURN(C.THET)), 1.0E-13L);
  }
}

TEST(EquatorConditionVector, ThetaOfAFallingSatelliteIsJustBelowAFullTurn) {
  TVECT3 R, V;
  CONDTOCART(7000.0L, 7.5L, -1.0E-6L, 0.9L, 0.3L, 1.1L, R, V);
  long double DIST, VELT, THET, INCL, NODE, ARGU;
  CARTTOCOND(R, V, DIST, VELT, THET, INCL, NODE, ARGU);
  EXPECT_LT(THET, PI22);
  EXPECT_GT(THET, PI22 - 2.0E-6L);
  EXPECT_NEAR(static_cast<double>(THET - PI22), -1.0E-6, 1.0E-15);
}

TEST(EquatorConditionVector, ZeroThetaGivesAHorizontalVelocity) {
  TVECT3 R, V;
  CONDTOCART(7000.0L, 7.9L, 0.0L, 1.0L, 2.0L, 3.0L, R, V);
  EXPECT_LT(std::fabs(DOT(R, V)) / (NORM(R) * NORM(V)), 1.0E-18L);
}

TEST(EquatorConditionVector, ThetaIsThatOfTheKeplerStates) {
  // States from elements: theta equals the raw angle of the velocity above
  // the horizontal, whatever the side of the orbit.
  for (long double M : {-170.0L, -90.0L, -10.0L, 0.0L, 10.0L, 90.0L, 170.0L}) {
    TVECT3 R, V;
    FROMKEPLERTOCART(TVECT3{{26554.0L, 0.74L, 63.4L}}, TVECT3{{280.0L, 270.0L, M}}, R, V);
    long double DIST, VELT, THET, INCL, NODE, ARGU;
    CARTTOCOND(R, V, DIST, VELT, THET, INCL, NODE, ARGU);
    const long double RAW = std::atan2(DOT(R, V) / DIST, NORM(CROSS(R, V)) / DIST);
    EXPECT_LT(std::fabs(ANGLEDIFF(THET, RAW)), 1.0E-15L) << M;
    EXPECT_NEAR(static_cast<double>(INCL * RADGRA), 63.4, 1.0E-12) << M;
    EXPECT_NEAR(static_cast<double>(NODE * RADGRA), 280.0, 1.0E-12) << M;
  }
}

TEST(EquatorConditionVector, StatesInTheReferencePlaneGiveInclinationZero) {
  struct PLANECASE {
    const char* NAME;
    TVECT3 R, V;
  };
  const PLANECASE PLANE[] = {
      {"prograde", {{7000.0L, 0.0L, 0.0L}}, {{0.0L, 7.9L, 0.0L}}},
      {"retrograde", {{-3000.0L, 6500.0L, 0.0L}}, {{6.0L, 3.5L, 0.0L}}},
      {"tilt below the floor", {{7000.0L, 0.0L, 0.0L}}, {{0.0L, 7.9L, 7.9E-13L}}},
  };
  for (const PLANECASE& P : PLANE) {
    SCOPED_TRACE(P.NAME);
    long double DIST, VELT, THET, INCL, NODE, ARGU;
    CARTTOCOND(P.R, P.V, DIST, VELT, THET, INCL, NODE, ARGU);
    EXPECT_EQ(INCL, 0.0L);
    EXPECT_TRUE(std::isfinite(THET));
    EXPECT_TRUE(std::isfinite(NODE));
    EXPECT_TRUE(std::isfinite(ARGU));
    EXPECT_LT(std::fabs(DIST - NORM(P.R)), 1.0E-12L);
    // The meridian vector of the same state is well defined: i* = 90 deg.
    CARTTOCONZ(P.R, P.V, DIST, VELT, THET, INCL, NODE, ARGU);
    EXPECT_NEAR(static_cast<double>(INCL), static_cast<double>(PI / 2.0L), 1.0E-12);
  }
}

TEST(EquatorConditionVector, DegenerateStates) {
  // mu/64 is exact, so r = mu/64 with speed 8 is exactly circular.
  const long double R0 = GEOFM / 64.0L;
  long double DIST, VELT, THET, INCL, NODE, ARGU;
  CARTTOCOND(TVECT3{{0.0L, 0.0L, R0}}, TVECT3{{8.0L, 0.0L, 0.0L}}, DIST, VELT, THET, INCL, NODE, ARGU);
  EXPECT_EQ(DIST, R0);
  EXPECT_EQ(VELT, 8.0L);
  EXPECT_EQ(THET, 0.0L);
  EXPECT_FALSE(std::signbit(THET));
  EXPECT_EQ(INCL, PI / 2.0L);
  EXPECT_EQ(NODE, PI);
  EXPECT_EQ(ARGU, PI / 2.0L);

  struct NOPLANE {
    const char* NAME;
    TVECT3 R, V;
    long double DIST, VELT;
  };
  const NOPLANE CASES0[] = {
      {"zero position", {{0.0L, 0.0L, 0.0L}}, {{3.0L, 4.0L, 0.0L}}, 0.0L, 5.0L},
      {"zero velocity", {{3000.0L, 4000.0L, 0.0L}}, {{0.0L, 0.0L, 0.0L}}, 5000.0L, 0.0L},
      {"radial motion", {{3000.0L, 4000.0L, 0.0L}}, {{0.3L, 0.4L, 0.0L}}, 5000.0L, 0.5L},
  };
  for (const NOPLANE& C : CASES0) {
    SCOPED_TRACE(C.NAME);
    CARTTOCOND(C.R, C.V, DIST, VELT, THET, INCL, NODE, ARGU);
    EXPECT_EQ(DIST, C.DIST);
    EXPECT_NEAR(static_cast<double>(VELT), static_cast<double>(C.VELT), 1.0E-18);
    EXPECT_TRUE(std::isnan(THET));
    EXPECT_TRUE(std::isnan(INCL));
    EXPECT_TRUE(std::isnan(NODE));
    EXPECT_TRUE(std::isnan(ARGU));
  }
}

// ---------------------------------------------------------------- meridian vector

TEST(MeridianConditionVector, IsTheEquatorVectorOfThePermutedFrame) {
  for (const CASE& T : CASES) {
    SCOPED_TRACE(T.NAME);
    const CONDVECT& C = T.C;
    TVECT3 RZ, VZ, RD, VD;
    CONZTOCART(C.DIST, C.VELT, C.THET, C.INCL, C.NODE, C.ARGU, RZ, VZ);
    CONDTOCART(C.DIST, C.VELT, C.THET, C.INCL, C.NODE, C.ARGU, RD, VD);
    const TVECT3 RP = UNPERMUTE(RD), VP = UNPERMUTE(VD);
    for (int K = 1; K <= 3; ++K) {
      EXPECT_EQ(RZ[K], RP[K]) << K;
      EXPECT_EQ(VZ[K], VP[K]) << K;
    }
    CONDVECT Z{}, D{};
    CARTTOCONZ(RZ, VZ, Z.DIST, Z.VELT, Z.THET, Z.INCL, Z.NODE, Z.ARGU);
    CARTTOCOND(RD, VD, D.DIST, D.VELT, D.THET, D.INCL, D.NODE, D.ARGU);
    EXPECT_EQ(Z.DIST, D.DIST);
    EXPECT_EQ(Z.VELT, D.VELT);
    EXPECT_EQ(Z.THET, D.THET);
    EXPECT_EQ(Z.INCL, D.INCL);
    EXPECT_EQ(Z.NODE, D.NODE);
    EXPECT_EQ(Z.ARGU, D.ARGU);
    EXPECTSAMEVECTOR(Z, C);
  }
}

TEST(MeridianConditionVector, AnglesAreMeasuredFromTheYAndZAxes) {
  // i* from the y axis, the node counted from z towards x, u* from the node.
  const CONDVECT C{9000.0L, 6.5L, 0.1L, 0.7L, 1.2L, 2.5L};
  TVECT3 R, V;
  CONZTOCART(C.DIST, C.VELT, C.THET, C.INCL, C.NODE, C.ARGU, R, V);
  const TVECT3 H = CROSS(R, V);
  const long double HN = NORM(H);
  EXPECT_LT(std::fabs(H[2] / HN - std::cos(C.INCL)), 1.0E-17L);
  EXPECT_LT(std::fabs(H[3] / HN - std::sin(C.INCL) * std::sin(C.NODE)), 1.0E-17L);
  EXPECT_LT(std::fabs(H[1] / HN + std::sin(C.INCL) * std::cos(C.NODE)), 1.0E-17L);
  EXPECT_LT(std::fabs((R[3] * std::cos(C.NODE) + R[1] * std::sin(C.NODE)) / C.DIST - std::cos(C.ARGU)), 1.0E-17L);
}

// ---------------------------------------------------------------- chapter 11

TEST(ConditionVectorListing, RebuiltStatesPrintAsTheStatesOfTheElements) {
  for (int K = 1; K <= NUMEXAMPLES110; ++K) {
    SCOPED_TRACE(K);
    TVECT3 R, V, RE, VE, RM, VM;
    TOGETEXAMPLESTATE110(K, R, V);
    long double DIST, VELT, THET, INCL, NODE, ARGU;
    CARTTOCOND(R, V, DIST, VELT, THET, INCL, NODE, ARGU);
    CONDTOCART(DIST, VELT, THET, INCL, NODE, ARGU, RE, VE);
    CARTTOCONZ(R, V, DIST, VELT, THET, INCL, NODE, ARGU);
    CONZTOCART(DIST, VELT, THET, INCL, NODE, ARGU, RM, VM);
    for (int J = 1; J <= 3; ++J) {
      EXPECT_EQ(FIXEDTEXT(RE[J], 19, 3), FIXEDTEXT(R[J], 19, 3));
      EXPECT_EQ(FIXEDTEXT(RM[J], 19, 3), FIXEDTEXT(R[J], 19, 3));
      EXPECT_EQ(FIXEDTEXT(VE[J], 19, 6), FIXEDTEXT(V[J], 19, 6));
      EXPECT_EQ(FIXEDTEXT(VM[J], 19, 6), FIXEDTEXT(V[J], 19, 6));
      EXPECT_LT(std::fabs(RE[J] - R[J]), 1.0E-11L);
      EXPECT_LT(std::fabs(RM[J] - R[J]), 1.0E-11L);
    }
  }
  // Example 1 is 1.2 degrees from the equator, so nearly perpendicular to
  // the z-x plane.
  TVECT3 R, V;
  TOGETEXAMPLESTATE110(1, R, V);
  long double DIST, VELT, THET, INCL, NODE, ARGU;
  CARTTOCONZ(R, V, DIST, VELT, THET, INCL, NODE, ARGU);
  EXPECT_NEAR(static_cast<double>(INCL * RADGRA), 90.0, 1.5);
}
