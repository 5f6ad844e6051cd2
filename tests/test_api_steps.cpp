// Adaptive steps against Kepler's equation and against fixed 10 s steps,
// the fixed steps' error estimate and step limit, and the refusals of the
// steps, the forces' parameters and the start.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <satastro/propagator.h>
#include <satastro/time.h>
#include <satastro/trajectory.h>
#include <satastro/uncontyp.h>

#include "test_bits.h"
#include "test_states.h"
#include "test_errors.h"

using namespace satastro;

namespace {

const Time T0 = Time::parse("2026-03-20T00:00:00Z");

long double distance_km(const State& a, const State& b) {
  long double s = 0.0L;
  for (std::size_t k = 0; k < 3; ++k) s += (a.position[k] - b.position[k]) * (a.position[k] - b.position[k]);
  return std::sqrt(s);
}

struct Orbit {
  const char* name;
  long double a_km, e, i_deg;
};

// LEO, Molniya, GTO (200 x 35,786 km) and GEO.
const Orbit ORBITS[] = {
    {"LEO", GEOR0 + 500.0L, 0.001L, 51.6L},
    {"Molniya", 26554.0L, 0.72L, 63.4L},
    {"GTO", GEOR0 + (200.0L + 35786.0L) / 2.0L, (35786.0L - 200.0L) / (2.0L * GEOR0 + 200.0L + 35786.0L), 27.0L},
    {"GEO", 42164.0L, 0.0002L, 0.05L},
};

ForceModel every_force() {
  return ForceModel::all().with_drag(4.0L, 500.0L).with_radiation_pressure(1.3L, 4.0L, 500.0L);
}

}  // namespace

// The central field: the state after a day at the default tolerance
// against Kepler's equation (the elements with the mean anomaly advanced by
// n t), and the steps far fewer on the eccentric orbits than a period's
// worth of fixed steps would be.
TEST(AdaptiveSteps, CentralFieldFollowsKeplersEquation) {
  for (const Orbit& o : ORBITS) {
    const State s0 = from_elements(T0, o.a_km, o.e, o.i_deg, 40.0L, 250.0L, 10.0L);
    const long double span = 86400.0L;
    const long double n_deg = std::sqrt(GEOFM / (o.a_km * o.a_km * o.a_km)) * RADGRA;
    const State kepler = from_elements(T0.plus_seconds(span), o.a_km, o.e, o.i_deg, 40.0L, 250.0L,
                                       std::fmod(10.0L + n_deg * span, 360.0L));
    Propagator p(ForceModel::central(), Tolerance{});
    const State got = p.propagate(s0, T0.plus_seconds(span));
    EXPECT_LT(distance_km(got, kepler), 1e-5L) << o.name;  // 1 cm
    // A step is kept while the step wanted is at least a quarter of it: an
    // estimate up to 4^7 times the tolerance.
    EXPECT_LE(p.largest_error_estimate(), Tolerance{}.relative * 16384.0L) << o.name;
    EXPECT_GT(p.steps_taken(), 5) << o.name;
  }
}

// Every force: the default tolerance within 1 m of a fixed 10 s integration
// (6 hours here; 7 days in bench/step_control.cpp), on every orbit class.
TEST(AdaptiveSteps, EveryForceAgreesWithFixedTenSecondSteps) {
  const Time t1 = T0.plus_seconds(6.0L * 3600.0L);
  for (const Orbit& o : ORBITS) {
    const State s0 = from_elements(T0, o.a_km, o.e, o.i_deg, 40.0L, 250.0L, 10.0L);
    Propagator fixed(every_force(), 10.0L);
    Propagator adaptive(every_force(), Tolerance{});
    const State want = fixed.propagate(s0, t1);
    const State got = adaptive.propagate(s0, t1);
    EXPECT_LT(distance_km(got, want), 1e-3L) << o.name;
    EXPECT_LT(adaptive.evaluations() * 10, fixed.evaluations()) << o.name;
  }
}

// The steps of a trajectory do not depend on the moments asked for: an
// ephemeris's states are the bits of propagate to each moment, forward and
// backward; the handlers see steps that tile the span.
TEST(AdaptiveSteps, EphemerisStatesAreThoseOfPropagate) {
  const State s0 = from_elements(T0, 26554.0L, 0.72L, 63.4L, 40.0L, 250.0L, 10.0L);
  for (const long double sign : {1.0L, -1.0L}) {
    std::vector<Time> at;
    for (int k = 0; k <= 8; ++k) at.push_back(T0.plus_seconds(sign * 2500.0L * k));
    Propagator p(every_force(), Tolerance{1e-8L});
    int steps = 0;
    long double covered = 0.0L;
    p.set_step_handler([&](const StepView& s) {
      ++steps;
      covered += s.duration_s();
      return true;
    });
    const std::vector<State> eph = p.ephemeris(s0, at);
    EXPECT_EQ(steps, p.steps_taken());
    EXPECT_NEAR(static_cast<double>(covered), static_cast<double>(sign * 20000.0L), 1e-6);
    for (std::size_t k = 0; k < at.size(); ++k) {
      Propagator q(every_force(), Tolerance{1e-8L});
      EXPECT_TRUE(same_state(eph[k], q.propagate(s0, at[k]))) << k;
    }
  }
}

// The fixed steps' estimate grows with the step, and a step whose estimate
// exceeds the bound is refused; a smaller bound refuses a shorter step.
TEST(FixedSteps, ErrorEstimateAndItsBound) {
  const State s0 = from_elements(T0, GEOR0 + 500.0L, 0.001L, 51.6L, 0.0L, 0.0L, 0.0L);
  const Time t1 = T0.plus_seconds(6000.0L);
  long double last = 0.0L;
  for (const long double h : {60.0L, 300.0L, 900.0L}) {
    Propagator p(ForceModel::central(), h);
    p.propagate(s0, t1);
    EXPECT_GT(p.largest_error_estimate(), last * 10.0L) << static_cast<double>(h);
    last = p.largest_error_estimate();
  }
  Propagator strict(ForceModel::central(), 900.0L);
  strict.set_error_bound(1e-6L);
  EXPECT_NE(MESSAGEOF<error>([&] { strict.propagate(s0, t1); }).find("above the bound 1e-06"),
            std::string::npos);
  strict.set_error_bound(INFINITY);
  EXPECT_NO_THROW(strict.propagate(s0, t1));
}

// Each new option at its default is today's model, bit for bit.
TEST(ForceParameters, DefaultsAreTheLibrarysBits) {
  const State s0 = from_elements(T0, GEOR0 + 300.0L, 0.01L, 51.6L, 10.0L, 20.0L, 30.0L);
  const ForceModel base = every_force();
  const ForceModel same[] = {
      ForceModel::all().with_drag(4.0L, 500.0L, 2.0L).with_radiation_pressure(1.3L, 4.0L, 500.0L),
      base.with_atmosphere(Atmosphere::Exponential, false),
      base.with_shadow(false),
  };
  Propagator p(base, 120.0L);
  const State want = p.propagate(s0, T0.plus_seconds(3000.0L));
  for (const ForceModel& m : same) {
    EXPECT_TRUE(SAMEBITS(m.ballistic_coefficient(), base.ballistic_coefficient()));
    Propagator q(m, 120.0L);
    EXPECT_TRUE(same_state(q.propagate(s0, T0.plus_seconds(3000.0L)), want));
  }
  // Each option changes the trajectory: cd, Harris-Priester, the rotation,
  // the shadow (this start's orbit passes the Earth's shadow).
  const ForceModel other[] = {
      ForceModel::all().with_drag(4.0L, 500.0L, 2.2L).with_radiation_pressure(1.3L, 4.0L, 500.0L),
      base.with_atmosphere(Atmosphere::HarrisPriester),
      base.with_atmosphere(Atmosphere::Exponential, true),
      base.with_shadow(),
  };
  for (const ForceModel& m : other) {
    Propagator q(m, 120.0L);
    const long double d = distance_km(q.propagate(s0, T0.plus_seconds(3000.0L)), want);
    EXPECT_GT(d, 1e-6L);
    EXPECT_LT(d, 10.0L);
  }
}

// B* through B* = (cd A/m) rho0 / 2: the ballistic coefficient of cd A/m =
// 2 B* / rho0, rho0 = 2.461e-5 kg/m^2/km times 6378.135 km.
TEST(ForceParameters, BstarIsTheStandardRelation) {
  EXPECT_NEAR(static_cast<double>(BSTAR_RHO0), 0.156966, 1e-6);
  for (const long double bstar : {0.0L, 1e-5L, 3.4e-4L, 0.01L}) {
    const long double cd_a_over_m = 2.0L * bstar / (2.461e-5L * 6378.135L);
    const ForceModel m = ForceModel::all().with_bstar(bstar);
    const ForceModel d = ForceModel::all().with_drag(cd_a_over_m, 1.0L, 1.0L);
    EXPECT_NEAR(static_cast<double>(m.ballistic_coefficient() / (d.ballistic_coefficient() + 1e-300L)),
                bstar == 0.0L ? 0.0 : 1.0, 1e-15)
        << static_cast<double>(bstar);
  }
}

// Refused, each with the argument and its value: steps, bounds, forces, the
// start.
TEST(StepsAndForces, RefusalsNameTheCause) {
  const State leo = from_elements(T0, 7000.0L, 0.001L, 51.6L, 0.0L, 0.0L, 0.0L);
  State underground = leo;
  underground.position = {6000.0L, 0.0L, 0.0L};
  const Time t600 = T0.plus_seconds(600.0L);
  struct Case {
    const char* what;
    std::function<void()> call;
    const char* message;
  };
  const Case cases[] = {
      {"step 1e6", [&] { Propagator(ForceModel::central(), 1e6L).propagate(leo, t600); },
       "Propagator::propagate: step 1 of 1 (from 2026-03-20T00:00:00.000Z, step_s = 1000000 s) has an error "
       "estimate of "},
      {"step of a day over 600 s", [&] { Propagator(ForceModel::central(), 86400.0L).propagate(leo, t600); },
       "above the bound 1: the step is too long for the orbit; take a shorter step or adaptive steps (a Tolerance)"},
      {"step 1e-6", [&] { Propagator(ForceModel::central(), 1e-6L).propagate(leo, t600); },
       "Propagator::propagate: step_s = 1e-06 s would take 600000000 steps to reach "
       "2026-03-20T00:10:00.000Z, more than the limit of 10000000 steps"},
      {"a lower step limit", [&] {
         Propagator p(ForceModel::central(), 60.0L);
         p.set_step_limit(5);
         p.propagate(leo, t600);
       },
       "step_s = 60 s would take 10 steps"},
      {"adaptive steps past the limit", [&] {
         Propagator p(ForceModel::central(), Tolerance{});
         p.set_step_limit(3);
         p.propagate(leo, T0.plus_seconds(86400.0L));
       },
       "3 adaptive steps reach only"},
      {"tolerance below the smallest step", [&] {
         Propagator(every_force(), Tolerance{1e-18L, 10.0L}).propagate(leo, t600);
       },
       "at the smallest step, min_step_s = 10 s, above the tolerance 1e-18"},
      {"start underground, span 0", [&] { Propagator(ForceModel::central()).propagate(underground, T0); },
       "Propagator::propagate: the orbit enters the Earth at 2026-03-20T00:00:00.000Z (height -378.1363 km)"},
      {"start underground, many", [&] {
         const State s[] = {leo, underground};
         propagate_many(ForceModel::central(), s, t600, 60.0L, 1);
       },
       "propagate_many: orbit 1: the orbit enters the Earth at 2026-03-20T00:00:00.000Z (height -378.1363 km)"},
      {"tolerance 0", [] { Propagator(ForceModel::central(), Tolerance{0.0L}); },
       "Propagator: tolerance.relative = 0 is not a finite number in [1e-18, 1)"},
      {"min above max", [] { Propagator(ForceModel::central(), Tolerance{1e-6L, 10.0L, 1.0L}); },
       "tolerance.max_step_s = 1 is not a finite number >= min_step_s = 10"},
      {"negative first step", [] { Propagator(ForceModel::central(), Tolerance{1e-6L, 1e-3L, 100.0L, -1.0L}); },
       "tolerance.first_step_s = -1"},
      {"bound 0", [] { Propagator(ForceModel::central()).set_error_bound(0.0L); },
       "Propagator::set_error_bound: bound = 0 is not a number > 0"},
      {"step limit 0", [] { Propagator(ForceModel::central()).set_step_limit(0); },
       "Propagator::set_step_limit: steps = 0 is not a number >= 1"},
      {"drag 1e30 m^2 on 1e-30 kg", [] { ForceModel::all().with_drag(1e30L, 1e-30L); },
       "ForceModel::with_drag: cd area_m2 / mass_kg = 2e+60 m^2/kg is above 1000 m^2/kg"},
      {"cd 11", [] { ForceModel::all().with_drag(1.0L, 100.0L, 11.0L); },
       "ForceModel::with_drag: cd = 11 is not a drag coefficient in [0, 10]"},
      {"radiation 1e30 m^2", [] { ForceModel::all().with_radiation_pressure(1.0L, 1e30L, 1.0L); },
       "ForceModel::with_radiation_pressure: area_m2 / mass_kg = 1e+30 m^2/kg is above 1000 m^2/kg"},
      {"negative B*", [] { ForceModel::all().with_bstar(-1e-4L); },
       "ForceModel::with_bstar: bstar = -0.0001 1/ER is not a finite number >= 0"},
      {"B* of a sail", [] { ForceModel::all().with_bstar(100.0L); }, "gives cd A/m = 1274.1"},
      {"B* on a central model", [] { ForceModel::central().with_bstar(1e-4L); },
       "ForceModel::with_bstar: the model has no drag"},
      {"atmosphere on a geopotential model", [] { ForceModel::geopotential().with_atmosphere(Atmosphere::HarrisPriester); },
       "ForceModel::with_atmosphere: the model has no drag"},
      {"exponent 7", [] { ForceModel::all().with_atmosphere(Atmosphere::HarrisPriester, false, 7); },
       "ForceModel::with_atmosphere: exponent = 7 is not 0 (by inclination) or 2 to 6"},
      {"shadow on a central model", [] { ForceModel::central().with_shadow(); },
       "ForceModel::with_shadow: the model has no radiation pressure"},
  };
  for (const Case& c : cases) {
    const std::string m = MESSAGEOF(c.call);
    EXPECT_NE(m.find(c.message), std::string::npos) << c.what << ": " << m;
    EXPECT_THROW(c.call(), std::invalid_argument) << c.what;
  }
}

// The fixed steps' error in metres: their distance from half steps at the
// end, against an adaptive run at 1e-13 (within a factor of 3 where the
// error exceeds 1 m), formed on the side (the same bits with the check off),
// and the refusal past the bound before a state is returned.
TEST(ApiFixedStepError, EstimateInMetresTracksTheErrorAndRefusesPastTheBound) {
  const Time t0 = Time::parse("2026-03-20T00:00:00Z");
  const Time t1 = t0.plus_seconds(2.0L * SECDAY);
  const ForceModel model = ForceModel::geopotential();
  const State leo = from_elements(t0, GEOR0 + 500.0L, 0.001L, 51.6L, 40.0L, 250.0L, 10.0L);
  Propagator tight(model, Tolerance{1e-13L});
  const State want = tight.propagate(leo, t1);
  for (const long double h : {600.0L, 900.0L, 1200.0L}) {
    Propagator p(model, h);
    p.set_max_error(1e30L);
    const State got = p.propagate(leo, t1);
    long double d = 0.0L;
    for (std::size_t k = 0; k < 3; ++k) d += (got.position[k] - want.position[k]) * (got.position[k] - want.position[k]);
    d = std::sqrt(d) * 1000.0L;
    if (d > 1.0L) {
      EXPECT_LT(p.error_estimate_m(), 3.0L * d) << h;
      EXPECT_GT(p.error_estimate_m(), d / 3.0L) << h;
    }
    // The free function takes its own full steps beside the half steps: the
    // same estimate to the rounding of the steps' ends.
    EXPECT_NEAR(static_cast<double>(fixed_step_error_m(model, leo, t1, h) / p.error_estimate_m()), 1.0, 1e-3) << h;
    // The check off: the same bits, no estimate.
    Propagator off(model, h);
    off.set_max_error(std::numeric_limits<long double>::infinity());
    const State same = off.propagate(leo, t1);
    for (std::size_t k = 0; k < 3; ++k) EXPECT_TRUE(SAMEBITS(same.position[k], got.position[k]));
    EXPECT_TRUE(std::isnan(off.error_estimate_m()));
  }
  // 1800 s in LEO is kilometres in two days: refused by default, by
  // propagate and by ephemeris alike, naming the estimate and the bound.
  Propagator p(model, 1800.0L);
  const std::string msg = MESSAGEOF<error>([&] { p.propagate(leo, t1); });
  EXPECT_NE(msg.find("Propagator::propagate: step_s = 1800 s: the estimated position error at 2026-03-22T00:00:00.000Z is "),
            std::string::npos) << msg;
  EXPECT_NE(msg.find("above max_error_m = 1000 m"), std::string::npos) << msg;
  EXPECT_GT(p.error_estimate_m(), 1000.0L);
  const std::vector<Time> at = {t0.plus_seconds(3600.0L), t1};
  EXPECT_NE(MESSAGEOF<error>([&] { p.ephemeris(leo, at); }).find("Propagator::ephemeris: step_s = 1800 s"),
            std::string::npos);
  EXPECT_EQ(MESSAGEOF<error>([&] { p.set_max_error(0.0L); }), "Propagator::set_max_error: metres = 0 is not a number > 0");
  EXPECT_EQ(p.max_error_m(), 1000.0L);
  Propagator adaptive(model, Tolerance{});
  adaptive.propagate(leo, t0.plus_seconds(600.0L));
  EXPECT_EQ(adaptive.error_estimate_m(), 0.0L);
}
