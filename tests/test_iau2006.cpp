// The IAU 2006/2000A Earth orientation (iau2006.h) against ERFA on a
// sample of moments 1900-2100, the cache of one moment, and the degenerate
// inputs.
#include <gtest/gtest.h>
#include <erfa.h>

#include <cmath>
#include <limits>
#include <vector>

#include <satastro/iau2006.h>
#include <satastro/uncontyp.h>
#include <satastro/unforfun.h>

using namespace satastro;

namespace {

constexpr double MJDZERO = 2400000.5;
// One microarcsecond, rad.
constexpr long double UAS = 4.8481368110953599359e-12L;

// TT moments from 1900 January 1 (MJD 15020) to 2100 January 1 (MJD
// 88069) at uneven fractions of the day, and J2000.0. Each is a double on
// a grid of 2^-16 day, so the 80-bit code and ERFA see the same moment and
// its difference from J2000.0 is exact in both.
std::vector<double> MOMENTS() {
  std::vector<double> m;
  for (int k = 0; k <= 120; ++k) m.push_back(15020.0 + 608.75 * k + (k % 11) * 1117.0 / 65536.0);
  m.push_back(51544.5);
  return m;
}

long double CENT(double tt) { return CENTURIES(static_cast<long double>(tt)); }

// The largest difference of the elements of an 80-bit matrix and ERFA's.
long double MAXDIFF(const TMATR33& a, double b[3][3]) {
  long double d = 0.0L;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) d = std::fmax(d, std::fabs(a[i + 1][j + 1] - static_cast<long double>(b[i][j])));
  return d;
}

long double ANGLEDIFF(long double a, long double b) {
  long double d = std::fmod(a - b, PI22);
  if (d > PI) d -= PI22;
  if (d <= -PI) d += PI22;
  return d;
}

// The pole, UT1 - TT and the celestial pole offsets of a moment: made-up
// values of the size of the real ones (0.1-0.5", tens of seconds, 0.3 mas).
struct EOPSAMPLE {
  double xp, yp, dx, dy, ut1;  // rad, rad, rad, rad, MJD UT1
};
EOPSAMPLE EOPAT(double tt, int k) {
  const double as = 4.848136811095359935899141e-6;  // rad per arcsecond
  return {(0.03 + 0.2 * std::sin(0.7 * k)) * as, (0.35 + 0.1 * std::cos(0.3 * k)) * as,
          0.3e-3 * std::sin(1.1 * k) * as, -0.2e-3 * std::cos(0.9 * k) * as, tt - (48 + k % 13) / 65536.0};
}

}  // namespace

// Each routine against its ERFA counterpart. The bounds are what limits
// the agreement: ERFA's doubles (1e-16 rad, 2e-5 microarcseconds) where
// both evaluate the same expression; where the models' series differ,
// the published rounding of the R06 tables (0.01 microarcsecond per term)
// and ERFA's own planetary arguments (MHB 2000's for l, F, D, Om and
// Neptune instead of the Conventions' 2003 ones).
TEST(Iau2006Erfa, RoutinesAgreeOnTheSample) {
  long double worst_fw = 0, worst_nut = 0, worst_pnm = 0, worst_xy = 0, worst_s = 0, worst_era = 0, worst_sp = 0;
  long double worst_eo = 0, worst_eoseries = 0;
  for (double tt : MOMENTS()) {
    const long double T = CENT(tt);
    long double gamb, phib, psib, epsa;
    PRECFW06(T, gamb, phib, psib, epsa);
    double eg, ep, es, ee;
    eraPfw06(MJDZERO, tt, &eg, &ep, &es, &ee);
    worst_fw = std::fmax(worst_fw, std::fmax(std::fmax(std::fabs(gamb - eg), std::fabs(phib - ep)),
                                             std::fmax(std::fabs(psib - es), std::fabs(epsa - ee))));
    EXPECT_NEAR(static_cast<double>(OBLIQ06(T)), eraObl06(MJDZERO, tt), 1e-15) << tt;

    long double dpsi, deps;
    NUT06A(T, dpsi, deps);
    double edp, ede;
    eraNut06a(MJDZERO, tt, &edp, &ede);
    worst_nut = std::fmax(worst_nut, std::fmax(std::fabs(dpsi - edp), std::fabs(deps - ede)));

    TMATR33 npb;
    PNMATR06A(T, npb);
    double enpb[3][3];
    eraPnm06a(MJDZERO, tt, enpb);
    worst_pnm = std::fmax(worst_pnm, MAXDIFF(npb, enpb));

    long double x, y;
    CIPXYFROMMATR(npb, x, y);
    const long double s = CIOLOCS06(T, x, y);
    double ex, ey, esx;
    eraXys06a(MJDZERO, tt, &ex, &ey, &esx);
    worst_xy = std::fmax(worst_xy, std::fmax(std::fabs(x - ex), std::fabs(y - ey)));
    worst_s = std::fmax(worst_s, std::fabs(s - esx));

    const long double eo = EORS06(npb, s);
    worst_eo = std::fmax(worst_eo, std::fabs(eo - eraEo06a(MJDZERO, tt)));
    worst_eoseries = std::fmax(worst_eoseries, std::fabs(EOSERIES06(T, dpsi, epsa) - eo));

    const double ut1 = tt - 0.0009765625;  // 84 s
    worst_era = std::fmax(worst_era, std::fabs(ANGLEDIFF(ERA00(ut1), eraEra00(2451545.0, ut1 - 51544.5))));
    const long double era = ERA00(ut1);
    EXPECT_GE(era, 0.0L);
    EXPECT_LT(era, PI22);
    worst_sp = std::fmax(worst_sp, std::fabs(TIOLOCSP00(T) - eraSp00(MJDZERO, tt)));
  }
  EXPECT_LT(worst_fw, 1e-15L);            // the same polynomials
  EXPECT_LT(worst_nut, 0.4L * UAS);       // the tables against ERFA's MHB coefficients and factors
  EXPECT_LT(worst_pnm, 0.4L * UAS);       // the nutation's differences, nothing else
  EXPECT_LT(worst_xy, 0.4L * UAS);
  EXPECT_LT(worst_s, 0.01L * UAS);        // the same series, ERFA's 2003 arguments
  EXPECT_LT(worst_eo, 0.4L * UAS);
  EXPECT_LT(worst_eoseries, 2.0L * UAS);  // the series of table 5.2e against the matrix route
  EXPECT_LT(worst_era, 2e-13L);           // ERFA's doubles: its angle, up to 640 rad before the turns go
  EXPECT_LT(worst_sp, 1e-20L);
  RecordProperty("nutation_uas", std::to_string(static_cast<double>(worst_nut / UAS)));
  RecordProperty("npb_uas", std::to_string(static_cast<double>(worst_pnm / UAS)));
}

// The Earth rotation angle against its value in exact arithmetic (Python's
// fractions and mpmath at 40 digits), to the 80-bit rounding.
TEST(Iau2006, EarthRotationAngleKeepsThePrecisionOfTheMoment) {
  const struct {
    long double ut1, era;
  } CASES[] = {{15019.9990234375L, 1.764738659047990148022L},
               {88069.25L, 3.310942608953610678863L},
               {60000.0170440673828125L, 2.800520121438904951592L}};
  for (const auto& c : CASES) EXPECT_NEAR(ERA00(c.ut1), c.era, 1e-18L) << c.ut1;
}

// The frame bias and the bias-precession matrix against eraBp06; the
// CIO-based chain with celestial pole offsets and polar motion against
// ERFA's routines put together in the same way, and without offsets
// against eraC2t06a itself.
TEST(Iau2006Erfa, GcrsToItrsWithEarthOrientationAgrees) {
  double erb[3][3], erp[3][3], erbp[3][3];
  eraBp06(MJDZERO, 51544.5, erb, erp, erbp);
  TMATR33 rb;
  BIASMATR06(rb);
  EXPECT_LT(MAXDIFF(rb, erb), 3e-16L);  // ERFA's doubles

  long double worst = 0.0L, worst_plain = 0.0L, worst_bp = 0.0L;
  int k = 0;
  TCIPMOMENT06 m;
  for (double tt : MOMENTS()) {
    const EOPSAMPLE e = EOPAT(tt, k++);
    TMATR33 rbp;
    PRECMATR06(CENT(tt), rbp);
    eraBp06(MJDZERO, tt, erb, erp, erbp);
    worst_bp = std::fmax(worst_bp, MAXDIFF(rbp, erbp));

    CIPMOMENT06(tt, m);
    TMATR33 c2i, pom, c2t;
    C2I06(m, e.dx, e.dy, c2i);
    POLMOTMATR00(e.xp, e.yp, TIOLOCSP00(m.T), pom);
    C2TCIO(c2i, ERA00(e.ut1), pom, c2t);

    double x, y, s, ec2i[3][3], epom[3][3], ec2t[3][3];
    eraXys06a(MJDZERO, tt, &x, &y, &s);
    x += e.dx;
    y += e.dy;
    eraC2ixys(x, y, eraS06(MJDZERO, tt, x, y), ec2i);
    eraPom00(e.xp, e.yp, eraSp00(MJDZERO, tt), epom);
    eraC2tcio(ec2i, eraEra00(2451545.0, e.ut1 - 51544.5), epom, ec2t);
    worst = std::fmax(worst, MAXDIFF(c2t, ec2t));

    TMATR33 plain;
    C2I06(m, 0.0L, 0.0L, c2i);
    C2TCIO(c2i, ERA00(e.ut1), pom, plain);
    eraC2t06a(MJDZERO, tt, 2451545.0, e.ut1 - 51544.5, e.xp, e.yp, ec2t);
    worst_plain = std::fmax(worst_plain, MAXDIFF(plain, ec2t));
  }
  EXPECT_LT(worst_bp, 1e-15L);
  EXPECT_LT(worst, 0.4L * UAS);  // 2e-12 rad: 1.4e-8 m at 7000 km
  EXPECT_LT(worst_plain, 0.4L * UAS);
}

// The series of tables 5.2a and 5.2b against X, Y of the matrix: the
// Conventions' two routes, which differ by the series' truncation.
TEST(Iau2006, SeriesOfXAndYFollowTheMatrix) {
  long double worst = 0.0L;
  for (double tt : MOMENTS()) {
    TMATR33 npb;
    PNMATR06A(CENT(tt), npb);
    long double x, y, xs, ys;
    CIPXYFROMMATR(npb, x, y);
    CIPXYSERIES06(CENT(tt), xs, ys);
    worst = std::fmax(worst, std::fmax(std::fabs(x - xs), std::fabs(y - ys)));
  }
  EXPECT_LT(worst, 5.0L * UAS);
}

TEST(Iau2006, MomentIsEvaluatedOnceAndFollowsItsTime) {
  TCIPMOMENT06 m;
  EXPECT_TRUE(std::isnan(m.TT));
  CIPMOMENT06(60000.25L, m);
  const TCIPMOMENT06 first = m;
  TMATR33 npb;
  PNMATR06A(CENTURIES(60000.25L), npb);
  EXPECT_EQ(m.RNPB[3][1], npb[3][1]);
  EXPECT_EQ(m.X, npb[3][1]);
  m.S = 1.0L;  // a held moment is not evaluated again
  CIPMOMENT06(60000.25L, m);
  EXPECT_EQ(m.S, 1.0L);
  CIPMOMENT06(60001.25L, m);
  EXPECT_NE(m.X, first.X);
  EXPECT_EQ(m.TT, 60001.25L);
  CIPMOMENT06(60000.25L, m);
  EXPECT_EQ(m.S, first.S);
}

TEST(Iau2006, DegenerateInputsGiveNaN) {
  const long double nan = std::numeric_limits<long double>::quiet_NaN();
  TMATR33 r;
  C2IXYS(0.8L, 0.8L, 0.0L, r);  // no such pole
  EXPECT_TRUE(std::isnan(r[3][3]));
  long double dpsi, deps;
  NUT06A(nan, dpsi, deps);
  EXPECT_TRUE(std::isnan(dpsi) && std::isnan(deps));
  EXPECT_TRUE(std::isnan(ERA00(nan)));
  EXPECT_TRUE(std::isnan(ERA00(std::numeric_limits<long double>::infinity())));
  TCIPMOMENT06 m;
  CIPMOMENT06(nan, m);
  EXPECT_TRUE(std::isnan(m.TT) && std::isnan(m.X) && std::isnan(m.S));
  // The pole at the CIP's origin: the identity but for s.
  C2IXYS(0.0L, 0.0L, 0.0L, r);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) EXPECT_EQ(r[i][j], i == j ? 1.0L : 0.0L);
}
