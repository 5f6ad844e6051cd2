// The frames of the IAU 2006/2000A models in the typed layer: the matrices
// of frame_matrix against ERFA's chain at the moments of a Time, their link
// to the library's other frames, states with the Earth's rotation, the
// celestial pole offsets of the EOP readers, and bad values.
#include <gtest/gtest.h>
#include <erfa.h>

#include <cmath>
#include <limits>
#include <string>

#include <satastro/astro.h>
#include <satastro/eop.h>
#include <satastro/error.h>
#include <satastro/iau2006_frames.h>

#include "test_errors.h"

using namespace satastro;

namespace {

constexpr double MJDZERO = 2400000.5;
constexpr long double UAS = 4.8481368110953599359e-12L;  // rad
constexpr long double AS = 4.8481368110953599359e-6L;    // rad
const std::string C04 = "/usr/lib/python3/dist-packages/astropy/utils/iers/data/eopc04_IAU2000.62-now";
const std::string FINALS = "/usr/lib/python3/dist-packages/astropy/utils/iers/tests/data/finals2000A-2016-04-30-test";

const Frame ALL[] = {Frame::Fixed, Frame::Mean, Frame::True, Frame::Terrestrial, Frame::TEME, Frame::ITRF,
                     Frame::GCRS,  Frame::CIRS, Frame::TIRS, Frame::ITRS,        Frame::EME2000};

// A UT1 MJD as ERFA's two parts: the whole days with 2400000.5, and the
// fraction, so that its double keeps the 80-bit moment to 1e-17 day.
struct Jd2 {
  double d1, d2;
};
Jd2 split(long double mjd) {
  const long double days = std::floor(mjd);
  return {2400000.5 + static_cast<double>(days), static_cast<double>(mjd - days)};
}

long double maxdiff(const Mat33& a, const double b[3][3]) {
  long double d = 0.0L;
  for (std::size_t i = 0; i < 3; ++i)
    for (std::size_t j = 0; j < 3; ++j) d = std::fmax(d, std::fabs(a[i][j] - static_cast<long double>(b[i][j])));
  return d;
}

Mat33 product(const Mat33& a, const Mat33& b) {
  Mat33 r{};
  for (std::size_t i = 0; i < 3; ++i)
    for (std::size_t j = 0; j < 3; ++j)
      for (std::size_t k = 0; k < 3; ++k) r[i][j] += a[i][k] * b[k][j];
  return r;
}

long double offidentity(const Mat33& m) {
  long double d = 0.0L;
  for (std::size_t i = 0; i < 3; ++i)
    for (std::size_t j = 0; j < 3; ++j) d = std::fmax(d, std::fabs(m[i][j] - (i == j ? 1.0L : 0.0L)));
  return d;
}

EopValues sample_eop() {
  EopValues v;
  v.ut1_minus_utc_s = -0.1779L;
  v.x_pole_arcsec = 0.098245L;
  v.y_pole_arcsec = 0.428908L;
  v.dx_mas = 0.136L;
  v.dy_mas = -0.061L;
  return v;
}

}  // namespace

TEST(Iau2006Frames, NamesRoundTrip) {
  for (const Frame f : ALL) EXPECT_EQ(frame_from_name(frame_name(f)), f) << frame_name(f);
  EXPECT_EQ(frame_from_name("GCRS"), Frame::GCRS);
  EXPECT_EQ(frame_from_name("EME2000"), Frame::EME2000);
  EXPECT_EQ(frame_from_name("itrs"), Frame::ITRS);
  EXPECT_EQ(frame_from_name("itrf"), Frame::ITRF);
}

// GCRS -> each frame of the chain against ERFA's routines at the TT and
// UT1 of the Time: eraC2ixys of eraXys06a's X, Y plus dX, dY, eraEra00,
// eraPom00 with eraSp00, and eraBp06's bias.
TEST(Iau2006Frames, ChainAgreesWithErfa) {
  const EopValues v = sample_eop();
  for (const long double utc : {41317.0L, 51544.5L, 59325.25L, 69000.75L}) {
    const Time t = Time::from_mjd(utc, Scale::UTC);
    const double tt = static_cast<double>(t.mjd(Scale::TT));
    const Jd2 ut1 = split(t.mjd(Scale::UTC) + v.ut1_minus_utc_s / 86400.0L);
    double x, y, s, c2i[3][3], pom[3][3], c2t[3][3], tirs[3][3], rb[3][3], rp[3][3], rbp[3][3];
    eraXys06a(MJDZERO, tt, &x, &y, &s);
    x += static_cast<double>(v.dx_mas * AS / 1000.0L);
    y += static_cast<double>(v.dy_mas * AS / 1000.0L);
    eraC2ixys(x, y, eraS06(MJDZERO, tt, x, y), c2i);
    eraCr(c2i, tirs);
    eraRz(eraEra00(ut1.d1, ut1.d2), tirs);
    eraPom00(static_cast<double>(v.x_pole_arcsec * AS), static_cast<double>(v.y_pole_arcsec * AS),
             eraSp00(MJDZERO, tt), pom);
    eraRxr(pom, tirs, c2t);
    eraBp06(MJDZERO, tt, rb, rp, rbp);
    // The tolerance: the models' 0.3 microarcsecond.
    EXPECT_LT(maxdiff(frame_matrix(Frame::GCRS, Frame::CIRS, t, v), c2i), 0.4L * UAS) << utc;
    EXPECT_LT(maxdiff(frame_matrix(Frame::GCRS, Frame::TIRS, t, v), tirs), 0.4L * UAS) << utc;
    EXPECT_LT(maxdiff(frame_matrix(Frame::GCRS, Frame::ITRS, t, v), c2t), 0.4L * UAS) << utc;
    EXPECT_LT(maxdiff(frame_matrix(Frame::GCRS, Frame::EME2000, t, v), rb), 1e-15L) << utc;
  }
}

// TEME -> ITRS is the SGP4 users' path: R3(GMST 1982) then the pole
// without s' (eraGmst82, eraPom00 with s' = 0).
TEST(Iau2006Frames, TemeReachesTheItrsBySiderealTimeAndThePole) {
  const EopValues v = sample_eop();
  const Time t = Time::from_mjd(59325.25L, Scale::UTC);
  const Jd2 ut1 = split(59325.25L + v.ut1_minus_utc_s / 86400.0L);
  double r[3][3], pom[3][3], m[3][3];
  eraIr(r);
  eraRz(eraGmst82(ut1.d1, ut1.d2), r);
  eraPom00(static_cast<double>(v.x_pole_arcsec * AS), static_cast<double>(v.y_pole_arcsec * AS), 0.0, pom);
  eraRxr(pom, r, m);
  EXPECT_LT(maxdiff(frame_matrix(Frame::TEME, Frame::ITRS, t, v), m), 1e-14L);
  // TEME -> GCRS goes through the ITRS, not through the fixed system.
  const Mat33 via = product(frame_matrix(Frame::ITRS, Frame::GCRS, t, v), frame_matrix(Frame::TEME, Frame::ITRS, t, v));
  const Mat33 direct = frame_matrix(Frame::TEME, Frame::GCRS, t, v);
  for (std::size_t i = 0; i < 3; ++i)
    for (std::size_t j = 0; j < 3; ++j) EXPECT_NEAR(direct[i][j], via[i][j], 1e-18L);
}

// Every pair of frames, either family: the way back is the transpose, and
// the fixed system is EME2000.
TEST(Iau2006Frames, PairsAreConsistent) {
  const EopValues v = sample_eop();
  const Time t = Time::from_mjd(60310.75L, Scale::UTC);
  for (const Frame a : ALL)
    for (const Frame b : ALL) {
      if (!iau2006_frame(a) && !iau2006_frame(b)) continue;
      EXPECT_LT(offidentity(product(frame_matrix(b, a, t, v), frame_matrix(a, b, t, v))), 1e-18L)
          << frame_name(a) << " " << frame_name(b);
    }
  EXPECT_LT(offidentity(frame_matrix(Frame::Fixed, Frame::EME2000, t, v)), 1e-18L);
  // The frame bias: some 23 mas between the fixed system and the GCRS.
  const Mat33 b = frame_matrix(Frame::GCRS, Frame::Fixed, t, v);
  EXPECT_NEAR(static_cast<double>(b[0][1] / AS), -0.0146, 0.0001);
  // The ITRS and the library's ITRF agree to the 1980 models' tens of mas.
  EXPECT_LT(offidentity(frame_matrix(Frame::ITRS, Frame::ITRF, t, v)), 0.1L * AS);
}

// The table's frame_matrix is that of its values at the moment; the other
// frames keep their bits, and the plain UT1 - UTC form has no pole.
TEST(Iau2006Frames, TableAndValuesGiveTheSameMatrices) {
  const auto eop = EopTable::from_file(C04);
  const Time t = Time::from_mjd(59000.3L, Scale::UTC);
  const EopValues v = eop->at(t);
  EXPECT_NE(v.dx_mas, 0.0L);
  for (const Frame a : ALL)
    for (const Frame b : ALL) EXPECT_EQ(frame_matrix(a, b, t, *eop), frame_matrix(a, b, t, v)) << frame_name(a) << " " << frame_name(b);
  EopValues plain;
  plain.ut1_minus_utc_s = v.ut1_minus_utc_s;
  EXPECT_EQ(frame_matrix(Frame::GCRS, Frame::ITRS, t, v.ut1_minus_utc_s), frame_matrix(Frame::GCRS, Frame::ITRS, t, plain));
}

// The celestial pole offsets as the files give them: C04 in arcsec, the
// Bulletin A columns of finals2000A in mas; linear between days.
TEST(Iau2006Frames, EopReadersGiveTheCelestialPoleOffsets) {
  const auto c04 = EopTable::from_file(C04);
  // 2021 4 21 59325 ... dX 0.000136 dY -0.000061 (as the IERS file has it
  // in the command line's excerpt of the same series).
  const auto excerpt = EopTable::from_file(std::string(SATASTRO_SOURCE_DIR) + "/tests/cli/data/eopc04-2021-05.txt");
  EXPECT_EQ(excerpt->records()[0].dx_mas, 0.136L);
  EXPECT_EQ(excerpt->records()[0].dy_mas, -0.061L);
  const EopValues mid = excerpt->at(59325.5L);
  EXPECT_NEAR(mid.dx_mas, (0.136L + 0.179L) / 2.0L, 1e-15L);
  EXPECT_GT(c04->records().back().dx_mas * c04->records().back().dx_mas, 0.0L);
  const auto finals = EopTable::from_file(FINALS);
  bool seen = false;
  for (const EopRecord& r : finals->records())
    if (r.mjd == 57518.0L) {
      EXPECT_EQ(r.dx_mas, -0.012L);
      EXPECT_EQ(r.dy_mas, 0.056L);
      seen = true;
    }
  EXPECT_TRUE(seen);
}

// A state in the ITRS takes the Earth's rotation: its velocity is the
// derivative of its rotated position (central differences over 1 s), to
// the precession's rate that frame_state leaves out (5e-8 km/s here).
TEST(Iau2006Frames, StateVelocityFollowsTheRotation) {
  const EopValues v = sample_eop();
  const Time t = Time::from_mjd(59325.25L, Scale::UTC);
  const State g{t, {6524.834L, 6862.875L, 6448.296L}, {4.901327L, 5.533756L, -1.976341L}};
  for (const Frame to : {Frame::ITRS, Frame::TIRS, Frame::Terrestrial}) {
    const State e = frame_state(g, Frame::GCRS, to, v);
    const auto at = [&](long double dt) {
      const Time u = Time::from_mjd(59325.25L + dt / 86400.0L, Scale::UTC);
      const Vec3 r = {g.position[0] + g.velocity[0] * dt, g.position[1] + g.velocity[1] * dt,
                      g.position[2] + g.velocity[2] * dt};
      return satastro::apply(frame_matrix(Frame::GCRS, to, u, v), r);
    };
    const Vec3 a = at(-0.5L), b = at(0.5L);
    for (std::size_t k = 0; k < 3; ++k) EXPECT_NEAR(e.velocity[k], b[k] - a[k], 1e-7L) << frame_name(to) << k;
    const State back = frame_state(e, to, Frame::GCRS, v);
    for (std::size_t k = 0; k < 3; ++k) {
      EXPECT_NEAR(back.position[k], g.position[k], 1e-11L);
      EXPECT_NEAR(back.velocity[k], g.velocity[k], 1e-14L);
    }
  }
}

TEST(Iau2006Frames, BadValuesAreRefused) {
  const Time t = Time::from_mjd(59325.25L, Scale::UTC);
  const long double nan = std::numeric_limits<long double>::quiet_NaN();
  EopValues v;
  v.dx_mas = nan;
  EXPECT_EQ(MESSAGEOF([&] { frame_matrix(Frame::GCRS, Frame::CIRS, t, v); }),
            "frame_matrix: eop: dx_mas = nan is not a finite number");
  EXPECT_EQ(MESSAGEOF([&] { frame_state(State{t, {}, {}}, Frame::GCRS, Frame::ITRS, v); }),
            "frame_state: eop: dx_mas = nan is not a finite number");
  EXPECT_EQ(MESSAGEOF([&] { frame_matrix(Frame::GCRS, Frame::ITRS, t, nan); }),
            "frame_matrix: ut1_minus_utc_s = nan is not a finite number");
  EXPECT_EQ(MESSAGEOF([&] { EopTable::from_text("2021   4  21  59325   0.098245   0.428908  -0.1779160   0.0001384   "
                                                "2.5   -0.000061\n2021   4  22  59326   0.099005   0.430149  -0.1781298   "
                                                "0.0003258   0.000179  -0.000074\n", "c04"); }),
            "EOP table \"c04\", line 1: dX = 2500 mas is not within +-1000");
}
