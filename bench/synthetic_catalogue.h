// A synthetic catalogue of two-line sets with the mix of a public one: a
// dense shell of a constellation (thousands at one altitude in many
// planes), sun-synchronous orbits, fragmentation clouds, eccentric transfer
// orbits (GTO and Molniya) and the geostationary belt, with other LEO and
// MEO objects between. Deterministic for a seed: the draws are taken from
// the raw bits of std::mt19937_64, which the standard fixes.
#pragma once

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <satastro/tle.h>

namespace satastro::bench {

class Draw {
 public:
  explicit Draw(std::uint64_t seed) : g_(seed) {}
  double uniform(double lo, double hi) { return lo + (hi - lo) * static_cast<double>(g_() >> 11) * 0x1.0p-53; }

 private:
  std::mt19937_64 g_;
};

// The mean motion (rev/day) of a semi-major axis (km).
inline long double rev_per_day(double a_km) {
  const double mu = 398600.8;
  return static_cast<long double>(std::sqrt(mu / (a_km * a_km * a_km)) * 86400.0 / (2.0 * 3.14159265358979323846));
}

// n sets at epochs in the two days before 2024 day 100.0.
inline std::vector<TwoLineElements> synthetic_catalogue(std::size_t n, std::uint64_t seed = 1) {
  Draw d(seed);
  std::vector<TwoLineElements> out;
  out.reserve(n);
  const double RE = 6378.135;
  const auto add = [&](const char* kind, double a, double e, double i, double node, double w, double m,
                       double bstar) {
    TwoLineElements t;
    t.satellite_number = static_cast<long>(out.size()) + 10001;
    t.name = std::string(kind) + " " + std::to_string(out.size());
    t.international_designator = "24001A";
    t.epoch_year = 2024;
    t.epoch_day = static_cast<long double>(100.0 - d.uniform(0.0, 2.0));
    t.bstar = static_cast<long double>(bstar);
    t.inclination_deg = static_cast<long double>(i);
    t.node_deg = static_cast<long double>(std::fmod(node + 720.0, 360.0));
    t.eccentricity = static_cast<long double>(e);
    t.arg_perigee_deg = static_cast<long double>(std::fmod(w + 720.0, 360.0));
    t.mean_anomaly_deg = static_cast<long double>(std::fmod(m + 720.0, 360.0));
    t.mean_motion = rev_per_day(a);
    out.push_back(t);
  };
  const std::size_t shell = n * 30 / 100, sso = n * 22 / 100, clouds = n * 15 / 100, transfer = n * 8 / 100,
                    geo = n * 8 / 100;
  // The constellation: 72 planes at 53 degrees about 550 km, evenly spaced
  // in each plane, the planes' phases staggered and their heights 6 km apart
  // in turn (as operators keep crossing planes apart).
  const std::size_t per_plane = (shell + 71) / 72;
  for (std::size_t k = 0; k < shell; ++k) {
    const double plane = static_cast<double>(k % 72), slot = static_cast<double>(k / 72);
    add("SHELL", RE + 538.0 + 6.0 * static_cast<double>(k % 72 % 5) + d.uniform(-0.5, 0.5), 0.0001, 53.0,
        plane * 5.0, 90.0,
        slot * 360.0 / static_cast<double>(per_plane) + plane * 360.0 / static_cast<double>(per_plane) / 72.0 * 17.0,
        2e-5);
  }
  // Sun-synchronous orbits, 500 to 900 km.
  for (std::size_t k = 0; k < sso; ++k) {
    const double h = d.uniform(500.0, 900.0);
    const double a = RE + h;
    // cos i = -(a / 12352 km)^3.5, the node's precession of a year.
    const double inc = std::acos(-std::pow(a / 12352.0, 3.5)) * 180.0 / 3.14159265358979323846;
    add("SSO", a, d.uniform(0.0, 0.003), inc, d.uniform(0.0, 360.0), d.uniform(0.0, 360.0), d.uniform(0.0, 360.0),
        5e-5);
  }
  // Three fragmentation clouds some years old: pieces of a parent with up to
  // 150 m/s, spread along its orbit and, by their differing precession, in node.
  const double parents[3][3] = {{RE + 780.0, 86.4, 40.0}, {RE + 850.0, 98.8, 200.0}, {RE + 500.0, 74.0, 300.0}};
  for (std::size_t k = 0; k < clouds; ++k) {
    const double* p = parents[k % 3];
    const double dv = d.uniform(0.0, 0.15) / 7.5;  // fraction of the orbital speed
    add("DEBRIS", p[0] * (1.0 + d.uniform(-2.0, 2.0) * dv), d.uniform(0.0, 1.0) * dv + 0.001,
        p[1] + d.uniform(-1.0, 1.0) * dv * 57.3, p[2] + d.uniform(-8.0, 8.0), d.uniform(0.0, 360.0),
        d.uniform(0.0, 360.0), 1e-4);
  }
  // Transfer orbits: GTO and Molniya.
  for (std::size_t k = 0; k < transfer; ++k) {
    if (k % 4 == 3) {
      add("MOLNIYA", 26560.0, 0.72, 63.4, d.uniform(0.0, 360.0), 270.0, d.uniform(0.0, 360.0), 0.0);
    } else {
      const double rp = RE + d.uniform(250.0, 600.0), ra = 42164.0;
      add("GTO", (rp + ra) / 2.0, (ra - rp) / (ra + rp), d.uniform(6.0, 28.0), d.uniform(0.0, 360.0),
          d.uniform(0.0, 360.0), d.uniform(0.0, 360.0), 1e-5);
    }
  }
  // The geostationary belt, with the old objects' inclinations.
  for (std::size_t k = 0; k < geo; ++k)
    add("GEO", 42164.0 + d.uniform(-30.0, 30.0), d.uniform(0.0, 0.0005), k % 3 == 0 ? d.uniform(0.0, 15.0) : 0.05,
        d.uniform(0.0, 360.0), d.uniform(0.0, 360.0), d.uniform(0.0, 360.0), 0.0);
  // The rest: LEO and MEO between 400 and 2000 km and navigation orbits.
  while (out.size() < n) {
    if (out.size() % 10 == 0)
      add("MEO", 26560.0, 0.005, 55.0, d.uniform(0.0, 360.0), 0.0, d.uniform(0.0, 360.0), 0.0);
    else
      add("LEO", RE + d.uniform(400.0, 2000.0), d.uniform(0.0, 0.02), d.uniform(0.0, 110.0), d.uniform(0.0, 360.0),
          d.uniform(0.0, 360.0), d.uniform(0.0, 360.0), 3e-5);
  }
  return out;
}

}  // namespace satastro::bench
