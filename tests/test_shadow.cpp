// The Earth's conical shadow: SHADOWFRACTION against a direct count of the
// Sun's disc hidden by the Earth's sphere, ray by ray, from satellites across
// the shadow's edge (sunlight, penumbra, umbra) and beyond the umbra's apex
// (annular); the shadow functions' signs; the typed wrapper and its errors.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include <satastro/astro.h>
#include <satastro/error.h>
#include <satastro/shadow.h>
#include <satastro/sunlight.h>

#include "test_errors.h"

using namespace satastro;

namespace {

using V = std::array<long double, 3>;

long double dot(const V& a, const V& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
V unit(const V& a) {
  const long double n = std::sqrt(dot(a, a));
  return {a[0] / n, a[1] / n, a[2] / n};
}
V cross(const V& a, const V& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

// The fraction of the Sun's disc seen from SAT, counted: directions spread
// evenly over the Sun's disc (the tangent plane of its cone), each tested
// for a hit on the Earth's sphere in front of the satellite.
long double counted_fraction(const V& sat, const V& sun, int n) {
  const V d{sun[0] - sat[0], sun[1] - sat[1], sun[2] - sat[2]};
  const long double dist = std::sqrt(dot(d, d));
  const V u = unit(d);
  const V e1 = unit(cross(u, std::fabs(u[0]) < 0.9L ? V{1, 0, 0} : V{0, 1, 0}));
  const V e2 = cross(u, e1);
  const long double t = std::tan(std::asin(SUNR0 / dist));
  long double seen = 0, all = 0;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      const long double x = ((i + 0.5L) / n * 2 - 1) * t, y = ((j + 0.5L) / n * 2 - 1) * t;
      if (x * x + y * y > t * t) continue;
      const V w = unit({u[0] + x * e1[0] + y * e2[0], u[1] + x * e1[1] + y * e2[1], u[2] + x * e1[2] + y * e2[2]});
      const long double b = dot(sat, w), c = dot(sat, sat) - GEOR0 * GEOR0;
      const bool hit = b * b - c >= 0 && -b > 0;
      all += 1;
      if (!hit) seen += 1;
    }
  return seen / all;
}

TVECT3 lib(const V& v) { return TVECT3{{v[0], v[1], v[2]}}; }

}  // namespace

// Satellites at several distances on an arc across the shadow's edge: the
// formula against the count, and every kind of light met on the way.
TEST(Shadow, FractionAgainstTheCountedDisc) {
  const V sun{ASTRUNIT, 0, 0};
  struct Case {
    long double r_km;        // distance from the Earth's centre
    long double from_deg;    // the arc's angles from the anti-Sun direction
    long double to_deg;
  };
  // The edge lies where the Earth's apparent radius asin(R/r) meets the
  // angle from the anti-Sun direction (as seen from the satellite).
  const Case cases[] = {{6778, 67, 72}, {7500, 56, 61}, {26600, 12, 15.5}, {42164, 7.5, 10}};
  int umbra = 0, penumbra = 0, sunlit = 0;
  for (const Case& c : cases) {
    for (long double deg = c.from_deg; deg <= c.to_deg; deg += (c.to_deg - c.from_deg) / 40) {
      const long double th = deg * GRARAD;
      const V sat{-c.r_km * std::cos(th), c.r_km * std::sin(th), 0.3L * c.r_km * std::sin(th)};
      const long double f = SHADOWFRACTION(lib(sat), lib(sun));
      const long double want = counted_fraction(sat, sun, 240);
      EXPECT_NEAR(f, want, 3e-3L) << "r " << static_cast<double>(c.r_km) << " km at " << static_cast<double>(deg);
      if (f == 0) ++umbra;
      else if (f == 1) ++sunlit;
      else ++penumbra;
    }
  }
  EXPECT_GT(umbra, 10);
  EXPECT_GT(penumbra, 10);
  EXPECT_GT(sunlit, 10);
}

// Beyond the umbra's apex (about 1.38 million km) the Earth's disc lies
// within the Sun's: the annular fraction 1 - B^2/A^2 on the axis, the
// penumbra beside it.
TEST(Shadow, AnnularBeyondTheUmbrasApex) {
  const V sun{ASTRUNIT, 0, 0};
  for (const long double off_km : {0.0L, 2000.0L, 6000.0L}) {
    const V sat{-3.0e6L, off_km, 0};
    const long double f = SHADOWFRACTION(lib(sat), lib(sun));
    EXPECT_NEAR(f, counted_fraction(sat, sun, 300), 3e-3L) << static_cast<double>(off_km);
    EXPECT_GT(f, 0.5L);
    EXPECT_LT(f, 1.0L);
  }
  long double a, b, c;
  SHADOWANGLES(lib({-3.0e6L, 0, 0}), lib(sun), a, b, c);
  EXPECT_EQ(SHADOWFRACTION(lib({-3.0e6L, 0, 0}), lib(sun)), 1 - b * b / (a * a));
}

// The shadow functions: negative exactly within the penumbra (the umbra
// included) and the umbra, of the fraction's regions.
TEST(Shadow, FunctionsChangeSignAtTheBoundaries) {
  const V sun{0, ASTRUNIT, 0};
  for (long double deg = 60; deg <= 80; deg += 0.05L) {
    const long double th = deg * GRARAD;
    const V sat{6900 * std::sin(th), -6900 * std::cos(th), 0};
    const long double f = SHADOWFRACTION(lib(sat), lib(sun));
    const ShadowFunctions g = shadow_functions(sat, sun);
    EXPECT_EQ(g.penumbra_rad < 0, f < 1) << static_cast<double>(deg);
    EXPECT_EQ(g.umbra_rad < 0, f == 0) << static_cast<double>(deg);
  }
}

TEST(Shadow, DegenerateInputGivesNaN) {
  const long double nan = std::numeric_limits<long double>::quiet_NaN();
  const V sun{ASTRUNIT, 0, 0};
  const V bad[][2] = {{{6000, 0, 0}, sun}, {{0, 0, 0}, sun}, {{nan, 7000, 0}, sun}, {{ASTRUNIT, 1000, 0}, sun},
                      {{7000, 0, 0}, {nan, 0, 0}}};
  for (const auto& b : bad) {
    EXPECT_TRUE(std::isnan(SHADOWFRACTION(lib(b[0]), lib(b[1]))));
    long double x, y, z;
    SHADOWANGLES(lib(b[0]), lib(b[1]), x, y, z);
    EXPECT_TRUE(std::isnan(x) && std::isnan(y) && std::isnan(z));
  }
}

TEST(Shadow, TypedWrapperUsesTheLibrarysSun) {
  const Time t = Time::from_utc(2024, 3, 20, 6, 0, 0);
  const Vec3 sun = sun_position(t);
  for (const long double s : {-1.0L, 1.0L}) {
    // Straight behind the Earth (umbra) and towards the Sun.
    const long double n = std::sqrt(dot(sun, sun));
    const State st{t, {s * 7000 * sun[0] / n, s * 7000 * sun[1] / n, s * 7000 * sun[2] / n}, {}};
    EXPECT_EQ(illuminated_fraction(st), s < 0 ? 0.0L : 1.0L);
    EXPECT_EQ(illuminated_fraction(st), SHADOWFRACTION(lib(st.position), lib(sun)));
  }
  const long double nan = std::numeric_limits<long double>::quiet_NaN();
  struct Bad {
    Vec3 sat, sun;
    std::string message;
  };
  const Bad bad[] = {
      {{nan, 0, 0}, sun, "illuminated_fraction: sat_km[0] = nan is not a finite number"},
      {{7000, 0, 0}, {0, 0, INFINITY}, "illuminated_fraction: sun_km[2] = inf is not a finite number"},
      {{6000, 0, 0}, sun, "illuminated_fraction: sat_km is 6000 km from the Earth's centre, not above its radius 6378.1363 km"},
      {sun, sun, "illuminated_fraction: sat_km lies within the Sun"},
  };
  for (const Bad& b : bad) EXPECT_EQ(MESSAGEOF<error>([&] { illuminated_fraction(b.sat, b.sun); }), b.message);
}
