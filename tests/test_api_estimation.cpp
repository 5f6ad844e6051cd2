// Orbit determination: the measurement models' partials against finite
// differences and their light time, the simulator's visibility and noise,
// and the batch estimator on simulated data (a low orbit seen by three
// stations, a reduced Monte Carlo of its covariance, a geostationary object
// by angles alone) with its failures.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>
#include <cmath>
#include <string>
#include <vector>

#include <satastro/astro.h>
#include <satastro/batch.h>
#include <satastro/elements.h>
#include <satastro/measurements.h>
#include <satastro/propagator.h>
#include <satastro/sgp4.h>
#include <satastro/tle.h>
#include <satastro/tle_fit.h>
#include <satastro/uncontyp.h>

#include "test_errors.h"

using namespace satastro;

namespace {

const Time T0 = Time::parse("2026-03-20T00:00:00Z");
const State LEO = from_elements(T0, GEOR0 + 500.0L, 0.001L, 51.6L, 40.0L, 250.0L, 10.0L);

std::vector<Station> three_stations() {
  return {Station::from_degrees(48.2L, 16.37L, 0.2L, Ellipsoid::wgs84(), "VIE", HorizonMask::constant(5.0L * GRARAD)),
          Station::from_degrees(-31.0L, 116.0L, 0.3L, Ellipsoid::wgs84(), "PER", HorizonMask::constant(5.0L * GRARAD)),
          Station::from_degrees(35.0L, -106.0L, 1.6L, Ellipsoid::wgs84(), "ABQ", HorizonMask::constant(5.0L * GRARAD))};
}

std::vector<Time> every(const Time& t0, long double span_s, long double step_s) {
  std::vector<Time> t;
  for (long double s = 0.0L; s <= span_s; s += step_s) t.push_back(t0.plus_seconds(s));
  return t;
}

State shifted(const State& s, std::size_t i, long double h) {
  State o = s;
  if (i < 3)
    o.position[i] += h;
  else
    o.velocity[i - 3] += h;
  return o;
}

}  // namespace

// Each model's partials against central differences of the model itself
// (the light time included), in the kinds' own units.
TEST(Measurements, PartialsMatchFiniteDifferences) {
  const Station st = three_stations()[0];
  Propagator prop(ForceModel::central(), 60.0L);
  const std::vector<Time> ts = every(T0, 86400.0L, 30.0L);
  const std::vector<State> traj = prop.ephemeris(LEO, ts);
  // A moment the satellite is high over the station.
  std::size_t best = 0;
  long double el = -10.0L;
  for (std::size_t k = 0; k < traj.size(); ++k) {
    const long double e = look_angles(st, traj[k]).elevation_rad;
    if (e > el) el = e, best = k;
  }
  ASSERT_GT(el, 0.2L);
  const State s = traj[best];
  struct Case {
    Measurement m;
    long double tol;  // relative to the largest partial of the row: the light time's own
                      // dependence on the state (order v/c = 2.5e-5) is left out of the partials
  };
  const Case cases[] = {
      {Measurement::range(st, s.epoch, 0.0L, 0.01L), 5e-5L},
      {Measurement::range_rate(st, s.epoch, 0.0L, 1e-5L), 1e-4L},
      {Measurement::az_el(st, s.epoch, 0.0L, 0.0L, 1e-4L), 5e-5L},
      {Measurement::ra_dec(st, s.epoch, 0.0L, 0.0L, 1e-4L, Frame::True), 5e-5L},
      {Measurement::position_velocity(s.epoch, {}, {}, 0.01L, 1e-5L, Frame::Terrestrial), 1e-9L},
      {Measurement::position(s.epoch, {}, 0.01L, Frame::TEME), 1e-9L},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(measurement_type_name(c.m.type));
    const Prediction p = predict(c.m, s);
    for (std::size_t j = 0; j < 6; ++j) {
      const long double h = j < 3 ? 1e-3L : 1e-6L;
      const std::vector<long double> plus = predict(c.m, shifted(s, j, h)).value;
      const std::vector<long double> minus = predict(c.m, shifted(s, j, -h)).value;
      for (std::size_t i = 0; i < p.value.size(); ++i) {
        long double scale = 0.0L;
        for (std::size_t q = (j < 3 ? 0 : 3); q < (j < 3 ? 3u : 6u); ++q)
          scale = std::max(scale, std::fabs(p.partials[i][q]));
        long double d = plus[i] - minus[i];
        if (i == 0 && (c.m.type == MeasurementType::AzEl || c.m.type == MeasurementType::RaDec))
          d -= PI22 * std::round(d / PI22);
        EXPECT_NEAR(static_cast<double>(d / (2.0L * h)), static_cast<double>(p.partials[i][j]),
                    static_cast<double>(c.tol * scale + 1e-12L))
            << "component " << i << " by " << j;
      }
    }
  }
}

// The two-way range is the geometric range at reception less the range
// the satellite moves in the light time, to the metre; the angles and
// range agree with look_angles to within what the light time moves them.
TEST(Measurements, LightTimeAndLookAngles) {
  const Station st = three_stations()[0];
  Propagator prop(ForceModel::central(), 60.0L);
  const std::vector<State> traj = prop.ephemeris(LEO, every(T0, 86400.0L, 30.0L));
  int seen = 0;
  for (const State& s : traj) {
    const LookAngles look = look_angles(st, s);
    if (look.elevation_rad < 0.1L) continue;
    ++seen;
    const long double tau = look.range_km / VELOFLIGHT;
    const long double range = predict(Measurement::range(st, s.epoch, 0.0L, 0.01L), s).value[0];
    // Down leg about rho - rho_dot tau, up leg about rho - rho_dot tau -
    // (station motion): the sum within a few metres of 2 (rho - rho_dot tau).
    EXPECT_NEAR(static_cast<double>(range), static_cast<double>(look.range_km - look.range_rate_km_s * tau), 0.005);
    const Prediction ae = predict(Measurement::az_el(st, s.epoch, 0.0L, 0.0L, 1e-4L), s);
    EXPECT_NEAR(static_cast<double>(ae.value[1]), static_cast<double>(look.elevation_rad), 6e-5);
    const Prediction rr = predict(Measurement::range_rate(st, s.epoch, 0.0L, 1e-5L), s);
    EXPECT_NEAR(static_cast<double>(rr.value[0]), static_cast<double>(look.range_rate_km_s), 2e-4);
  }
  EXPECT_GT(seen, 3);
}

TEST(Measurements, Refusals) {
  const Station st = three_stations()[0];
  EXPECT_NE(MESSAGEOF([&] { Measurement::range(st, T0, 1000.0L, 0.0L); }).find("sigma[0] = 0"), std::string::npos);
  EXPECT_NE(MESSAGEOF([&] { Measurement::ra_dec(st, T0, 0, 0, 1e-5L, Frame::ITRF); }).find("not celestial"),
            std::string::npos);
  Measurement m = Measurement::range(st, T0, 1000.0L, 0.01L);
  m.station.reset();
  EXPECT_NE(MESSAGEOF([&] { check_measurement(m); }).find("needs its station"), std::string::npos);
  m = Measurement::range(st, T0, 1000.0L, 0.01L);
  m.value.push_back(1.0L);
  EXPECT_NE(MESSAGEOF([&] { check_measurement(m); }).find("1 values, not 2"), std::string::npos);
  EXPECT_NE(MESSAGEOF([&] { predict(Measurement::range(st, T0.plus_seconds(1.0L), 1.0L, 0.01L), LEO); })
                .find("not at the observation's moment"),
            std::string::npos);
  EXPECT_NE(MESSAGEOF([&] { measurement_type_from_name("sonar"); }).find("\"sonar\""), std::string::npos);
  EXPECT_EQ(measurement_type_from_name("Range_Rate"), MeasurementType::RangeRate);
}

// The simulator sees only above the mask, and the same seed gives the same
// noise, whose spread is the sigma.
TEST(Measurements, SimulatorMaskAndNoise) {
  const std::vector<Station> st = three_stations();
  Propagator prop(ForceModel::central(), 60.0L);
  const std::vector<State> traj = prop.ephemeris(LEO, every(T0, 86400.0L, 60.0L));
  SimulationOptions o;
  o.types = {MeasurementType::Range, MeasurementType::AzEl};
  const std::vector<Measurement> exact = simulate(traj, st, o);
  ASSERT_GT(exact.size(), 50u);
  for (const Measurement& m : exact)
    if (m.type == MeasurementType::AzEl) {
      EXPECT_GE(m.value[1], 5.0L * GRARAD - 1e-4L);
    }
  o.noise_seed = 7;
  const std::vector<Measurement> a = simulate(traj, st, o), b = simulate(traj, st, o);
  ASSERT_EQ(a.size(), exact.size());
  long double sum2 = 0.0L;
  std::size_t n = 0;
  for (std::size_t k = 0; k < a.size(); ++k) {
    EXPECT_EQ(a[k].value, b[k].value);
    if (a[k].type != MeasurementType::Range) continue;
    const long double d = (a[k].value[0] - exact[k].value[0]) / o.sigma_range_km;
    sum2 += d * d;
    ++n;
  }
  EXPECT_NEAR(static_cast<double>(std::sqrt(static_cast<double>(sum2 / n))), 1.0, 0.15);
}

namespace {

struct Scenario {
  std::vector<Measurement> data;
  State truth;
};

// The low orbit of 500 km seen by three stations in range (10 m), range
// rate (1 cm/s) and angles (0.01 deg) every minute over span_s.
Scenario leo_scenario(Propagator& prop, long double span_s, std::optional<std::uint64_t> seed) {
  const std::vector<State> traj = prop.ephemeris(LEO, every(T0, span_s, 60.0L));
  SimulationOptions o;
  o.types = {MeasurementType::Range, MeasurementType::RangeRate, MeasurementType::AzEl};
  o.noise_seed = seed;
  return {simulate(traj, three_stations(), o), LEO};
}

State off(const State& s, long double dr_km, long double dv_km_s) {
  State o = s;
  o.position[0] += dr_km * 0.6L;
  o.position[1] -= dr_km * 0.8L;
  o.velocity[2] += dv_km_s;
  return o;
}

long double distance(const Vec3& a, const Vec3& b) {
  return std::sqrt(static_cast<double>((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                                       (a[2] - b[2]) * (a[2] - b[2])));
}

}  // namespace

// Started 10 km and 10 m/s away, two days of data bring the estimate within
// 3 m in at most 10 iterations, whatever the steps (fixed or adaptive).
TEST(Batch, LeoThreeStationsConverges) {
  Propagator fixed(ForceModel::geopotential(), 60.0L);
  const Scenario sc = leo_scenario(fixed, 2.0L * 86400.0L, 11);
  ASSERT_GT(sc.data.size(), 300u);
  const BatchResult r = batch_least_squares(fixed, sc.data, off(LEO, 10.0L, 0.010L));
  EXPECT_TRUE(r.converged) << r.message;
  EXPECT_LE(r.iterations, 10);
  EXPECT_LT(distance(r.estimate.position, LEO.position), 0.003L);
  EXPECT_NEAR(static_cast<double>(r.rms.back()), 1.0, 0.1);
  EXPECT_GT(r.rms.front(), 100.0L);
  EXPECT_EQ(r.residuals.size(), r.accepted + r.edited);
  EXPECT_LT(r.edited, r.accepted / 100);
  // The covariance's position sigma is of the size of the error.
  const auto sig = r.covariance.sigmas();
  EXPECT_LT(sig[0], 0.003L);
  EXPECT_FALSE(fixed.variational());
  Tolerance tol;
  tol.relative = 1e-9L;
  Propagator adaptive(ForceModel::geopotential(), tol);
  const BatchResult ra = batch_least_squares(adaptive, sc.data, off(LEO, 10.0L, 0.010L));
  EXPECT_TRUE(ra.converged) << ra.message;
  EXPECT_LT(distance(ra.estimate.position, LEO.position), 0.003L);
}

// A reduced Monte Carlo of the covariance's consistency: 12 noise seeds on
// half a day of the three stations (the whole, 100 seeds on two days, is
// bench/od_monte_carlo.cpp). The squared Mahalanobis distances of a
// consistent 6x6 covariance are chi-square of 6 degrees: mean 6 (the mean
// of 12 within 6 +- 2.5, 3.5 of its sigmas), and the 3-sigma ellipsoid of
// six dimensions (d^2 <= 20.06, 99.73 %) holds the truth.
TEST(Batch, MonteCarloConsistency) {
  Propagator prop(ForceModel::geopotential(), 60.0L);
  long double sum = 0.0L;
  int inside = 0;
  const int seeds = 12;
  for (int seed = 1; seed <= seeds; ++seed) {
    const Scenario sc = leo_scenario(prop, 43200.0L, static_cast<std::uint64_t>(seed));
    const BatchResult r = batch_least_squares(prop, sc.data, off(LEO, 0.5L, 0.0005L));
    ASSERT_TRUE(r.converged) << r.message;
    const long double d2 = mahalanobis_squared(LEO, r.estimate, r.covariance);
    sum += d2;
    inside += d2 <= 20.06L ? 1 : 0;
  }
  EXPECT_NEAR(static_cast<double>(sum / seeds), 6.0, 2.5);
  EXPECT_GE(inside, seeds - 1);
}

// A geostationary object by right ascension and declination alone (1
// arcsec) from three observatories over three nights: the estimate within
// 1 km of the truth and its covariance of that size.
TEST(Batch, GeoByOpticalAngles) {
  // Over longitude 20 degrees west.
  const State geo = from_elements(T0, 42164.2L, 0.0002L, 0.05L, 0.0L, 0.0L, gmst(T0) * RADGRA - 20.0L);
  const std::vector<Station> obs = {
      Station::from_degrees(28.3L, -16.5L, 2.4L, Ellipsoid::wgs84(), "TFE", HorizonMask::constant(15.0L * GRARAD)),
      Station::from_degrees(-29.3L, -70.7L, 2.4L, Ellipsoid::wgs84(), "LSC", HorizonMask::constant(15.0L * GRARAD)),
      Station::from_degrees(-32.4L, 20.8L, 1.8L, Ellipsoid::wgs84(), "SAA", HorizonMask::constant(15.0L * GRARAD))};
  Propagator prop(ForceModel::geopotential(), 300.0L);
  const std::vector<State> traj = prop.ephemeris(geo, every(T0, 3.0L * 86400.0L, 600.0L));
  SimulationOptions o;
  o.types = {MeasurementType::RaDec};
  o.sigma_angle_rad = SECRAD;
  o.sun_below_rad = -12.0L * GRARAD;
  o.noise_seed = 5;
  const std::vector<Measurement> data = simulate(traj, obs, o);
  ASSERT_GT(data.size(), 100u);
  for (const Measurement& m : data)
    ASSERT_LT(sun_look_angles(*m.station, m.epoch).elevation_rad, -12.0L * GRARAD);
  const BatchResult r = batch_least_squares(prop, data, off(geo, 10.0L, 0.001L));
  EXPECT_TRUE(r.converged) << r.message;
  EXPECT_LE(r.iterations, 10);
  const long double err = distance(r.estimate.position, geo.position);
  EXPECT_LT(err, 1.0L);
  EXPECT_LT(mahalanobis_squared(geo, r.estimate, r.covariance), 20.06L);
  std::printf("GEO by angles: %.1f m error, position sigmas %.1f %.1f %.1f m, %zu observations, %d iterations\n",
              static_cast<double>(err * 1000.0L), static_cast<double>(r.covariance.sigmas()[0] * 1000.0L),
              static_cast<double>(r.covariance.sigmas()[1] * 1000.0L),
              static_cast<double>(r.covariance.sigmas()[2] * 1000.0L), data.size(), r.iterations);
}

// Biases are estimated per name; and the failures name their reason.
TEST(Batch, BiasesAndFailures) {
  Propagator prop(ForceModel::central(), 60.0L);
  Scenario sc = leo_scenario(prop, 43200.0L, 3);
  const std::string biased = sc.data.front().station->name();
  for (Measurement& m : sc.data)
    if (m.type == MeasurementType::Range && m.station->name() == biased) {
      m.value[0] += 0.050L;  // 50 m of range bias at one station
      m.bias_name = biased + "-range";
    }
  const BatchResult r = batch_least_squares(prop, sc.data, off(LEO, 1.0L, 0.001L));
  ASSERT_TRUE(r.converged) << r.message;
  ASSERT_EQ(r.bias_names, std::vector<std::string>{biased + "-range[0]"});
  EXPECT_NEAR(static_cast<double>(r.biases[0]), 0.050, 0.005);
  EXPECT_EQ(r.full_covariance.size(), 49u);

  // Too few: two ranges for six parameters.
  const std::vector<Measurement> two(sc.data.begin(), sc.data.begin() + 2);
  try {
    batch_least_squares(prop, two, LEO);
    ADD_FAILURE() << "no error";
  } catch (const estimation_error& e) {
    EXPECT_EQ(e.reason(), EstimationFailure::TooFewMeasurements);
    EXPECT_NE(std::string(e.what()).find("for 7 estimated parameters"), std::string::npos) << e.what();
  }
  // Singular: positions at the epoch alone say nothing of the velocity.
  const std::vector<Measurement> at_epoch(3, Measurement::position(T0, LEO.position, 0.01L));
  try {
    batch_least_squares(prop, at_epoch, LEO);
    ADD_FAILURE() << "no error";
  } catch (const estimation_error& e) {
    EXPECT_EQ(e.reason(), EstimationFailure::SingularNormalMatrix);
    EXPECT_NE(std::string(e.what()).find("determines vx"), std::string::npos) << e.what();
  }
  // A bias name shared by two kinds, and bad options.
  std::vector<Measurement> mixed = {sc.data[0], sc.data[1]};
  mixed[0].bias_name = mixed[1].bias_name = "b";
  EXPECT_NE(MESSAGEOF([&] { batch_least_squares(prop, mixed, LEO); }).find("the bias \"b\""), std::string::npos);
  BatchOptions bad;
  bad.rms_tolerance = -1.0L;
  EXPECT_NE(MESSAGEOF([&] { batch_least_squares(prop, sc.data, LEO, bad); }).find("rms_tolerance = -1"),
            std::string::npos);
}

namespace {

std::vector<TwoLineElements> verification_sets() {
  std::ifstream in("/usr/lib/python3/dist-packages/sgp4/SGP4-VER.TLE");
  std::stringstream text;
  text << in.rdbuf();
  std::vector<TwoLineElements> out;
  for (const CatalogueEntry& e : read_catalogue(text.str()).sets) out.push_back(e.elements);
  return out;
}

long double largest_difference(const TwoLineElements& a, const TwoLineElements& b, const std::vector<Time>& at) {
  const Sgp4 sa(a), sb(b);
  long double worst = 0.0L;
  for (const Time& t : at) worst = std::max(worst, distance(sa.at(t).position, sb.at(t).position));
  return worst;
}

}  // namespace

// SGP4's own ephemeris of a set, refitted from its osculating state with
// B*, gives back the set: positions within 1 m over the span (a day near
// the Earth; in deep space two days or 1.2 periods). The written set reads
// back with its checksums. (Of the file's sets, 20413, a four-day orbit of
// e = 0.79, and 23333, of e = 0.97, stay at a local minimum, and 28626, at
// i = 0.002 deg and e = 3e-5, converges slowly to 0.2 km.)
TEST(TleFit, RefitsVerificationSets) {
  const long numbers[] = {5, 6251, 28057, 28350, 29238, 88888,                                // near the Earth
                          4632, 8195, 9880, 11801, 14128, 21897, 23177, 24208, 25954, 28129};  // deep space
  const std::vector<TwoLineElements> sets = verification_sets();
  for (const long number : numbers) {
    SCOPED_TRACE(number);
    const auto found = std::find_if(sets.begin(), sets.end(),
                                    [&](const TwoLineElements& t) { return t.satellite_number == number; });
    ASSERT_NE(found, sets.end());
    const TwoLineElements& set = *found;
    const Sgp4 model(set);
    const long double span = model.deep_space() ? std::max(2.0L * 86400.0L, 1.2L * 86400.0L / set.mean_motion)
                                                : 86400.0L;
    const std::vector<Time> at = every(set.epoch(), span, model.deep_space() ? 1800.0L : 600.0L);
    std::vector<State> eph;
    for (const Time& t : at) eph.push_back(model.at(t));
    TleFitOptions o;
    o.fit_bstar = true;
    const TleFitResult fit = fit_tle(eph, set.epoch(), set.satellite_number, set.name, Frame::TEME, o);
    EXPECT_TRUE(fit.converged) << fit.message;
    EXPECT_LT(largest_difference(fit.elements, set, at), 0.001L);
    if (!model.deep_space()) {  // far out, B* hardly moves the orbit in two days
      EXPECT_NEAR(static_cast<double>(fit.elements.bstar), static_cast<double>(set.bstar),
                  1e-6 + 1e-4 * std::fabs(static_cast<double>(set.bstar)));
    }
    const std::array<std::string, 2> lines = fit.elements.lines();
    const TwoLineElements back = parse_tle(lines[0] + "\n" + lines[1] + "\n").at(0);
    EXPECT_EQ(back.satellite_number, number);
    EXPECT_EQ(back.epoch_day, set.epoch_day);
  }
}

// A day of a numerical ephemeris with every force, fitted by SGP4 with B*:
// the position RMS of each orbit (at most 1 km for the low orbit).
TEST(TleFit, FitsNumericalEphemerides) {
  struct Case {
    const char* name;
    State start;
    long double limit_km;
  };
  const Case cases[] = {
      {"LEO 500 km", LEO, 1.0L},
      {"sun-synchronous 800 km", from_elements(T0, GEOR0 + 800.0L, 0.001L, 98.6L, 100.0L, 90.0L, 0.0L), 1.0L},
      {"Molniya", from_elements(T0, 26554.0L, 0.72L, 63.4L, 50.0L, 270.0L, 0.0L), 10.0L},
      {"GEO", from_elements(T0, 42164.2L, 0.0003L, 0.1L, 80.0L, 0.0L, 0.0L), 10.0L},
  };
  const ForceModel all = ForceModel::all().with_drag(10.0L, 1000.0L, 2.2L).with_radiation_pressure(1.3L, 10.0L, 1000.0L);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Tolerance tol;
    tol.relative = 1e-10L;
    Propagator prop(all, tol);
    const std::vector<State> eph = prop.ephemeris(c.start, every(T0, 86400.0L, 300.0L));
    TleFitOptions o;
    o.fit_bstar = c.start.position[0] < 10000.0L;
    const TleFitResult fit = fit_tle(eph, T0, 99001, "FIT", Frame::Fixed, o);
    EXPECT_LT(fit.rms_km, c.limit_km) << fit.message;
    std::printf("%-24s position RMS %.3f km, largest %.3f km, %d iterations\n", c.name,
                static_cast<double>(fit.rms_km), static_cast<double>(fit.max_km), fit.iterations);
  }
}

TEST(TleFit, Refusals) {
  const std::vector<State> three(3, LEO);
  EXPECT_NE(MESSAGEOF([&] { fit_tle(three, T0, 1); }).find("3 states; at least 4"), std::string::npos);
  const std::vector<State> four(4, LEO);
  EXPECT_NE(MESSAGEOF([&] { fit_tle(four, T0, 1, "", Frame::ITRF); }).find("turns with the Earth"),
            std::string::npos);
}
