// The linear covariance of a day of LEO with every force against the
// sample covariance of a Monte Carlo cloud: 2,000 starts drawn from the
// initial covariance, propagated one by one with the same model and steps
// (on every core), their deviations from the nominal in its RTN axes. A
// program, not a benchmark: it prints the table of the guide's page on
// covariance and, with a file name, writes the cloud (R, T, N km) for the
// plot of examples/covariance_banana.py.
//
//   satastro_covariance_mc [samples [cloud.csv [class]]]   class: small|large|both
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include <satastro/covariance.h>
#include <satastro/elements.h>
#include <satastro/many_orbits.h>
#include <satastro/propagator.h>
#include <satastro/uncontyp.h>

using namespace satastro;

namespace {

ForceModel every_force() {
  return ForceModel::all()
      .with_drag(10.0L, 1000.0L, 2.2L)
      .with_radiation_pressure(1.3L, 10.0L, 1000.0L)
      .with_atmosphere(Atmosphere::HarrisPriester, true)
      .with_shadow();
}

// Standard normal deviates by Box-Muller on a 64-bit Mersenne twister: the
// same numbers on every library.
struct Normal {
  std::mt19937_64 g{20260320};
  bool have = false;
  long double spare = 0.0L;
  long double operator()() {
    if (have) {
      have = false;
      return spare;
    }
    long double u1, u2;
    do u1 = static_cast<long double>(g() >> 11) * 0x1.0p-53L; while (u1 == 0.0L);
    u2 = static_cast<long double>(g() >> 11) * 0x1.0p-53L;
    const long double r = std::sqrt(-2.0L * std::log(u1)), a = 2.0L * 3.14159265358979323846L * u2;
    spare = r * std::sin(a);
    have = true;
    return r * std::cos(a);
  }
};

}  // namespace

int main(int argc, char** argv) {
  const std::size_t samples = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 2000;
  const char* cloud = argc > 2 ? argv[2] : nullptr;
  const std::string which = argc > 3 ? argv[3] : "both";
  const Time t0 = Time::parse("2026-03-20T00:00:00Z");
  const Time t1 = t0.plus_seconds(86400.0L);
  const State s0 = from_elements(t0, GEOR0 + 500.0L, 0.001L, 51.6L, 40.0L, 250.0L, 10.0L);
  const ForceModel m = every_force();
  const long double step = 120.0L;
  struct Class {
    const char* name;
    std::array<long double, 6> sigma;
  } classes[] = {{"small (10 m, 1 cm/s)", {0.01L, 0.01L, 0.01L, 1.0E-5L, 1.0E-5L, 1.0E-5L}},
                 {"large (1 km, 1 m/s)", {1.0L, 1.0L, 1.0L, 1.0E-3L, 1.0E-3L, 1.0E-3L}}};
  FILE* out = cloud ? std::fopen(cloud, "w") : nullptr;
  if (out) std::fprintf(out, "class,r_km,t_km,n_km,lin_rr,lin_rt,lin_tt,lin_nn\n");
  std::printf("%zu samples, LEO 500 km, every force, %g s steps, one day\n", samples, static_cast<double>(step));
  std::printf("%-22s %-3s %14s %14s %8s\n", "class", "", "linear", "sample", "ratio");
  for (const Class& c : classes) {
    if (which != "both" && which != std::string(c.name).substr(0, 5)) continue;
    const Covariance p0 = Covariance::from_sigmas(s0, CovarianceFrame::RTN, c.sigma);
    Propagator p(m, step);
    const Covariance p1 = propagate_covariance(p, p0, std::span<const Time>(&t1, 1)).at(0);
    const State nominal = p1.reference();
    // The starts: the nominal plus RTN deviates turned into the fixed system.
    const std::array<Vec3, 3> ax0 = Covariance::rtn_axes(s0);
    Normal normal;
    std::vector<State> starts;
    for (std::size_t k = 0; k < samples; ++k) {
      long double d[6];
      for (int i = 0; i < 6; ++i) d[i] = c.sigma[static_cast<std::size_t>(i)] * normal();
      State s = s0;
      for (std::size_t j = 0; j < 3; ++j)
        for (std::size_t i = 0; i < 3; ++i) {
          s.position[j] += ax0[i][j] * d[i];
          s.velocity[j] += ax0[i][j] * d[i + 3];
        }
      starts.push_back(s);
    }
    const std::vector<State> ends = propagate_many(m, starts, t1, step, 6);
    const std::array<Vec3, 3> ax = Covariance::rtn_axes(nominal);
    std::vector<std::array<long double, 6>> dev;
    for (const State& e : ends) {
      std::array<long double, 6> x{};
      for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t j = 0; j < 3; ++j) {
          x[i] += ax[i][j] * (e.position[j] - nominal.position[j]);
          x[i + 3] += ax[i][j] * (e.velocity[j] - nominal.velocity[j]);
        }
      dev.push_back(x);
    }
    std::array<long double, 6> mean{}, var{};
    for (const auto& x : dev)
      for (std::size_t i = 0; i < 6; ++i) mean[i] += x[i] / static_cast<long double>(dev.size());
    for (const auto& x : dev)
      for (std::size_t i = 0; i < 6; ++i) var[i] += (x[i] - mean[i]) * (x[i] - mean[i]) / static_cast<long double>(dev.size() - 1);
    const char* names[6] = {"R", "T", "N", "RD", "TD", "ND"};
    const std::array<long double, 6> lin = p1.sigmas();
    for (std::size_t i = 0; i < 6; ++i)
      std::printf("%-22s %-3s %14.6Lg %14.6Lg %8.4Lf\n", i == 0 ? c.name : "", names[i], lin[i], std::sqrt(var[i]),
                  lin[i] / std::sqrt(var[i]));
    std::printf("%-22s %-3s %14s %14.6Lg (mean of the cloud, km)\n", "", "R", "0", mean[0]);
    if (out)
      for (const auto& x : dev)
        std::fprintf(out, "%s,%.9Lg,%.9Lg,%.9Lg,%.9Lg,%.9Lg,%.9Lg,%.9Lg\n", c.name[0] == 's' ? "small" : "large", x[0], x[1],
                     x[2], p1(0, 0), p1(0, 1), p1(1, 1), p1(2, 2));
  }
  if (out) std::fclose(out);
  return 0;
}
