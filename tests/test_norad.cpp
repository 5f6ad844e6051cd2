// NORAD mean elements <-> state by the intermediate orbit of the problem of
// two fixed centres: round trips, the rate of the mean motion, the secular
// rates against first-order J2 theory, the forward state against a numerical
// integration of the same field, and the degenerate inputs.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>

#include <satastro/unfordat.h>
#include <satastro/unfornor.h>
#include <satastro/unforkep.h>
#include <satastro/unmathfn.h>

using namespace satastro;

namespace {

// The field's constants, as the module holds them.
constexpr long double FM = 398600.448L;
constexpr long double RZ = 6378.137L;
constexpr long double CJ2 = 209.728850857L;
constexpr long double SIG = -0.0355889244242L;
constexpr long double DEG = PI / 180.0L;

struct ELEMENTS {
  long double AO, AU, AI, AE, AM, ANOB;
};

// The elements of the GORIZONT 25 set of the listing.
constexpr ELEMENTS GORIZONT{67.2109L, 58.1852L, 7.6381L, 0.0001479L, 145.7651L, 1.00284792L};
constexpr long double GORIZONTDN = -0.00000281L;

// Agreement of the forward state with the integrated field over a revolution.
constexpr long double TOLGEO = 1e-5L;  // km
constexpr long double TOLLEO = 1e-3L;
constexpr long double TOLHEO = 2e-4L;

struct STATE {
  TVECT3 X, V;
};

STATE FORWARD(const ELEMENTS& E, long double TE, long double TC, long double DNOB = 0.0L) {
  STATE S;
  FROMNORADTODESCART(TE, E.AO, E.AU, E.AI, E.AE, E.AM, E.ANOB, DNOB, TC, S.X, S.V);
  return S;
}

struct BACK {
  long double TEP, DNOB;
  ELEMENTS E;
};

BACK INVERSE(long double T, const STATE& S) {
  BACK B{};
  FROMDESCARTTONORAD(T, S.X, S.V, B.TEP, B.E.AO, B.E.AU, B.E.AI, B.E.AE, B.E.AM, B.E.ANOB, B.DNOB);
  return B;
}

// Difference of two angles in degrees, reduced to (-180, 180].
long double ANGDIFF(long double A, long double B) {
  long double D = std::fmod(A - B, 360.0L);
  if (D > 180.0L) D -= 360.0L;
  if (D <= -180.0L) D += 360.0L;
  return D;
}

long double NORM(const TVECT3& V) { return std::sqrt(V[1] * V[1] + V[2] * V[2] + V[3] * V[3]); }

long double DISTANCE(const TVECT3& A, const TVECT3& B) {
  TVECT3 D;
  for (int I = 1; I <= 3; ++I) D[I] = A[I] - B[I];
  return NORM(D);
}

// The spheroidal coordinate rho of a position.
long double RHO(const TVECT3& X) {
  const long double Z = X[3] - SIG * CJ2;
  const long double D = X[1] * X[1] + X[2] * X[2] + Z * Z - CJ2 * CJ2;
  return std::sqrt((D + std::sqrt(4.0L * CJ2 * CJ2 * Z * Z + D * D)) / 2.0L);
}

// The field of the generalized problem of two fixed centres, written
// independently of the module: two complex masses mu (1 +- i sigma)/2 on the
// z axis at c (sigma +- i). Its potential is real, and equals
// mu (rho - sigma c eta) / (rho^2 + c^2 eta^2).
using CPLX = std::complex<long double>;
const CPLX MASS(FM / 2.0L, FM * SIG / 2.0L);
const CPLX ZCENTRE(CJ2 * SIG, CJ2);

long double POTENTIAL(const TVECT3& X) {
  const CPLX DZ = CPLX(X[3], 0.0L) - ZCENTRE;
  return 2.0L * std::real(MASS / std::sqrt(CPLX(X[1] * X[1] + X[2] * X[2], 0.0L) + DZ * DZ));
}

long double SPHEROIDALPOTENTIAL(const TVECT3& X) {
  const long double RHOX = RHO(X);
  const long double ETA = (X[3] - SIG * CJ2) / RHOX;
  return FM * (RHOX - SIG * CJ2 * ETA) / (RHOX * RHOX + CJ2 * CJ2 * ETA * ETA);
}

TVECT3 ACCELERATION(const TVECT3& X) {
  const CPLX DZ = CPLX(X[3], 0.0L) - ZCENTRE;
  const CPLX R2 = CPLX(X[1] * X[1] + X[2] * X[2], 0.0L) + DZ * DZ;
  const CPLX F = -MASS / (R2 * std::sqrt(R2));
  TVECT3 A;
  A[1] = 2.0L * std::real(F * X[1]);
  A[2] = 2.0L * std::real(F * X[2]);
  A[3] = 2.0L * std::real(F * DZ);
  return A;
}

// One classical fourth-order Runge-Kutta step of the motion in that field.
void RK4STEP(STATE& S, long double H) {
  auto DERIV = [](const STATE& Y) {
    STATE D;
    D.X = Y.V;
    D.V = ACCELERATION(Y.X);
    return D;
  };
  auto AXPY = [](const STATE& Y, long double A, const STATE& D) {
    STATE R;
    for (int I = 1; I <= 3; ++I) {
      R.X[I] = Y.X[I] + A * D.X[I];
      R.V[I] = Y.V[I] + A * D.V[I];
    }
    return R;
  };
  const STATE K1 = DERIV(S);
  const STATE K2 = DERIV(AXPY(S, H / 2.0L, K1));
  const STATE K3 = DERIV(AXPY(S, H / 2.0L, K2));
  const STATE K4 = DERIV(AXPY(S, H, K3));
  for (int I = 1; I <= 3; ++I) {
    S.X[I] += H / 6.0L * (K1.X[I] + 2.0L * K2.X[I] + 2.0L * K3.X[I] + K4.X[I]);
    S.V[I] += H / 6.0L * (K1.V[I] + 2.0L * K2.V[I] + 2.0L * K3.V[I] + K4.V[I]);
  }
}

// The epoch of the listing's set: day 167.63115611 of 2004, UTC.
long double GORIZONTEPOCH() { return 167.63115611L + (FROMDATETOMJD(1, 1, 4, 3, 0, 0.0L) - 1.0L); }

}  // namespace

// ------------------------------------------------------------- round trips

TEST(NoradElements, ListingSetAtItsEpochAndBack) {
  const long double TE = GORIZONTEPOCH();
  const STATE S = FORWARD(GORIZONT, TE, TE, GORIZONTDN);
  // A near-geostationary orbit: a0 = (mu/n^2)^(1/3) close to 42161 km, the
  // satellite about 42166 km from the centre.
  COEFTYPE C;
  ELEMC(GORIZONT.AI, GORIZONT.AE, GORIZONT.ANOB, C);
  EXPECT_NEAR(static_cast<double>(-C[1] / C[5]), 42161.09, 0.01);
  EXPECT_NEAR(static_cast<double>(NORM(S.X)), 42166.3, 0.1);
  const long double LAMBDA = C[40];
  EXPECT_NEAR(static_cast<double>(LAMBDA), -8.55e-10, 0.01e-10);

  const BACK B = INVERSE(TE, S);
  EXPECT_EQ(B.TEP, TE);
  EXPECT_EQ(B.DNOB, 0.0L);
  EXPECT_FALSE(std::signbit(B.DNOB));
  // The perigee of an orbit with e = 1.5E-4 is fixed only to about 1E-8 rad by
  // the 1E-12 with which the two series agree on e.
  EXPECT_NEAR(static_cast<double>(ANGDIFF(B.E.AO, GORIZONT.AO)), 0.0, 2e-6);
  EXPECT_NEAR(static_cast<double>(ANGDIFF(B.E.AM, GORIZONT.AM)), 0.0, 2e-6);
  EXPECT_NEAR(static_cast<double>(ANGDIFF(B.E.AU, GORIZONT.AU)), 0.0, 1e-7);
  EXPECT_NEAR(static_cast<double>(B.E.AI - GORIZONT.AI), 0.0, 1e-8);
  EXPECT_NEAR(static_cast<double>(B.E.AE - GORIZONT.AE), 0.0, 1e-11);
  // The mean motion comes back as the rate of the mean anomaly, n/(1 - lambda):
  // its relative change is lambda, well above the agreement of 1E-11.
  EXPECT_NEAR(static_cast<double>(B.E.ANOB / (GORIZONT.ANOB / (1.0L - LAMBDA)) - 1.0L), 0.0, 1e-11);
  EXPECT_NEAR(static_cast<double>(B.E.ANOB / GORIZONT.ANOB - 1.0L), static_cast<double>(LAMBDA), 1e-11);
}

// Orbits through elements -> state -> elements, with angles away from the
// apsides and the extreme latitudes (there see TurningPointsStayFinite). The
// tolerances follow the agreement of the two truncated series, which falls
// with the size of c/a: low orbits come back less closely than high ones,
// and the perigee of a nearly circular orbit least of all.
TEST(NoradElements, RoundTripTable) {
  struct CASE {
    const char* NAME;
    ELEMENTS E;
    long double ANGTOL, ITOL, ETOL, NTOL;
  };
  const CASE CASES[] = {
      {"low, nearly circular", {30.0L, 40.0L, 51.6L, 0.001L, 50.0L, 15.5L}, 2e-3L, 1e-7L, 3e-8L, 5e-8L},
      {"sun-synchronous, retrograde", {100.0L, 300.0L, 98.7L, 0.01L, 120.0L, 14.2L}, 2e-4L, 1e-6L, 2e-8L, 5e-8L},
      {"eccentric, critical inclination", {270.0L, 40.0L, 63.4L, 0.3L, 120.0L, 2.006L}, 1e-7L, 1e-7L, 1e-9L, 1e-9L},
      {"retrograde, eccentric", {5.0L, 10.0L, 150.0L, 0.05L, 60.0L, 3.0L}, 2e-6L, 1e-7L, 1e-9L, 2e-9L},
      {"eccentric low", {200.0L, 250.0L, 40.0L, 0.1L, 300.0L, 13.0L}, 2e-5L, 2e-6L, 1e-8L, 3e-8L},
  };
  for (const CASE& K : CASES) {
    SCOPED_TRACE(K.NAME);
    COEFTYPE C;
    ELEMC(K.E.AI, K.E.AE, K.E.ANOB, C);
    const STATE S = FORWARD(K.E, 50000.0L, 50000.0L);
    const BACK B = INVERSE(50000.0L, S);
    EXPECT_NEAR(static_cast<double>(ANGDIFF(B.E.AO, K.E.AO)), 0.0, static_cast<double>(K.ANGTOL));
    EXPECT_NEAR(static_cast<double>(ANGDIFF(B.E.AU, K.E.AU)), 0.0, static_cast<double>(K.ANGTOL));
    EXPECT_NEAR(static_cast<double>(ANGDIFF(B.E.AM, K.E.AM)), 0.0, static_cast<double>(K.ANGTOL));
    // Argument of perigee plus mean anomaly is fixed much better than either.
    EXPECT_NEAR(static_cast<double>(ANGDIFF(B.E.AO + B.E.AM, K.E.AO + K.E.AM)), 0.0, 2e-5);
    EXPECT_NEAR(static_cast<double>(B.E.AI - K.E.AI), 0.0, static_cast<double>(K.ITOL));
    EXPECT_NEAR(static_cast<double>(B.E.AE - K.E.AE), 0.0, static_cast<double>(K.ETOL));
    EXPECT_NEAR(static_cast<double>(B.E.ANOB * (1.0L - C[40]) / K.E.ANOB - 1.0L), 0.0,
                static_cast<double>(K.NTOL));
    for (long double A : {B.E.AO, B.E.AU, B.E.AM}) {
      EXPECT_GE(A, 0.0L);
      EXPECT_LE(A, 360.0L);
    }
    // A retrograde orbit: alpha3 and cos i negative, inclination above 90.
    const bool RETRO = K.E.AI > 90.0L;
    EXPECT_EQ(C[7] < 0.0L, RETRO);
    EXPECT_EQ(C[11] < 0.0L, RETRO);
    EXPECT_EQ(B.E.AI > 90.0L, RETRO);
  }
}

// The secular rates of the node and the perigee against the first-order
// theory of the zonal harmonic J2 that the field carries: the quadrupole of
// the two complex masses is J2 R^2 = c^2 (1 + sigma^2). The two agree to the
// order of J2 itself (below 0.3 %); a wrong sign or factor in the node or
// anomaly coefficients does not.
TEST(NoradElements, SecularRatesAgreeWithFirstOrderJ2) {
  const long double J2 = CJ2 * CJ2 * (1.0L + SIG * SIG) / (RZ * RZ);
  struct CASE {
    long double AI, AE, ANOB;
  };
  const CASE CASES[] = {{7.6381L, 0.0001479L, 1.00284792L}, {51.6L, 0.001L, 15.5L},
                        {98.7L, 0.01L, 14.2L},             {150.0L, 0.05L, 3.0L},
                        {28.5L, 0.7L, 2.25L},              {40.0L, 0.1L, 13.0L}};
  for (const CASE& K : CASES) {
    SCOPED_TRACE(static_cast<double>(K.AI));
    COEFTYPE C;
    ELEMC(K.AI, K.AE, K.ANOB, C);
    const long double A = -C[1] / C[5];
    const long double P = A * (1.0L - K.AE * K.AE);
    const long double CI = std::cos(K.AI * DEG);
    const long double F = C[41] * J2 * (RZ / P) * (RZ / P);
    const long double NODERATE = -1.5L * F * CI;
    const long double PERIGEERATE = 0.75L * F * (5.0L * CI * CI - 1.0L);
    EXPECT_NEAR(static_cast<double>(C[44] / NODERATE), 1.0, 3e-3);
    EXPECT_NEAR(static_cast<double>(C[43] / PERIGEERATE), 1.0, 3e-3);
  }
}

// ------------------------------------------------- the forward model itself

// The states of FROMNORADTODESCART along one revolution against a numerical
// integration of the motion in the field, started from its state at the
// epoch and compared every eighth of the revolution (so that periodic terms
// count, not only the secular rates). A wrong coefficient of first order in
// (c/a)^2 would put them kilometres apart; the truncated series leave well
// under a metre (about 0.3 m for the low orbits, below 1 mm at the
// geostationary one).
TEST(NoradElements, ForwardFollowsTheFieldOfTwoFixedCentres) {
  // The complex-mass potential is the field of the module.
  for (const TVECT3& X : {TVECT3{7000.0L, 1000.0L, -3000.0L}, TVECT3{0.0L, 0.0L, 42164.0L},
                          TVECT3{-6500.0L, 2000.0L, 10.0L}}) {
    EXPECT_NEAR(static_cast<double>(POTENTIAL(X) / SPHEROIDALPOTENTIAL(X) - 1.0L), 0.0, 1e-17);
  }
  struct CASE {
    ELEMENTS E;
    long double TOL;  // km
  };
  const CASE CASES[] = {
      {GORIZONT, TOLGEO},
      {{30.0L, 40.0L, 51.6L, 0.001L, 50.0L, 15.5L}, TOLLEO},
      {{100.0L, 300.0L, 98.7L, 0.01L, 10.0L, 14.2L}, TOLLEO},
      {{200.0L, 250.0L, 40.0L, 0.1L, 300.0L, 13.0L}, TOLLEO},
      {{270.0L, 40.0L, 63.4L, 0.1L, 350.0L, 2.006L}, TOLHEO},
      {{5.0L, 10.0L, 150.0L, 0.05L, 60.0L, 3.0L}, TOLHEO},
  };
  for (const CASE& K : CASES) {
    SCOPED_TRACE(static_cast<double>(K.E.AI));
    const long double PERIOD = 86400.0L / K.E.ANOB;  // s
    const int NSTEP = 2000, NCHECK = 8;
    const long double H = PERIOD / NSTEP;
    STATE S = FORWARD(K.E, 0.0L, 0.0L);
    for (int I = 1; I <= NSTEP; ++I) {
      RK4STEP(S, H);
      if (I % (NSTEP / NCHECK) != 0) continue;
      const STATE T = FORWARD(K.E, 0.0L, I * H / 86400.0L);
      EXPECT_LT(DISTANCE(S.X, T.X), K.TOL) << "step " << I;
      EXPECT_LT(DISTANCE(S.V, T.V), K.TOL * K.E.ANOB * 2.0L * PI / 86400.0L * 3.0L) << "step " << I;
    }
  }
}

// ALEI inverts ELEMC: the integrals that ELEMC forms from (i, e, n) give back
// the semi-major axis, eccentricity, inclination, the roots of the eta-motion
// and the mean motion.
TEST(NoradElements, IntegralsGiveBackTheOrbit) {
  struct CASE {
    long double AI, AE, ANOB;
  };
  const CASE CASES[] = {{7.6381L, 0.0001479L, 1.00284792L}, {51.6L, 0.001L, 15.5L},
                        {98.7L, 0.01L, 14.2L},             {150.0L, 0.05L, 3.0L},
                        {28.5L, 0.7L, 2.25L},              {40.0L, 0.1L, 13.0L}};
  for (const CASE& K : CASES) {
    SCOPED_TRACE(static_cast<double>(K.AI));
    COEFTYPE C;
    ELEMC(K.AI, K.AE, K.ANOB, C);
    COEFTYPE B;
    for (int I = 1; I <= 7; ++I) B[I] = C[I];
    ALEI(B);
    EXPECT_NEAR(static_cast<double>(B[8] / C[8] - 1.0L), 0.0, 1e-13);  // a
    EXPECT_NEAR(static_cast<double>(B[9] - C[9]), 0.0, 1e-10);         // e
    EXPECT_NEAR(static_cast<double>(B[31] - C[31]), 0.0, 1e-10);       // e a / a0
    // The roots agree closely; sin i is formed from the upper root by a
    // shorter series than ELEMC's iteration, and agrees to some 1E-9.
    for (int I = 12; I <= 13; ++I) EXPECT_NEAR(static_cast<double>(B[I] - C[I]), 0.0, 1e-10) << I;
    for (int I = 10; I <= 11; ++I) EXPECT_NEAR(static_cast<double>(B[I] - C[I]), 0.0, 1e-8) << I;
    EXPECT_NEAR(static_cast<double>(B[41] / C[41] - 1.0L), 0.0, 1e-17);  // n, from alpha1 alone
  }
}

// DNOB acts on the mean anomaly alone, by pi DNOB (TC - TE)^2 radians.
TEST(NoradElements, MeanMotionRateShiftsOnlyTheMeanAnomaly) {
  const long double TE = GORIZONTEPOCH();
  // At the epoch it has no effect at all.
  const STATE A0 = FORWARD(GORIZONT, TE, TE, GORIZONTDN);
  const STATE B0 = FORWARD(GORIZONT, TE, TE, 0.0L);
  for (int I = 1; I <= 3; ++I) {
    EXPECT_EQ(A0.X[I], B0.X[I]);
    EXPECT_EQ(A0.V[I], B0.V[I]);
  }
  for (long double DT : {1.0L, -2.5L, 10.0L}) {
    SCOPED_TRACE(static_cast<double>(DT));
    const long double SHIFT = PI * GORIZONTDN * DT * DT;  // rad
    if (DT == 1.0L) {
      EXPECT_NEAR(static_cast<double>(SHIFT), -8.83e-6, 0.01e-6);
    }
    const STATE A = FORWARD(GORIZONT, TE, TE + DT, GORIZONTDN);
    ELEMENTS MOVED = GORIZONT;
    MOVED.AM = GORIZONT.AM + SHIFT / DEG;
    const STATE B = FORWARD(MOVED, TE, TE + DT, 0.0L);
    EXPECT_LT(DISTANCE(A.X, B.X), 1e-9L);
    EXPECT_LT(DISTANCE(A.V, B.V), 1e-13L);
    // and it does move the satellite along its track by about r * shift.
    const STATE U = FORWARD(GORIZONT, TE, TE + DT, 0.0L);
    EXPECT_NEAR(static_cast<double>(DISTANCE(A.X, U.X) / (NORM(U.X) * std::fabs(SHIFT))), 1.0, 1e-3);
  }
}

// Shortly after the perigee of a very eccentric orbit the true anomaly runs
// more than a quarter turn ahead of the eccentric one (from e = 0.943 on).
// The satellite must still be on the side of the two-body ellipse of the
// same elements, not half a revolution away from it; what remains is the
// lag of the capped substitution, largest close to the perigee.
TEST(NoradElements, VeryEccentricOrbitAfterPerigee) {
  struct CASE {
    long double AE, AM, TOLDEG;
  };
  const CASE CASES[] = {{0.95L, 5.0L, 2.0L}, {0.95L, 10.0L, 0.05L}, {0.97L, 3.0L, 5.0L},
                        {0.97L, 5.0L, 1.5L}, {0.97L, 10.0L, 0.05L}};
  for (const CASE& K : CASES) {
    SCOPED_TRACE(static_cast<double>(K.AE * 1000.0L + K.AM));
    // Perigee 8000 km from the centre.
    const long double A = 8000.0L / (1.0L - K.AE);
    const long double ANOB = std::sqrt(FM / (A * A * A)) * 86400.0L / (2.0L * PI);
    const ELEMENTS E{30.0L, 40.0L, 63.4L, K.AE, K.AM, ANOB};
    const STATE S = FORWARD(E, 0.0L, 0.0L);
    TVECT3 POSVAR{{A, K.AE, E.AI}}, ANGVAR{{E.AU, E.AO, E.AM}}, XK, VK;
    FROMKEPLERTOCART(POSVAR, ANGVAR, XK, VK);
    const long double COSANG =
        (S.X[1] * XK[1] + S.X[2] * XK[2] + S.X[3] * XK[3]) / (NORM(S.X) * NORM(XK));
    EXPECT_GT(COSANG, std::cos(K.TOLDEG * DEG));
  }
}

// With e = 0 the rho-motion stands still at rho = a.
TEST(NoradElements, CircularOrbitKeepsRhoAtA) {
  const ELEMENTS E{0.0L, 10.0L, 45.0L, 0.0L, 0.0L, 3.0L};
  COEFTYPE C;
  ELEMC(E.AI, E.AE, E.ANOB, C);
  for (int K : {14, 22, 23, 24, 25, 31, 33, 34}) EXPECT_EQ(C[K], 0.0L) << K;
  for (long double M : {0.0L, 77.0L, 181.0L, 300.0L}) {
    ELEMENTS EM = E;
    EM.AM = M;
    const STATE S = FORWARD(EM, 0.0L, 0.0L);
    EXPECT_NEAR(static_cast<double>(RHO(S.X) / C[8] - 1.0L), 0.0, 1e-17);
  }
}

// Near the apsides of an eccentric orbit and at the extreme latitudes the
// arguments of the square roots for sin E, sin v and sin psi come out slightly
// negative (to -5E-9 here): they count as 0, the method's limit, and the
// angles stay finite and close.
TEST(NoradElements, TurningPointsStayFinite) {
  const ELEMENTS CASES[] = {
      {90.0L, 10.0L, 45.0L, 0.3L, 0.0L, 3.0L},     // perigee at the northernmost point
      {90.0L, 10.0L, 45.0L, 0.3L, 180.0L, 3.0L},   // apogee at the southernmost point
      {0.0L, 10.0L, 45.0L, 0.3L, 180.0L, 3.0L},    // apogee on the equator
      {90.0L, 10.0L, 45.0L, 0.01L, 0.0L, 15.0L},   // low orbit
      {90.0L, 10.0L, 60.0L, 0.1L, 180.0L, 15.0L},  // low orbit, apogee
  };
  for (const ELEMENTS& E : CASES) {
    SCOPED_TRACE(static_cast<double>(E.AM));
    const BACK B = INVERSE(0.0L, FORWARD(E, 0.0L, 0.0L));
    EXPECT_NEAR(static_cast<double>(ANGDIFF(B.E.AO, E.AO)), 0.0, 5e-3);
    EXPECT_NEAR(static_cast<double>(ANGDIFF(B.E.AU, E.AU)), 0.0, 5e-3);
    EXPECT_NEAR(static_cast<double>(ANGDIFF(B.E.AM, E.AM)), 0.0, 5e-3);
    EXPECT_NEAR(static_cast<double>(B.E.AI - E.AI), 0.0, 1e-6);
    EXPECT_NEAR(static_cast<double>(B.E.AE - E.AE), 0.0, 1e-8);
  }
}

// ------------------------------------------------------ degenerate inputs

TEST(NoradElements, ForwardOutsideTheDomainGivesNaN) {
  const ELEMENTS CASES[] = {
      {20.0L, 30.0L, 0.0L, 0.01L, 40.0L, 3.0L},     // equatorial
      {20.0L, 30.0L, 180.0L, 0.01L, 40.0L, 3.0L},   // equatorial, retrograde
      {20.0L, 30.0L, -10.0L, 0.01L, 40.0L, 3.0L},   // negative sine of inclination
      {20.0L, 30.0L, 45.0L, 1.0L, 40.0L, 3.0L},     // parabolic
      {20.0L, 30.0L, 45.0L, -0.1L, 40.0L, 3.0L},    // negative eccentricity
      {20.0L, 30.0L, 45.0L, 0.01L, 40.0L, 0.0L},    // no mean motion
      {20.0L, 30.0L, 45.0L, 0.01L, 40.0L, -3.0L},   // negative mean motion
      {20.0L, 30.0L, 45.0L, std::numeric_limits<long double>::quiet_NaN(), 40.0L, 3.0L},
  };
  for (const ELEMENTS& E : CASES) {
    SCOPED_TRACE(static_cast<double>(E.AI));
    const STATE S = FORWARD(E, 0.0L, 1.0L);
    for (int I = 1; I <= 3; ++I) {
      EXPECT_TRUE(std::isnan(S.X[I]));
      EXPECT_TRUE(std::isnan(S.V[I]));
    }
  }
  // Just inside: a small inclination still gives a state.
  const STATE S = FORWARD({20.0L, 30.0L, 0.01L, 0.01L, 40.0L, 3.0L}, 0.0L, 1.0L);
  EXPECT_TRUE(std::isfinite(NORM(S.X)) && std::isfinite(NORM(S.V)));
}

TEST(NoradElements, InverseOfDegenerateStates) {
  const long double NAN80 = std::numeric_limits<long double>::quiet_NaN();
  auto ALLNAN = [](const BACK& B) {
    return std::isnan(B.E.AO) && std::isnan(B.E.AU) && std::isnan(B.E.AI) && std::isnan(B.E.AE) &&
           std::isnan(B.E.AM) && std::isnan(B.E.ANOB);
  };
  // Not bound: escape speed and more; not finite.
  const STATE HYPERBOLIC{{7000.0L, 0.0L, 1000.0L}, {0.0L, 11.0L, 1.0L}};
  const STATE NONFINITE{{7000.0L, NAN80, 1000.0L}, {0.0L, 7.5L, 1.0L}};
  const STATE INFINITE{{7000.0L, 0.0L, 1000.0L}, {0.0L, std::numeric_limits<long double>::infinity(), 1.0L}};
  for (const STATE& S : {HYPERBOLIC, NONFINITE, INFINITE}) {
    const BACK B = INVERSE(123.0L, S);
    EXPECT_TRUE(ALLNAN(B));
    EXPECT_EQ(B.TEP, 123.0L);
    EXPECT_EQ(B.DNOB, 0.0L);
  }
  // An equatorial state (in the field's centre plane, moving in it): no node
  // and no latitude angle; eccentricity and mean motion are still found.
  const long double Z0 = SIG * CJ2;
  const STATE EQUATORIAL{{42164.0L, 0.0L, Z0}, {0.0L, 3.0747L, 0.0L}};
  const BACK E = INVERSE(0.0L, EQUATORIAL);
  EXPECT_TRUE(std::isnan(E.E.AO) && std::isnan(E.E.AU) && std::isnan(E.E.AI) && std::isnan(E.E.AM));
  EXPECT_NEAR(static_cast<double>(E.E.ANOB), 1.0, 0.01);
  EXPECT_LT(E.E.AE, 0.01L);
}

// A state for which the eccentricity comes out exactly 0 (found by a search
// around a circular orbit of inclination 45 degrees and 3 revolutions a day):
// no perigee, so argument of perigee and mean anomaly are NaN; node,
// inclination and mean motion are returned.
TEST(NoradElements, ExactlyCircularStateHasNoPerigee) {
  const STATE S{{0x9.c405c6ea8f2e04ap+11L, 0xd.befe207555f149p+8L, -0xe.ed60670f0f5921cp-1L},
                {-0x8.af91bc4798f37dcp-4L, 0xc.57694f349066603p-2L, 0xc.884935d6f3e0ba6p-2L}};
  const BACK B = INVERSE(0.0L, S);
#if defined(SATASTRO_X87_MATH)
  ASSERT_EQ(B.E.AE, 0.0L);
#else
  if (B.E.AE != 0.0L) GTEST_SKIP() << "the search was made with the x87 functions";
#endif
  EXPECT_TRUE(std::isnan(B.E.AO));
  EXPECT_TRUE(std::isnan(B.E.AM));
  EXPECT_NEAR(static_cast<double>(ANGDIFF(B.E.AU, 10.0L)), 0.0, 1e-6);
  EXPECT_NEAR(static_cast<double>(B.E.AI), 45.0, 1e-6);
  EXPECT_NEAR(static_cast<double>(B.E.ANOB), 3.0, 1e-6);
}
