// The typed astrometry of astro.h: the same bits as the library's routines at
// the scales of a Time, cross-checks against ERFA, the rotations between the
// systems, spherical coordinates, and the errors of bad arguments.
#include <gtest/gtest.h>
#include <erfa.h>
#include <erfam.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <satastro/astro.h>
#include <satastro/error.h>
#include <satastro/unforfun.h>
#include <satastro/unformun.h>
#include <satastro/unformup.h>
#include <satastro/unformus.h>
#include <satastro/unforrom.h>
#include <satastro/unforsit.h>

#include "test_bits.h"
#include "test_errors.h"

using namespace satastro;

namespace {

constexpr double MJDZERO = 2400000.5;
const long double NAN80 = std::numeric_limits<long double>::quiet_NaN();
const long double INF80 = std::numeric_limits<long double>::infinity();

// Moments (UTC MJD) across the calendar: 1900, the rates of the 1960s, the
// leap-second years, J2000.0, and after 2015 July 1 where the Time's table
// takes over from the library's.
const long double MOMENTS[] = {15100.3L, 37700.61L, 41317.0L, 44239.123456789L, 51544.5L,
                               55000.25L, 57203.999L, 57754.5L, 60310.75L, 73000.1L};
// Before 2015 July 1 a Time's TT is the library's own.
constexpr long double OWNTABLEMJD = 57204.0L;

const Frame FRAMES[] = {Frame::Fixed, Frame::Mean, Frame::True, Frame::Terrestrial};

bool same(const Mat33& a, const TMATR33& b) {
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j)
      if (!SAMEBITS(a[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(j - 1)], b[i][j])) return false;
  return true;
}

bool same(const Vec3& a, const TVECT3& b) { return SAMEBITS(a[0], b[1]) && SAMEBITS(a[1], b[2]) && SAMEBITS(a[2], b[3]); }

Mat33 product(const Mat33& a, const Mat33& b) {
  Mat33 c{};
  for (std::size_t i = 0; i < 3; ++i)
    for (std::size_t j = 0; j < 3; ++j)
      for (std::size_t k = 0; k < 3; ++k) c[i][j] += a[i][k] * b[k][j];
  return c;
}

Mat33 transpose(const Mat33& a) {
  Mat33 t{};
  for (std::size_t i = 0; i < 3; ++i)
    for (std::size_t j = 0; j < 3; ++j) t[i][j] = a[j][i];
  return t;
}

long double max_diff(const Mat33& a, const Mat33& b) {
  long double d = 0.0L;
  for (std::size_t i = 0; i < 3; ++i)
    for (std::size_t j = 0; j < 3; ++j) d = std::fmax(d, std::fabs(a[i][j] - b[i][j]));
  return d;
}

const Mat33 IDENTITY = {{{1.0L, 0.0L, 0.0L}, {0.0L, 1.0L, 0.0L}, {0.0L, 0.0L, 1.0L}}};

// The angle between two vectors, rad.
double angle(const Vec3& a, double b[3]) {
  double a0[3] = {static_cast<double>(a[0]), static_cast<double>(a[1]), static_cast<double>(a[2])};
  return eraSepp(a0, b);
}

// The difference of two angles reduced into (-pi, pi].
double angle_diff(long double a, double b) { return std::remainder(static_cast<double>(a) - b, ERFA_D2PI); }

}  // namespace

// ------------------------------------------------------------ the library's bits

TEST(ApiAstroBits, FrameMatricesAreTheLibrarysMatrices) {
  const long double dut = 0.3141L;
  for (const long double utc : MOMENTS) {
    const Time t = Time::from_mjd(utc, Scale::UTC);
    const long double tdb = t.mjd(Scale::TDB);
    TMATR33 pf, pft, pn, np;
    FROMMEANTOFIXEQUM(tdb, pf);
    TRANSPMATR(pf, pft);
    FROMFIXTOTRUEEQUM(tdb, pn);
    FROMTRUETOFIXEQUM(tdb, np);
    TEARTHMOMENT w;
    FROMFIXTOTERRAMWTT(utc, t.mjd(Scale::TT), dut, w);
    TMATR33 ptm = w.PTM, pzm;
    FROMTERRATOFIXM(ptm, pzm);
    EXPECT_TRUE(same(frame_matrix(Frame::Mean, Frame::Fixed, t, dut), pf)) << utc;
    EXPECT_TRUE(same(frame_matrix(Frame::Fixed, Frame::Mean, t, dut), pft)) << utc;
    EXPECT_TRUE(same(frame_matrix(Frame::Fixed, Frame::True, t, dut), pn)) << utc;
    EXPECT_TRUE(same(frame_matrix(Frame::True, Frame::Fixed, t, dut), np)) << utc;
    EXPECT_TRUE(same(frame_matrix(Frame::Fixed, Frame::Terrestrial, t, dut), ptm)) << utc;
    EXPECT_TRUE(same(frame_matrix(Frame::Terrestrial, Frame::Fixed, t, dut), pzm)) << utc;
    // Between two systems of date: (fixed -> to) (from -> fixed).
    TMATR33 mt, tm;
    TOMULTMATR(pn, pf, mt);
    TOMULTMATR(ptm, np, tm);
    EXPECT_TRUE(same(frame_matrix(Frame::Mean, Frame::True, t, dut), mt)) << utc;
    EXPECT_TRUE(same(frame_matrix(Frame::True, Frame::Terrestrial, t, dut), tm)) << utc;
    for (const Frame f : FRAMES) EXPECT_EQ(frame_matrix(f, f, t, dut), IDENTITY) << frame_name(f);
    // Where the Time's TT is the library's, the terrestrial matrix is
    // FROMFIXTOTERRAM's as well.
    if (utc < OWNTABLEMJD) {
      long double tdb2;
      TMATR33 ptm2;
      FROMFIXTOTERRAM(utc, dut, tdb2, ptm2);
      EXPECT_TRUE(same(frame_matrix(Frame::Fixed, Frame::Terrestrial, t, dut), ptm2)) << utc;
      EXPECT_TRUE(SAMEBITS(tdb2, tdb)) << utc;
    }
  }
}

TEST(ApiAstroBits, ApplyIsMultMatrVec) {
  const Time t = Time::from_mjd(55000.25L, Scale::UTC);
  const Mat33 m = frame_matrix(Frame::Fixed, Frame::Terrestrial, t, -0.2L);
  TMATR33 lm;
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) lm[i][j] = m[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(j - 1)];
  const Vec3 v = {6524.834L, 6862.875L, 6448.296L};
  TVECT3 lv, r;
  lv[1] = v[0];
  lv[2] = v[1];
  lv[3] = v[2];
  MULTMATRVEC(lm, lv, r);
  EXPECT_TRUE(same(apply(m, v), r));
}

TEST(ApiAstroBits, SiderealTimesAreTheLibrarysWithTheTimesTT) {
  for (const long double utc : MOMENTS) {
    const Time t = Time::from_mjd(utc, Scale::UTC);
    for (const long double dut : {0.0L, 0.4L, -0.9L}) {
      EXPECT_TRUE(SAMEBITS(gmst(t, dut), TOGETGMSTIME(utc, dut))) << utc;
      EXPECT_TRUE(SAMEBITS(gast(t, dut), TOGETGASTIMETT(utc, t.mjd(Scale::TT), dut))) << utc;
      if (utc < OWNTABLEMJD) {
        EXPECT_TRUE(SAMEBITS(gast(t, dut), TOGETGASTIME(utc, dut))) << utc;
      }
    }
  }
}

TEST(ApiAstroBits, SunAndMoonAreTheLibrarysSeriesAndConversions) {
  for (const long double utc : MOMENTS) {
    const Time t = Time::from_mjd(utc, Scale::UTC);
    const long double tdb = t.mjd(Scale::TDB);
    struct Case {
      const char* body;
      bool low;
      std::function<Ecliptic(const Time&, bool)> ecliptic;
      std::function<Vec3(const Time&, bool, Frame)> position;
      void (*series)(long double, long double&, long double&, long double&);
      long double unit;
    };
    const Case cases[] = {
        {"moon", false, moon_ecliptic, moon_position, MOONECLPOS, 1.0L},
        {"moon", true, moon_ecliptic, moon_position, SIMPLEMOON, 1.0L},
        {"sun", false, sun_ecliptic, sun_position, SUNNEWCOMB, ASTRUNIT},
        {"sun", true, sun_ecliptic, sun_position, SIMPLESUN, ASTRUNIT},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.body) + (c.low ? " low " : " ") + std::to_string(static_cast<double>(utc)));
      long double v, b, d;
      c.series(tdb, v, b, d);
      d *= c.unit;
      const Ecliptic e = c.ecliptic(t, c.low);
      EXPECT_TRUE(SAMEBITS(e.longitude_rad, v));
      EXPECT_TRUE(SAMEBITS(e.latitude_rad, b));
      EXPECT_TRUE(SAMEBITS(e.distance_km, d));
      TVECT3 fixed, mean, other;
      BRMFIXPOS(tdb, v, b, d, fixed);
      BRMEQUPOS(tdb, v, b, d, mean);
      EXPECT_TRUE(same(c.position(t, c.low, Frame::Fixed), fixed));
      EXPECT_TRUE(same(c.position(t, c.low, Frame::Mean), mean));
      for (const Frame f : {Frame::True, Frame::Terrestrial}) {
        const Mat33 m = frame_matrix(Frame::Mean, f, t, 0.0L);
        const Vec3 want = apply(m, {mean[1], mean[2], mean[3]});
        other[1] = want[0];
        other[2] = want[1];
        other[3] = want[2];
        EXPECT_TRUE(same(c.position(t, c.low, f), other)) << frame_name(f);
      }
    }
  }
}

// ------------------------------------------------------------------ against ERFA

// The mean sidereal time against eraGmst82 at the UT1 moment (given to ERFA
// as day and fraction, so that the double keeps the moment): the same 1982
// expression, 1e-12 rad. UT1 - UTC of the wrong sign (or dropped) is 7e-5
// rad off.
TEST(ApiAstroErfa, MeanSiderealTimeAgainstEraGmst82) {
  for (const long double utc : MOMENTS) {
    const Time t = Time::from_mjd(utc, Scale::UTC);
    for (const long double dut : {0.0L, 0.7L, -0.3L}) {
      const long double ut1 = utc + dut / 86400.0L;
      const double want = eraGmst82(MJDZERO + static_cast<double>(std::floor(ut1)),
                                    static_cast<double>(ut1 - std::floor(ut1)));
      EXPECT_NEAR(angle_diff(gmst(t, dut), want), 0.0, 1e-12) << utc << " " << dut;
      EXPECT_GE(gmst(t, dut), 0.0L);
      EXPECT_LT(gmst(t, dut), PI22);
    }
  }
}

// The apparent sidereal time against eraGst94: eraEqeq94 adds 0.0027" of
// terms in the node (1.3e-8 rad) which the library leaves out; 2e-8 rad.
TEST(ApiAstroErfa, ApparentSiderealTimeAgainstEraGst94) {
  for (const long double utc : MOMENTS) {
    const Time t = Time::from_mjd(utc, Scale::UTC);
    const long double ut1 = utc + 0.25L / 86400.0L;
    const double want = eraGst94(MJDZERO + static_cast<double>(std::floor(ut1)), static_cast<double>(ut1 - std::floor(ut1)));
    EXPECT_NEAR(angle_diff(gast(t, 0.25L), want), 0.0, 2e-8) << utc;
  }
}

// The fixed -> terrestrial matrix against ERFA's R3(GST 1994) N(1980)
// P(1976): the same models but for the node terms of the equation of the
// equinoxes; 3e-8 per element (fixed -> true: 2e-11, the nutation series
// kept to 7e-12 rad). A product in the wrong order or the
// transpose of a factor is off by 1e-5 or more.
TEST(ApiAstroErfa, TerrestrialMatrixAgainstErfaRotations) {
  for (const long double utc : MOMENTS) {
    const Time t = Time::from_mjd(utc, Scale::UTC);
    const double tt = static_cast<double>(t.mjd(Scale::TT));
    double p[3][3], n[3][3], r[3][3], np[3][3];
    eraPmat76(MJDZERO, tt, p);
    eraNutm80(MJDZERO, tt, n);
    eraRxr(n, p, np);
    eraIr(r);
    eraRz(eraGst94(MJDZERO, static_cast<double>(utc)), r);
    double want[3][3];
    eraRxr(r, np, want);
    const Mat33 got = frame_matrix(Frame::Fixed, Frame::Terrestrial, t);
    const Mat33 gotnp = frame_matrix(Frame::Fixed, Frame::True, t);
    for (std::size_t i = 0; i < 3; ++i)
      for (std::size_t j = 0; j < 3; ++j) {
        EXPECT_NEAR(static_cast<double>(got[i][j]), want[i][j], 3e-8) << utc;
        EXPECT_NEAR(static_cast<double>(gotnp[i][j]), np[i][j], 2e-11) << utc;
      }
  }
}

// Inside each of the 27 leap seconds the Earth turns on: at 23:59:60.25 and
// 23:59:60.75 the sidereal times and the terrestrial matrix follow ERFA's
// UT1 of eraUtcut1 to the agreement of the models outside leap seconds
// (the repeated UTC MJD is one second of rotation, 7.3e-5 rad, behind).
TEST(ApiAstroErfa, TheEarthTurnsOnThroughEveryLeapSecond) {
  const auto table = LeapSecondTable::builtin();
  const std::vector<LeapSecond>& steps = table->steps();
  int leaps = 0;
  for (std::size_t k = 1; k < steps.size(); ++k) {
    int y, m, d;
    double f;
    ASSERT_EQ(eraJd2cal(MJDZERO, static_cast<double>(steps[k].mjd) - 1.0, &y, &m, &d, &f), 0);
    for (const double sec : {60.25, 60.75}) {
      const Time t = Time::from_utc(y, m, d, 23, 59, static_cast<long double>(sec), table);
      ASSERT_TRUE(t.in_leap_second());
      const double dut = 0.3;
      double u1, u2, ut1a, ut1b;
      ASSERT_EQ(eraDtf2d("UTC", y, m, d, 23, 59, sec, &u1, &u2), 0);
      ASSERT_EQ(eraUtcut1(u1, u2, dut, &ut1a, &ut1b), 0);
      SCOPED_TRACE(t.iso_utc(2));
      EXPECT_NEAR(angle_diff(gmst(t, dut), eraGmst82(ut1a, ut1b)), 0.0, 1e-11);
      EXPECT_NEAR(angle_diff(gast(t, dut), eraGst94(ut1a, ut1b)), 0.0, 2e-8);
      const double tt = static_cast<double>(t.mjd(Scale::TT));
      double p[3][3], n[3][3], r[3][3], np[3][3], want[3][3];
      eraPmat76(MJDZERO, tt, p);
      eraNutm80(MJDZERO, tt, n);
      eraRxr(n, p, np);
      eraIr(r);
      eraRz(eraGst94(ut1a, ut1b), r);
      eraRxr(r, np, want);
      const Mat33 got = frame_matrix(Frame::Fixed, Frame::Terrestrial, t, dut);
      for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t j = 0; j < 3; ++j) EXPECT_NEAR(static_cast<double>(got[i][j]), want[i][j], 3e-8);
    }
    ++leaps;
  }
  EXPECT_EQ(leaps, 27);
}

// The Sun against eraEpv00 (3" in direction, as the library's own check)
// and the full Moon against eraMoon98 (30"), in the fixed system and in
// the mean system of date (ERFA's vector precessed by eraPmat76). In the
// wrong system, or at the wrong scale, the Moon is off by 50" per year
// from J2000.0 or by 0.5" per second of time.
TEST(ApiAstroErfa, SunAndMoonDirectionsAgainstErfa) {
  for (const long double utc : {44239.123456789L, 51544.5L, 55000.25L, 60310.75L}) {
    const Time t = Time::from_mjd(utc, Scale::UTC);
    const double tt = static_cast<double>(t.mjd(Scale::TT));
    double pvh[2][3], pvb[2][3], moon[2][3], p[3][3];
    eraEpv00(MJDZERO, tt, pvh, pvb);
    eraMoon98(MJDZERO, tt, moon);
    eraPmat76(MJDZERO, tt, p);
    double sun[3] = {-pvh[0][0], -pvh[0][1], -pvh[0][2]}, sunm[3], moonm[3];
    eraRxp(p, sun, sunm);
    eraRxp(p, moon[0], moonm);
    EXPECT_LT(angle(sun_position(t), sun) * ERFA_DR2AS, 3.0) << utc;
    EXPECT_LT(angle(sun_position(t, false, Frame::Mean), sunm) * ERFA_DR2AS, 3.0) << utc;
    EXPECT_LT(angle(moon_position(t), moon[0]) * ERFA_DR2AS, 30.0) << utc;
    EXPECT_LT(angle(moon_position(t, false, Frame::Mean), moonm) * ERFA_DR2AS, 30.0) << utc;
    EXPECT_NEAR(static_cast<double>(sun_ecliptic(t).distance_km), eraPm(sun) * ERFA_DAU / 1000.0, 400.0) << utc;
    EXPECT_NEAR(static_cast<double>(moon_ecliptic(t).distance_km), eraPm(moon[0]) * ERFA_DAU / 1000.0, 50.0) << utc;
  }
}

// ------------------------------------------------------------------- rotations

TEST(ApiAstroFrames, MatricesAreRotationsThatInvertAndCompose) {
  for (const long double utc : MOMENTS) {
    const Time t = Time::from_mjd(utc, Scale::UTC);
    for (const Frame a : FRAMES) {
      for (const Frame b : FRAMES) {
        SCOPED_TRACE(std::string(frame_name(a)) + " -> " + frame_name(b) + " " + std::to_string(static_cast<double>(utc)));
        const Mat33 m = frame_matrix(a, b, t, 0.1L);
        EXPECT_LT(max_diff(product(m, transpose(m)), IDENTITY), 1e-18L);
        EXPECT_LT(max_diff(product(frame_matrix(b, a, t, 0.1L), m), IDENTITY), 1e-18L);
        EXPECT_LT(max_diff(frame_matrix(b, a, t, 0.1L), transpose(m)), 1e-18L);
        for (const Frame c : FRAMES)
          EXPECT_LT(max_diff(product(frame_matrix(b, c, t, 0.1L), m), frame_matrix(a, c, t, 0.1L)), 1e-18L)
              << frame_name(c);
      }
    }
  }
}

// UT1 - UTC turns the terrestrial system about z by the sidereal angle of
// those seconds, and leaves the other systems alone.
TEST(ApiAstroFrames, UT1MinusUTCTurnsOnlyTheTerrestrialSystem) {
  const Time t = Time::from_mjd(51544.5L, Scale::UTC);
  EXPECT_EQ(frame_matrix(Frame::Fixed, Frame::True, t, 0.5L), frame_matrix(Frame::Fixed, Frame::True, t, 0.0L));
  const Mat33 d = product(frame_matrix(Frame::True, Frame::Terrestrial, t, 0.5L),
                          transpose(frame_matrix(Frame::True, Frame::Terrestrial, t, 0.0L)));
  const long double turn = std::atan2(d[0][1], d[0][0]);
  // to the rounding of the UT1 MJD, 3.6e-15 days (2.3e-14 rad)
  EXPECT_NEAR(static_cast<double>(turn), 0.5 * 1.002737909350795 * ERFA_D2PI / 86400.0, 1e-13);
  EXPECT_NEAR(static_cast<double>(turn - (gast(t, 0.5L) - gast(t, 0.0L))), 0.0, 1e-17);
  EXPECT_NEAR(static_cast<double>(d[2][2]), 1.0, 1e-18);
}

TEST(ApiAstroFrames, NamesRoundTripInAnyCase) {
  for (const Frame f : FRAMES) EXPECT_EQ(frame_from_name(frame_name(f)), f);
  const std::pair<const char*, Frame> aliases[] = {{"FIXED", Frame::Fixed}, {"J2000", Frame::Fixed},
                                                   {"j2000", Frame::Fixed}, {"Mean", Frame::Mean},
                                                   {"TRUE", Frame::True},   {"Earth", Frame::Terrestrial},
                                                   {"terrestrial", Frame::Terrestrial}};
  for (const auto& [name, frame] : aliases) EXPECT_EQ(frame_from_name(name), frame) << name;
}

// ------------------------------------------------------------ spherical coordinates

TEST(ApiAstroRaDec, KnownDirections) {
  struct Case {
    Vec3 v;
    long double ra, dec, distance;
  };
  const Case cases[] = {
      {{1.0L, 0.0L, 0.0L}, 0.0L, 0.0L, 1.0L},
      {{0.0L, 2.0L, 0.0L}, PI / 2.0L, 0.0L, 2.0L},
      {{-3.0L, 0.0L, 0.0L}, PI, 0.0L, 3.0L},
      {{0.0L, -1.0L, 0.0L}, 1.5L * PI, 0.0L, 1.0L},
      {{0.0L, 0.0L, 5.0L}, 0.0L, PI / 2.0L, 5.0L},
      {{0.0L, 0.0L, -2.0L}, 0.0L, -PI / 2.0L, 2.0L},
      {{1.0L, -1e-30L, 0.0L}, 0.0L, 0.0L, 1.0L},  // 2pi - 1e-30 rounds to 2pi, which is 0
      {{1.0L, 1.0L, std::sqrt(2.0L)}, PI / 4.0L, PI / 4.0L, 2.0L},
  };
  for (const Case& c : cases) {
    const RaDec s = ra_dec(c.v);
    SCOPED_TRACE(std::to_string(static_cast<double>(c.v[0])) + " " + std::to_string(static_cast<double>(c.v[1])) +
                 " " + std::to_string(static_cast<double>(c.v[2])));
    EXPECT_GE(s.ra_rad, 0.0L);
    EXPECT_LT(s.ra_rad, PI22);
    EXPECT_NEAR(static_cast<double>(s.ra_rad - c.ra), 0.0, 1e-18);
    EXPECT_NEAR(static_cast<double>(s.dec_rad - c.dec), 0.0, 1e-18);
    EXPECT_NEAR(static_cast<double>(s.distance_km - c.distance), 0.0, 1e-18);
  }
}

// ra_dec and from_ra_dec invert each other, and agree with eraC2s.
TEST(ApiAstroRaDec, RoundTripAndErfa) {
  const Time t = Time::from_mjd(55000.25L, Scale::UTC);
  std::vector<Vec3> vectors = {sun_position(t), moon_position(t, false, Frame::True),
                               moon_position(t, true, Frame::Terrestrial), {-6524.8L, -0.001L, 6448.3L},
                               {1e-300L, -2e-300L, 3e-300L}, {-4e300L, 1e300L, -2e300L}};
  for (const Vec3& v : vectors) {
    const RaDec s = ra_dec(v);
    const Vec3 back = from_ra_dec(s);
    const long double scale = s.distance_km;
    for (std::size_t k = 0; k < 3; ++k) EXPECT_NEAR(static_cast<double>((back[k] - v[k]) / scale), 0.0, 1e-18);
    const RaDec again = ra_dec(back);
    EXPECT_NEAR(static_cast<double>(again.ra_rad - s.ra_rad), 0.0, 1e-18);
    EXPECT_NEAR(static_cast<double>(again.dec_rad - s.dec_rad), 0.0, 1e-18);
    if (std::fabs(scale) < 1e30L && std::fabs(scale) > 1e-30L) {
      double p[3] = {static_cast<double>(v[0]), static_cast<double>(v[1]), static_cast<double>(v[2])};
      double theta, phi;
      eraC2s(p, &theta, &phi);
      EXPECT_NEAR(angle_diff(s.ra_rad, theta), 0.0, 1e-15);
      EXPECT_NEAR(static_cast<double>(s.dec_rad) - phi, 0.0, 1e-15);
    }
  }
}

// ------------------------------------------------------------------ bad arguments

TEST(ApiAstroErrors, BadArgumentsThrowNamingThem) {
  const Time t = Time::from_mjd(55000.25L, Scale::UTC);
  struct Case {
    std::function<void()> call;
    const char* message;
  };
  const Case cases[] = {
      {[] { frame_from_name("galactic"); },
       "frame_from_name: frame = \"galactic\" is not one of fixed, j2000, mean, true, terrestrial, earth, teme, itrf, "
       "gcrs, cirs, tirs, itrs, eme2000"},
      {[] { frame_from_name(""); }, "frame_from_name: frame = \"\" is not one of"},
      {[&] { frame_matrix(Frame::Fixed, Frame::Terrestrial, t, NAN80); },
       "frame_matrix: ut1_minus_utc_s = nan is not a finite number"},
      {[&] { frame_matrix(Frame::Fixed, Frame::Mean, t, INF80); },
       "frame_matrix: ut1_minus_utc_s = inf is not a finite number"},
      {[&] { gmst(t, -INF80); }, "gmst: ut1_minus_utc_s = -inf is not a finite number"},
      {[&] { gast(t, NAN80); }, "gast: ut1_minus_utc_s = nan is not a finite number"},
      {[] { ra_dec({0.0L, 0.0L, 0.0L}); }, "ra_dec: the vector (0, 0, 0) is zero: the direction does not exist"},
      {[] { ra_dec({-0.0L, 0.0L, -0.0L}); }, "ra_dec: the vector (0, 0, 0) is zero"},
      {[] { ra_dec({1.0L, NAN80, 0.0L}); }, "ra_dec: y = nan is not a finite number: the direction does not exist"},
      {[] { ra_dec({1.0L, 0.0L, -INF80}); }, "ra_dec: z = -inf is not a finite number"},
      {[] { from_ra_dec({NAN80, 0.0L, 1.0L}); }, "from_ra_dec: ra_rad = nan is not a finite number"},
      {[] { from_ra_dec({0.0L, INF80, 1.0L}); }, "from_ra_dec: dec_rad = inf is not a finite number"},
      {[] { from_ra_dec({0.0L, 0.0L, NAN80}); }, "from_ra_dec: distance_km = nan is not a finite number"},
      {[] { from_ra_dec({0.0L, 0.0L, -1.5L}); }, "from_ra_dec: distance_km = -1.5 is negative"},
  };
  for (const Case& c : cases) {
    const std::string m = MESSAGEOF<error>(c.call);
    EXPECT_EQ(m.rfind(c.message, 0), 0u) << m;
  }
}
