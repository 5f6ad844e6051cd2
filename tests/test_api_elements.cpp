// The typed elements of a state for every inclination down to the reference
// plane: the state comes back from them, the conventions of equatorial and
// circular orbits, the library's bits where its routine holds, and the
// causes named for states that have no ellipse.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <satastro/propagator.h>
#include <satastro/time.h>
#include <satastro/uncontyp.h>
#include <satastro/unforkep.h>

#include "test_bits.h"
#include "test_errors.h"

using namespace satastro;

namespace {

long double norm(const Vec3& a) { return std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]); }
long double dist(const Vec3& a, const Vec3& b) { return norm(Vec3{a[0] - b[0], a[1] - b[1], a[2] - b[2]}); }

const Time& epoch() {
  static const Time t = Time::from_utc(2026, 12, 25, 0, 0, 0.0L);
  return t;
}

}  // namespace

// State -> elements -> state for a grid of inclinations from the plane
// itself (prograde and retrograde) up, eccentricities from the circle, and
// anomalies through the apoapsis.
TEST(ApiElements, RoundTripForEveryInclination) {
  const long double incl[] = {0.0L,  1e-12L, 1e-9L, 1e-6L, 1e-4L, 0.05L,  0.0573L, 0.06L, 1.0L,
                              51.6L, 90.0L,  179.9L, 180.0L - 1e-6L, 180.0L - 1e-12L, 180.0L};
  const long double ecc[] = {0.0L, 1e-12L, 1e-6L, 0.001L, 0.3L, 0.9L};
  const long double anom[] = {0.0L, 45.0L, 179.0L, 180.0L, -180.0L, -90.0L, 300.0L};
  long double worst = 0.0L;
  for (const long double i : incl)
    for (const long double e : ecc)
      for (const long double m : anom) {
        const State s = from_elements(epoch(), 7000.0L, e, i, 30.0L, 40.0L, m);
        const Elements el = to_elements(s);
        const State b = from_elements(epoch(), el.a_km, el.e, el.i_deg, el.node_deg, el.argp_deg, el.mean_anomaly_deg);
        const long double dr = dist(s.position, b.position) / norm(s.position);
        const long double dv = dist(s.velocity, b.velocity) / norm(s.velocity);
        EXPECT_LT(dr, 1e-9L) << "i " << i << " e " << e << " M " << m;
        EXPECT_LT(dv, 1e-9L) << "i " << i << " e " << e << " M " << m;
        EXPECT_NEAR(el.i_deg, i, 1e-9L) << "i " << i << " e " << e << " M " << m;
        worst = std::max({worst, dr, dv});
      }
  EXPECT_LT(worst, 1e-14L);
}

// The states of the command line's cases and the conventions: in the plane
// the node is 0 and the perigee counted from the x axis along the motion; on
// a circle the perigee is at the node.
TEST(ApiElements, EquatorialAndCircularConventions) {
  struct Case {
    const char* what;
    Vec3 r, v;
    long double i, node, argp, m;  // NaN: not checked
  };
  const long double X = NOTANUMBER;
  const Case cases[] = {
      // 7000 km at the apoapsis of an equatorial orbit tilted by 1E-12 km/s.
      {"apoapsis, near-equatorial", {7000.0L, 0.0L, 0.0L}, {0.0L, 7.5L, 1e-12L}, X, X, X, 180.0L},
      {"apoapsis, equatorial", {7000.0L, 0.0L, 0.0L}, {0.0L, 7.5L, 0.0L}, 0.0L, 0.0L, 180.0L, 180.0L},
      {"periapsis on the y axis", {0.0L, 7000.0L, 0.0L}, {-8.0L, 0.0L, 0.0L}, 0.0L, 0.0L, 90.0L, 0.0L},
      {"retrograde, periapsis on the y axis", {0.0L, 7000.0L, 0.0L}, {8.0L, 0.0L, 0.0L}, 180.0L, 0.0L, -90.0L, 0.0L},
      {"circle, equatorial", {0.0L, 7000.0L, 0.0L}, {-std::sqrt(GEOFM / 7000.0L), 0.0L, 0.0L}, 0.0L, 0.0L, X, X},
  };
  for (const Case& c : cases) {
    const Elements el = to_elements(State{epoch(), c.r, c.v});
    if (!std::isnan(c.i)) {
      EXPECT_NEAR(el.i_deg, c.i, 1e-9L) << c.what;
    }
    if (!std::isnan(c.node)) {
      EXPECT_NEAR(el.node_deg, c.node, 1e-9L) << c.what;
    }
    if (!std::isnan(c.argp)) {
      EXPECT_NEAR(el.argp_deg, c.argp, 1e-9L) << c.what;
    }
    if (!std::isnan(c.m)) {
      EXPECT_NEAR(std::fabs(el.mean_anomaly_deg), std::fabs(c.m), 1e-9L) << c.what;
    }
    const State b = from_elements(epoch(), el.a_km, el.e, el.i_deg, el.node_deg, el.argp_deg, el.mean_anomaly_deg);
    EXPECT_LT(dist(b.position, c.r), 1e-9L * 7000.0L) << c.what;
    EXPECT_LT(dist(b.velocity, c.v), 1e-9L * 8.0L) << c.what;
  }
  // A circular equatorial orbit: argp 0 and the mean anomaly from the x axis.
  const Elements circ = to_elements(from_elements(epoch(), 7000.0L, 0.0L, 0.0L, 0.0L, 0.0L, 0.0L));
  EXPECT_EQ(circ.node_deg, 0.0L);
  EXPECT_NEAR(std::remainder(circ.argp_deg + circ.mean_anomaly_deg, 360.0L), 0.0L, 1e-9L);
}

// Away from the plane the library's routine gives the elements, bit for bit.
TEST(ApiElements, LibraryBitsAwayFromThePlane) {
  const long double cases[][6] = {{7000.0L, 0.001L, 98.0L, 10.0L, 20.0L, 30.0L},
                                  {42164.1696L, 0.0002L, 0.06L, 75.1L, -100.25L, 359.9L},
                                  {26560.0L, 0.7L, 63.4L, 270.0L, 270.0L, 0.0L},
                                  {7000.0L, 0.01L, 179.9L, 5.0L, 6.0L, 7.0L}};
  for (const auto& k : cases) {
    const State s = from_elements(epoch(), k[0], k[1], k[2], k[3], k[4], k[5]);
    TVECT3 pos, ang;
    FROMCARTTOKEPLER(TVECT3{{s.position[0], s.position[1], s.position[2]}},
                     TVECT3{{s.velocity[0], s.velocity[1], s.velocity[2]}}, pos, ang);
    const Elements el = to_elements(s);
    EXPECT_TRUE(SAMEBITS(el.a_km, pos[1]) && SAMEBITS(el.e, pos[2]) && SAMEBITS(el.i_deg, pos[3]) &&
                SAMEBITS(el.node_deg, ang[1]) && SAMEBITS(el.argp_deg, ang[2]) &&
                SAMEBITS(el.mean_anomaly_deg, ang[3]))
        << k[2];
  }
}

// States without an ellipse, each with its own cause.
TEST(ApiElements, CausesOfNoEllipse) {
  struct Case {
    const char* what;
    Vec3 r, v;
    const char* message;
  };
  const Case cases[] = {
      {"zero position", {0.0L, 0.0L, 0.0L}, {1.0L, 0.0L, 0.0L}, "to_elements: the position is (0, 0, 0)"},
      {"at rest", {7000.0L, 0.0L, 0.0L}, {0.0L, 0.0L, 0.0L}, "to_elements: the angular momentum is zero"},
      {"radial, below escape speed", {7000.0L, 0.0L, 0.0L}, {3.0L, 0.0L, 0.0L}, "the angular momentum is zero"},
      {"radial, above escape speed", {7000.0L, 0.0L, 0.0L}, {-20.0L, 0.0L, 0.0L}, "not bound (e = 1: it moves along the radius"},
      {"hyperbolic", {7000.0L, 0.0L, 0.0L}, {0.0L, 12.0L, 0.0L}, "to_elements: the state is not bound (e = 1.5288"},
      {"parabolic", {7000.0L, 0.0L, 0.0L}, {0.0L, std::sqrt(2.0L * GEOFM / 7000.0L), 1.0L}, "is not bound"},
      {"overflowing", {1e4000L, 0.0L, 0.0L}, {0.0L, 1e4000L, 0.0L}, "its values overflow"},
  };
  for (const Case& c : cases) {
    const std::string m = MESSAGEOF<error>([&] { to_elements(State{epoch(), c.r, c.v}); });
    EXPECT_NE(m.find(c.message), std::string::npos) << c.what << ": " << m;
    EXPECT_EQ(m.find("not bound") != std::string::npos, std::string(c.message).find("not bound") != std::string::npos)
        << c.what << ": " << m;
  }
}
