// Covariances: their checks and frames, their propagation by the state
// transition matrix against a (reduced) Monte Carlo cloud, the process
// noise against its short-time forms, and the covariance of a two-line set
// through SGP4.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include <satastro/covariance.h>
#include <satastro/elements.h>
#include <satastro/many_orbits.h>
#include <satastro/propagator.h>
#include <satastro/sgp4_covariance.h>
#include <satastro/tle.h>
#include <satastro/uncontyp.h>

#include "test_errors.h"

using namespace satastro;

namespace {

const Time T0 = Time::parse("2026-03-20T00:00:00Z");
const State LEO = from_elements(T0, GEOR0 + 500.0L, 0.001L, 51.6L, 40.0L, 250.0L, 10.0L);

ForceModel every_force() {
  return ForceModel::all()
      .with_drag(10.0L, 1000.0L, 2.2L)
      .with_radiation_pressure(1.3L, 10.0L, 1000.0L)
      .with_atmosphere(Atmosphere::HarrisPriester, true)
      .with_shadow();
}

std::vector<long double> diagonal(std::initializer_list<long double> d) {
  std::vector<long double> m(d.size() * d.size(), 0.0L);
  std::size_t i = 0;
  for (const long double x : d) {
    m[i * d.size() + i] = x;
    ++i;
  }
  return m;
}

}  // namespace

TEST(Covariance, RefusesMatricesThatAreNoCovariance) {
  std::vector<long double> asym = diagonal({1, 1, 1, 1, 1, 1});
  asym[1] = 0.5L;
  std::vector<long double> indefinite = diagonal({1, 1, 1, 1, 1, 1});
  indefinite[1] = indefinite[6] = 1.5L;  // a correlation above 1
  std::vector<long double> nan = diagonal({1, 1, 1, 1, 1, 1});
  nan[7] = NOTANUMBER;
  std::vector<long double> zero_row = diagonal({0, 1, 1, 1, 1, 1});
  zero_row[1] = zero_row[6] = 0.1L;
  struct Case {
    std::vector<long double> m;
    std::vector<ForceParameter> params;
    const char* says;
  } cases[] = {
      {diagonal({1, 1, 1}), {}, "the matrix has 9 entries, not 36 (6 x 6)"},
      {diagonal({1, 1, 1, 1, 1, 1}), {ForceParameter::DragCoefficient}, "not 49 (7 x 7)"},
      {nan, {}, "matrix[1][1] = nan is not a finite number"},
      {diagonal({1, 1, -1, 1, 1, 1}), {}, "the variance matrix[2][2] = -1 is negative"},
      {asym, {}, "not symmetric: matrix[0][1] = 0.5 but matrix[1][0] = 0"},
      {indefinite, {}, "not positive semi-definite: its correlation matrix has the eigenvalue -0.5"},
      {zero_row, {}, "matrix[0][1] = 0.1 with a zero variance"},
      {diagonal({1, 1, 1, 1, 1, 1, 1, 1}), {ForceParameter::DragCoefficient, ForceParameter::DragCoefficient},
       "parameters[1] = cd is given twice"},
  };
  for (const Case& c : cases) {
    const std::string msg = MESSAGEOF<error>([&] { Covariance(LEO, CovarianceFrame::Fixed, c.m, c.params); });
    EXPECT_NE(msg.find(c.says), std::string::npos) << msg;
  }
  EXPECT_NE(MESSAGEOF<error>([] { covariance_frame_from_name("lvlh"); }).find("\"lvlh\" is not a covariance frame"),
            std::string::npos);
  EXPECT_EQ(covariance_frame_from_name("RSW"), CovarianceFrame::RTN);
  EXPECT_EQ(covariance_frame_from_name("EME2000"), CovarianceFrame::Fixed);
}

// RTN of a prograde equatorial orbit at +x moving +y: R = x, T = y, N = z;
// a general covariance goes to RTN and back to its own entries.
TEST(Covariance, RtnAxesAndTheirRoundTrip) {
  const State eq{T0, {7000.0L, 0.0L, 0.0L}, {0.0L, 7.5L, 0.0L}};
  const Covariance c = Covariance::from_sigmas(eq, CovarianceFrame::RTN, {1, 2, 3, 0.001L, 0.002L, 0.003L});
  const Covariance f = c.to(CovarianceFrame::Fixed);
  EXPECT_NEAR(static_cast<double>(f(0, 0)), 1.0, 1e-15);
  EXPECT_NEAR(static_cast<double>(f(1, 1)), 4.0, 1e-15);
  EXPECT_NEAR(static_cast<double>(f(5, 5)), 9e-6, 1e-21);
  // A full matrix: L L^T of a fixed lower triangle, with one parameter.
  std::vector<long double> m(49, 0.0L);
  long double l[7][7] = {};
  for (int i = 0; i < 7; ++i)
    for (int j = 0; j <= i; ++j) l[i][j] = (i == j ? 2.0L : 0.3L) * (i >= 3 && i < 6 ? 1e-3L : 1.0L);
  for (int i = 0; i < 7; ++i)
    for (int j = 0; j < 7; ++j)
      for (int k = 0; k < 7; ++k) m[static_cast<std::size_t>(i * 7 + j)] += l[i][k] * l[j][k];
  const Covariance full(LEO, CovarianceFrame::Fixed, m, {ForceParameter::DragCoefficient});
  const Covariance back = full.to(CovarianceFrame::RTN).to(CovarianceFrame::Fixed);
  for (std::size_t i = 0; i < 7; ++i)
    for (std::size_t j = 0; j < 7; ++j)
      EXPECT_NEAR(static_cast<double>(back(i, j)), static_cast<double>(full(i, j)),
                  1e-15 * std::sqrt(static_cast<double>(full(i, i) * full(j, j))));
  EXPECT_EQ(full.to(CovarianceFrame::RTN)(6, 6), full(6, 6));  // the parameter is not turned
  EXPECT_NE(MESSAGEOF<error>([&] { full(7, 0); }).find("outside the 7 x 7 matrix"), std::string::npos);
}

// The linear covariance of a day of LEO with every force against the sample
// covariance of 240 starts drawn from a 10 m / 1 cm/s RTN covariance (the
// full check of 2,000 is bench/covariance_monte_carlo.cpp): each RTN sigma
// within 15 % (the sampling error of a sigma of 240 samples is 4.6 %).
TEST(Covariance, LinearPropagationMatchesMonteCarloForASmallCovariance) {
  const std::array<long double, 6> sigma{0.01L, 0.01L, 0.01L, 1e-5L, 1e-5L, 1e-5L};
  const Time t1 = T0.plus_seconds(86400.0L);
  const long double step = 300.0L;
  Propagator p(every_force(), step);
  const Covariance c1 =
      propagate_covariance(p, Covariance::from_sigmas(LEO, CovarianceFrame::RTN, sigma), std::span<const Time>(&t1, 1))
          .at(0);
  EXPECT_FALSE(p.variational());  // the setting is put back
  EXPECT_EQ(c1.frame(), CovarianceFrame::RTN);
  std::mt19937_64 g(7);
  auto normal = [&g] {
    const long double u1 = (static_cast<long double>(g() >> 11) + 0.5L) * 0x1.0p-53L;
    const long double u2 = static_cast<long double>(g() >> 11) * 0x1.0p-53L;
    return std::sqrt(-2.0L * std::log(u1)) * std::cos(2.0L * PI * u2);
  };
  const std::array<Vec3, 3> a0 = Covariance::rtn_axes(LEO), a1 = Covariance::rtn_axes(c1.reference());
  std::vector<State> starts;
  for (int k = 0; k < 240; ++k) {
    State s = LEO;
    for (std::size_t i = 0; i < 3; ++i) {
      const long double dr = sigma[i] * normal(), dv = sigma[i + 3] * normal();
      for (std::size_t j = 0; j < 3; ++j) {
        s.position[j] += a0[i][j] * dr;
        s.velocity[j] += a0[i][j] * dv;
      }
    }
    starts.push_back(s);
  }
  const std::vector<State> ends = propagate_many(every_force(), starts, t1, step, 4);
  std::array<long double, 6> sum{}, sum2{};
  for (const State& e : ends)
    for (std::size_t i = 0; i < 3; ++i) {
      long double r = 0.0L, v = 0.0L;
      for (std::size_t j = 0; j < 3; ++j) {
        r += a1[i][j] * (e.position[j] - c1.reference().position[j]);
        v += a1[i][j] * (e.velocity[j] - c1.reference().velocity[j]);
      }
      sum[i] += r;
      sum2[i] += r * r;
      sum[i + 3] += v;
      sum2[i + 3] += v * v;
    }
  const long double n = static_cast<long double>(ends.size());
  const std::array<long double, 6> lin = c1.sigmas();
  for (std::size_t i = 0; i < 6; ++i) {
    const long double sample = std::sqrt((sum2[i] - sum[i] * sum[i] / n) / (n - 1.0L));
    EXPECT_NEAR(static_cast<double>(lin[i] / sample), 1.0, 0.15) << "component " << i;
  }
}

// Process noise over a short span of the central field, where the orbit is
// all but a straight line: white noise gives q t^3/3 in each position
// variance, q t in each velocity one; a Gauss-Markov acceleration far
// longer-lived than the span is a constant bias, sigma^2 t^4/4 and sigma^2 t^2.
TEST(Covariance, ProcessNoiseHasItsShortTimeForm) {
  const long double t = 20.0L;
  const Time t1 = T0.plus_seconds(t);
  const Covariance zero(LEO, CovarianceFrame::Fixed, std::vector<long double>(36, 0.0L));
  Propagator p(ForceModel::central(), 5.0L);
  struct Case {
    ProcessNoise noise;
    long double position_var, velocity_var;
  } cases[] = {
      {ProcessNoise::white(1e-12L), 1e-12L * t * t * t / 3.0L, 1e-12L * t},
      {ProcessNoise::gauss_markov(1e-8L, 1e9L), 1e-16L * t * t * t * t / 4.0L, 1e-16L * t * t},
  };
  for (const Case& c : cases) {
    for (long double step : {20.0L, 1.0L}) {
      ProcessNoise noise = c.noise;
      noise.step_s = step;
      const Covariance c1 = propagate_covariance(p, zero, std::span<const Time>(&t1, 1), noise).at(0);
      // The white noise's form is exact for any interval; the constant bias
      // within an interval is the Gauss-Markov's own approximation.
      const double tol = c.noise.kind == ProcessNoise::Kind::White ? 1e-3 : (step > 1.0L ? 0.35 : 0.02);
      for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(static_cast<double>(c1(i, i) / c.position_var), 1.0, tol) << i << " step " << static_cast<double>(step);
        EXPECT_NEAR(static_cast<double>(c1(i + 3, i + 3) / c.velocity_var), 1.0, tol);
      }
    }
  }
  EXPECT_NE(MESSAGEOF<error>([] { ProcessNoise::white(-1.0L); }).find("q = -1 km^2/s^3"), std::string::npos);
  EXPECT_NE(MESSAGEOF<error>([] { ProcessNoise::gauss_markov(1.0L, 0.0L); }).find("tau_s = 0 s"), std::string::npos);
}

// A covariance with the drag coefficient: the parameter's uncertainty adds
// to the in-track one, as the parameter column says.
TEST(Covariance, ParameterUncertaintyEntersThroughItsColumn) {
  const Time t1 = T0.plus_seconds(43200.0L);
  Propagator p(every_force(), 300.0L);
  const Covariance c0(LEO, CovarianceFrame::RTN, diagonal({1e-6L, 1e-6L, 1e-6L, 1e-12L, 1e-12L, 1e-12L, 0.04L}),
                      {ForceParameter::DragCoefficient});
  const Covariance c1 = propagate_covariance(p, c0, std::span<const Time>(&t1, 1)).at(0);
  const Covariance without = propagate_covariance(p, Covariance(LEO, CovarianceFrame::RTN,
                                                                diagonal({1e-6L, 1e-6L, 1e-6L, 1e-12L, 1e-12L, 1e-12L})),
                                                  std::span<const Time>(&t1, 1))
                                 .at(0);
  p.set_variational(true, {ForceParameter::DragCoefficient});
  p.propagate(LEO, t1);
  const std::array<long double, 6>& col = p.sensitivities().at(0).parameters.at(0);
  const std::array<Vec3, 3> ax = Covariance::rtn_axes(c1.reference());
  const long double dt = ax[1][0] * col[0] + ax[1][1] * col[1] + ax[1][2] * col[2];
  EXPECT_NEAR(static_cast<double>(c1(1, 1)), static_cast<double>(without(1, 1) + 0.04L * dt * dt),
              1e-9 * static_cast<double>(c1(1, 1)));
  EXPECT_NEAR(static_cast<double>(c1(6, 6)), 0.04, 1e-15);
}

// Through SGP4: at the epoch the covariance is the one given; a day on, its
// in-track sigma follows the numerical propagator's to 15 % (both carry
// mostly the same mean motion and J2).
TEST(Covariance, TwoLineSetCovarianceThroughSgp4) {
  const TwoLineElements tle = parse_tle(
      "1 25544U 98067A   26079.00000000  .00016717  00000-0  10270-3 0  9001\n"
      "2 25544  51.6416 247.4627 0006703 130.5360 325.0288 15.72125391563537\n")
                                  .at(0);
  const Sgp4 sgp4(tle);
  const Covariance c0 = Covariance::from_sigmas(sgp4.at(sgp4.epoch()), CovarianceFrame::RTN,
                                                {0.1L, 0.3L, 0.1L, 3e-4L, 1e-4L, 1e-4L});
  const std::vector<Time> at{sgp4.epoch(), sgp4.epoch().plus_seconds(86400.0L)};
  const std::vector<Covariance> c = sgp4_covariance(sgp4, c0, at);
  ASSERT_EQ(c.size(), 2U);
  for (std::size_t i = 0; i < 6; ++i)
    for (std::size_t j = 0; j < 6; ++j)
      EXPECT_NEAR(static_cast<double>(c[0](i, j)), static_cast<double>(c0(i, j)),
                  1e-6 * std::sqrt(static_cast<double>(c0(i, i) * c0(j, j))));
  Propagator p(ForceModel::geopotential(), 60.0L);
  const Covariance n1 = propagate_covariance(p, c0, std::span<const Time>(&at[1], 1)).at(0);
  EXPECT_NEAR(static_cast<double>(c[1].sigmas()[1] / n1.sigmas()[1]), 1.0, 0.15);
  EXPECT_GT(c[1].sigmas()[1], 10.0L * c0.sigmas()[1]);
  EXPECT_NE(MESSAGEOF<error>([&] {
              sgp4_covariance(sgp4, Covariance(c0.reference(), CovarianceFrame::RTN, diagonal({1, 1, 1, 1, 1, 1, 1}),
                                               {ForceParameter::DragCoefficient}),
                              at);
            }).find("SGP4 takes the state's 6 x 6 alone"),
            std::string::npos);
}
