// The Harris-Priester density against its table and its bulge, the drag of
// an atmosphere rotating with the Earth, and the radiation pressure in the
// Earth's shadow as the right-hand side applies them.
#include <gtest/gtest.h>

#include <cmath>

#include <satastro/astro.h>
#include <satastro/harris_priester.h>
#include <satastro/time.h>
#include <satastro/shadow.h>
#include <satastro/uncontyp.h>
#include <satastro/unforatm.h>
#include <satastro/unforces.h>
#include <satastro/unforsop.h>

#include "test_bits.h"

using namespace satastro;

// The published table at its heights, some rows by value (Montenbruck and
// Gill, table 3.8), and exponential interpolation between them, each column
// on its own.
TEST(HarrisPriester, TableAndInterpolation) {
  struct Row {
    long double h, min, max;  // km, g/km^3
  };
  const Row published[] = {{100.0L, 497400.0L, 497400.0L}, {200.0L, 255.7L, 316.2L}, {400.0L, 2.249L, 7.492L},
                           {500.0L, 0.3916L, 2.042L},      {800.0L, 0.007069L, 0.08059L}, {1000.0L, 0.001150L, 0.01810L}};
  for (const Row& r : published) {
    long double mn, mx;
    HPMINMAX(r.h, mn, mx);
    EXPECT_TRUE(SAMEBITS(mn, r.min * 1e-15L)) << static_cast<double>(r.h);
    EXPECT_TRUE(SAMEBITS(mx, r.max * 1e-15L)) << static_cast<double>(r.h);
  }
  long double h0 = 0.0L, last = 0.0L;
  for (int k = 0; k < HPROWS; ++k) {
    long double h, mn, mx;
    HPTABLEROW(k, h, mn, mx);
    EXPECT_GT(h, h0) << k;
    EXPECT_LE(mn, mx) << k;
    if (k > 0) {
      EXPECT_LT(mx, last) << k;  // the density falls with height
    }
    h0 = h;
    last = mx;
  }
  EXPECT_EQ(h0, 1000.0L);
  // 405 km: between 400 and 420 km.
  long double mn, mx;
  HPMINMAX(405.0L, mn, mx);
  const long double hm = -20.0L / std::log(1.558L / 2.249L), hM = -20.0L / std::log(5.684L / 7.492L);
  EXPECT_NEAR(static_cast<double>(mn / (2.249e-15L * std::exp(-5.0L / hm))), 1.0, 1e-15);
  EXPECT_NEAR(static_cast<double>(mx / (7.492e-15L * std::exp(-5.0L / hM))), 1.0, 1e-15);
  // Continuous at a table height, from below; beyond the table the end
  // intervals go on (growing below 100 km).
  long double a, b;
  HPMINMAX(400.0L - 1e-9L, a, b);
  EXPECT_NEAR(static_cast<double>(a / 2.249e-15L), 1.0, 1e-9);
  HPMINMAX(90.0L, a, b);
  EXPECT_GT(a, 497400.0e-15L);
  HPMINMAX(1100.0L, a, b);
  EXPECT_LT(b, 0.0181e-15L);
  HPMINMAX(NOTANUMBER, a, b);
  EXPECT_TRUE(std::isnan(a) && std::isnan(b));
}

// The bulge: the maximum at the Sun turned 30 degrees east, the minimum
// opposite, cos^n(psi/2) between, for n = 2 and 6.
TEST(HarrisPriester, DiurnalBulgeLagsTheSun) {
  const TVECT3 sun{{1.496e8L, 0.0L, 0.0L}};
  const long double r = GEOR0 + 400.0L;
  const TVECT3 apex{{r * std::cos(HPLAG), r * std::sin(HPLAG), 0.0L}};
  const TVECT3 antapex{{-apex[1], -apex[2], 0.0L}};
  const TVECT3 subsolar{{r, 0.0L, 0.0L}};
  long double mn, mx;
  HPMINMAX(400.0L, mn, mx);
  for (const int n : {2, 6}) {
    EXPECT_NEAR(static_cast<double>(HPDENSITY(400.0L, apex, sun, n) / mx), 1.0, 1e-15);
    EXPECT_NEAR(static_cast<double>(HPDENSITY(400.0L, antapex, sun, n) / mn), 1.0, 1e-15);
    const long double w = std::pow(std::cos(HPLAG / 2.0L), static_cast<long double>(n));
    EXPECT_NEAR(static_cast<double>(HPDENSITY(400.0L, subsolar, sun, n) / (mn + (mx - mn) * w)), 1.0, 1e-15);
  }
  EXPECT_TRUE(std::isnan(HPDENSITY(400.0L, apex, sun, 7)));
  EXPECT_TRUE(std::isnan(HPDENSITY(400.0L, TVECT3{}, sun, 2)));
}

// An independent evaluation of the bulge at 2018-06-19T18:35:00 UTC,
// geodetic latitude -22 deg, longitude -45 deg (WGS-84), 700 km, n = 4:
// astropy's Sun in the true equator and equinox of date (TETE), its
// apparent sidereal time and the same table row give 1.525279e-13 kg/m^3
// (1.525279e-16 g/cm^3). (SatelliteToolboxAtmosphericModels.jl documents
// 1.522941e-13 for the case, 0.15 per cent lower: astropy's Sun of J2000
// with the sidereal time of date gives 1.522618e-13, so that it seems to
// mix the two frames.)
TEST(HarrisPriester, AgreesWithAnIndependentEvaluation) {
  const Time t = Time::parse("2018-06-19T18:35:00Z");
  const long double lat = -22.0L * GRARAD, lon = -45.0L * GRARAD, h = 700.0L;
  // WGS-84 geodetic to the Earth-fixed frame, then to the fixed system.
  const long double f = 1.0L / 298.257223563L, a = 6378.137L, e2 = f * (2.0L - f);
  const long double n = a / std::sqrt(1.0L - e2 * std::sin(lat) * std::sin(lat));
  const Vec3 itrf = {(n + h) * std::cos(lat) * std::cos(lon), (n + h) * std::cos(lat) * std::sin(lon),
                     (n * (1.0L - e2) + h) * std::sin(lat)};
  const Mat33 m = frame_matrix(Frame::Terrestrial, Frame::Fixed, t);
  const Vec3 r = satastro::apply(m, itrf);
  const Vec3 pole = satastro::apply(m, Vec3{0.0L, 0.0L, 1.0L});
  const Vec3 sun = sun_position(t);
  const long double rho = HPDENSITY(h, TVECT3{{r[0], r[1], r[2]}}, TVECT3{{sun[0], sun[1], sun[2]}}, 4,
                                    TVECT3{{pole[0], pole[1], pole[2]}});
  EXPECT_NEAR(static_cast<double>(rho / 1.525278987869687e-16L), 1.0, 2e-4);
}

namespace {

// One force of a model at a moment, with the moment's work kept in cache.
TVECT3 one_force(const TFORCEMODEL& m, TMOMENTCACHE& cache, char which, long double utc, const TVECT3& r,
                 const TVECT3& v) {
  TDRAGSTATE drag;
  TVECT3 f;
  TOSELECTFORCEX(m, &cache, drag, which, utc, r, v, f);
  return f;
}

long double norm(const TVECT3& x) { return std::sqrt(x[1] * x[1] + x[2] * x[2] + x[3] * x[3]); }

}  // namespace

// A satellite moving with the air (v = w x r about the z axis) feels almost
// no drag in a rotating atmosphere (the true pole is 0.4 degrees from the
// fixed z axis), the full drag in one at rest.
TEST(Drag, RotatingAtmosphereActsOnTheRelativeVelocity) {
  TFORCEMODEL m;
  m.SATBALLCOEF = TOGETBALLVALUE(10.0L, 100.0L);
  const long double utc = 61119.0L;
  const TVECT3 r{{GEOR0 + 300.0L, 0.0L, 0.0L}};
  const TVECT3 corotating{{0.0L, EARTHROTRATE * r[1], 0.0L}};
  TMOMENTCACHE cache;
  const long double at_rest = norm(one_force(m, cache, 'A', utc, r, corotating));
  m.ATMROTATES = true;
  const long double rotating = norm(one_force(m, cache, 'A', utc, r, corotating));
  EXPECT_GT(at_rest, 0.0L);
  EXPECT_LT(rotating, 1e-3L * at_rest);
  // A prograde orbit's air speed is lower by about w r: the drag less by
  // about (1 - w r / v)^2.
  const TVECT3 v{{0.0L, 7.73L, 0.0L}};
  m.ATMROTATES = false;
  const long double still = norm(one_force(m, cache, 'A', utc, r, v));
  m.ATMROTATES = true;
  const long double moving = norm(one_force(m, cache, 'A', utc, r, v));
  const long double q = 1.0L - EARTHROTRATE * r[1] / 7.73L;
  EXPECT_NEAR(static_cast<double>(moving / still), static_cast<double>(q * q), 1e-4);
}

// The radiation pressure with the shadow is the pressure without it times
// SHADOWFRACTION of the pressure's Sun: nothing in the umbra, all of it in
// sunlight, the fraction in the penumbra.
TEST(RadiationPressure, ShadowScalesThePressureByTheIlluminatedFraction) {
  TFORCEMODEL plain;
  plain.SATREFLCOEF = TOGETREFLVALUE(1.3L, 10.0L, 100.0L);
  TFORCEMODEL shadowed = plain;
  shadowed.SHADOW = true;
  const long double utc = 61119.0L;
  TMOMENTCACHE cache;
  const TVECT3 any{{GEOR0 + 1000.0L, 0.0L, 0.0L}};
  one_force(plain, cache, 'R', utc, any, TVECT3{});
  const TVECT3 ps = cache.FIND(utc).SOLPRES;  // the Sun of the pressure
  const long double d = norm(ps);
  const TVECT3 u{{ps[1] / d, ps[2] / d, ps[3] / d}};
  // A unit vector across the Sun's direction.
  TVECT3 n{{-u[2], u[1], 0.0L}};
  const long double nn = norm(n);
  for (int k = 1; k <= 3; ++k) n[k] /= nn;
  const long double R = 42164.0L;
  int penumbra = 0;
  for (long double off = 0.0L; off <= 8000.0L; off += 25.0L) {
    const TVECT3 r{{-R * u[1] + off * n[1], -R * u[2] + off * n[2], -R * u[3] + off * n[3]}};
    const long double nu = SHADOWFRACTION(r, ps);
    const TVECT3 f0 = one_force(plain, cache, 'R', utc, r, TVECT3{});
    const TVECT3 f1 = one_force(shadowed, cache, 'R', utc, r, TVECT3{});
    for (int k = 1; k <= 3; ++k) EXPECT_NEAR(static_cast<double>(f1[k]), static_cast<double>(nu * f0[k]), 1e-30);
    if (off == 0.0L) {
      EXPECT_EQ(norm(f1), 0.0L);
    }
    if (nu > 0.0L && nu < 1.0L) ++penumbra;
  }
  EXPECT_GT(penumbra, 3);
  const TVECT3 lit{{R * u[1], R * u[2], R * u[3]}};
  EXPECT_TRUE(SAMEBITS(one_force(shadowed, cache, 'R', utc, lit, TVECT3{}),
                       one_force(plain, cache, 'R', utc, lit, TVECT3{})));
}
