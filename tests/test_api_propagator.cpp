// The typed propagation: the library's call sequence reproduced bit for
// bit, uniform time across a leap second, many orbits on many threads equal
// to their serial runs, and the bad inputs with their messages.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <satastro/many_orbits.h>
#include <satastro/propagator.h>
#include <satastro/time.h>
#include <satastro/uncontyp.h>
#include <satastro/unevprog.h>
#include <satastro/uneverim.h>
#include <satastro/unforatm.h>
#include <satastro/unforces.h>
#include <satastro/unfordat.h>
#include <satastro/unforkep.h>
#include <satastro/unforrom.h>
#include <satastro/unforsop.h>
#include <satastro/unfortim.h>
#include <satastro/unforfun.h>
#include <satastro/unharmcs.h>

#include "test_bits.h"
#include "test_states.h"
#include "test_errors.h"

using namespace satastro;

namespace {

// The library's call sequence of a prediction on the module-level stores:
// fixed steps while the step's end is before the finish (and fewer than
// most steps were taken, when most >= 0), then the dense output of the
// last step.
struct LibraryRun {
  // r and v are the state at the finish itself, not at the end of the last step, which usually
  // lies beyond it.
  TVECT3 r, v;
  int steps = 0;
};
LibraryRun library_run(char selection, long double refl, long double ball, long double start, const TVECT3& r0,
                       const TVECT3& v0, long double finish, long double step, int most = -1) {
  HARMCSVALUE();
  SATREFLCOEF = refl;
  SATBALLCOEF = ball;
  EVERINIT();
  CHARSELF = selection;
  EVERCOEFNULLO();
  long double tbeg = 0.0L, tend = start;
  TVECT3 rbeg, vbeg, rend = r0, vend = v0;
  LibraryRun out;
  while (tend < finish && (most < 0 || out.steps < most)) {
    POSVELEVERGRATOR(step, tbeg, rbeg, vbeg, tend, rend, vend);
    ++out.steps;
  }
  CLCVECTFROMPOLINOM((finish - tbeg) * SECDAY, rbeg, vbeg, out.r, out.v);
  return out;
}

ForceModel model_of(char selection, long double refl_kr, long double area_r, long double area_d,
                    long double mass) {
  // Any letter other than P and H gives the full model.
  ForceModel m = selection == 'P' ? ForceModel::central()
                                  : selection == 'H' ? ForceModel::geopotential() : ForceModel::all();
  // Zero areas skip these calls. For the central model that is required, as with_drag throws when
  // the model has no drag.
  if (refl_kr > 0.0L) m = m.with_radiation_pressure(refl_kr, area_r, mass);
  if (area_d > 0.0L) m = m.with_drag(area_d, mass);
  return m;
}

// A start state of the prediction orbits: Keplerian elements of the true
// equator of the start, rotated into the fixed system, as the listing's
// predictions make them.
void start_state(long double utc, long double period, long double e, long double i, long double node,
                 long double argp, long double m, TVECT3& r, TVECT3& v) {
  TVECT3 rt, vt;
  FROMKEPLERTOCART(TVECT3{{FROMPERIODTOA(period), e, i}}, TVECT3{{node, argp, m}}, rt, vt);
  // The rotation is taken at TDB, which is reached from UTC by way of TT, so the two conversions
  // must run in this order. One matrix turns both position and velocity; the velocity gets no term
  // for the frame's own motion.
  long double tt, dt, tdb;
  TRANSUTCTOTDT(utc, tt, dt);
  TRANSTDTTOTDB(tt, tdb);
  TMATR33 p;
  FROMTRUETOFIXEQUM(tdb, p);
  MULTMATRVEC(p, rt, r);
  MULTMATRVEC(p, vt, v);
}

}  // namespace

TEST(Propagator, ReproducesTheLibrarysCallSequenceOnThePredictionOrbits) {
  struct Case {
    const char* name;
    char selection;
    long double kr, area_r, area_d, mass;
    int nds, nms, nys, khs, kms;          // start, civil time of the listing (UTC + 3 h)
    long double span_days;               // the finish, days after the start
    long double period, e, i, node, argp, m, step;
  };
  const Case cases[] = {
      // The near-geostationary orbit to its finish, harmonics, Moon and Sun.
      {"A, all forces", 'A', 0.0L, 0.0L, 0.0L, 400.0L, 31, 3, 2005, 5, 45, 9.0L + 10.1L / 24.0L, 86000.0L, 0.03L,
       1.2L, 172.1L, 215.0L, 150.0L, 900.0L},
      // The eccentric orbit for a day with radiation pressure and drag.
      {"B, radiation and drag", 'A', 1.1L, 2.0L, 5.0L, 400.0L, 30, 7, 2005, 15, 42, 1.0L, 40000.0L, 0.72L, 64.3L,
       172.1L, 315.0L, 81.0L, 300.0L},
      {"B, geopotential", 'H', 0.0L, 0.0L, 0.0L, 400.0L, 30, 7, 2005, 15, 42, 0.5L, 40000.0L, 0.72L, 64.3L, 172.1L,
       315.0L, 81.0L, 300.0L},
      {"B, central", 'P', 0.0L, 0.0L, 0.0L, 400.0L, 30, 7, 2005, 15, 42, 0.5L, 40000.0L, 0.72L, 64.3L, 172.1L,
       315.0L, 81.0L, 300.0L},
  };
  for (const Case& c : cases) {
    const long double start = FROMDATETOMJD(c.nds, c.nms, c.nys, c.khs, c.kms, 0.0L);
    const long double finish = start + c.span_days;
    TVECT3 r0, v0;
    start_state(start, c.period, c.e, c.i, c.node, c.argp, c.m, r0, v0);
    const ForceModel model = model_of(c.selection, c.kr, c.area_r, c.area_d, c.mass);
    // A span of a whole number of steps (the B cases) ends with that step:
    // the library's loop takes one more there, for the ulp that the sum of
    // the steps' ends falls short of the finish.
    const long double whole = c.span_days * SECDAY / c.step;
    const int most = whole == std::floor(whole) ? static_cast<int>(whole) : -1;
    const LibraryRun lib = library_run(c.selection, model.radiation_coefficient(), model.ballistic_coefficient(),
                                       start, r0, v0, finish, c.step, most);

    Propagator p(model, c.step);
    const State s0{Time::from_mjd(start, Scale::UTC), {r0[1], r0[2], r0[3]}, {v0[1], v0[2], v0[3]}};
    const State s1 = p.propagate(s0, Time::from_mjd(finish, Scale::UTC));
    EXPECT_EQ(p.steps_taken(), lib.steps) << c.name;
    for (int j = 1; j <= 3; ++j) {
      EXPECT_TRUE(SAMEBITS(s1.position[static_cast<std::size_t>(j - 1)], lib.r[j])) << c.name << " x" << j;
      EXPECT_TRUE(SAMEBITS(s1.velocity[static_cast<std::size_t>(j - 1)], lib.v[j])) << c.name << " v" << j;
    }
  }
}

TEST(Propagator, AcrossALeapSecondTheClockIsUniform) {
  // Two-body motion across 2016-12-31 23:59:60: noon to noon is 86401 s.
  const Time t0 = Time::parse("2016-12-31T12:00:00Z");
  const Time t1 = Time::parse("2017-01-01T12:00:00Z");
  // Stops the test here if the clock is wrong, since the comparisons below rest on the 86401 s.
  ASSERT_NEAR(static_cast<double>(t1.seconds_since(t0)), 86401.0, 1e-9);
  const long double a = 6878.1363L, e = 0.001L;
  const State s0 = from_elements(t0, a, e, 51.6L, 30.0L, 40.0L, 10.0L);
  Propagator p(ForceModel::central(), 60.0L);
  const State s1 = p.propagate(s0, t1);
  // About 0.0634 deg/s for this orbit, a period of some 5677 s.
  const long double n_deg = std::sqrt(GEOFM / (a * a * a)) * RADGRA;  // deg/s
  // In two-body motion only the mean anomaly changes, so the closed form needs no integrator. Over
  // 86401 s it grows by about 5479 degrees, some 15 turns, and is passed on without reduction to
  // one turn.
  const auto kepler = [&](long double seconds) {
    return from_elements(t1, a, e, 51.6L, 30.0L, 40.0L, 10.0L + n_deg * seconds);
  };
  // The naive state is where a clock of 86400 s a day would put the satellite. It shows that the
  // test can tell the two clocks apart.
  const State truth = kepler(86401.0L), naive = kepler(86400.0L);
  long double err = 0.0L, naive_err = 0.0L;
  for (std::size_t k = 0; k < 3; ++k) {
    err = std::fmax(err, std::fabs(s1.position[k] - truth.position[k]));
    naive_err = std::fmax(naive_err, std::fabs(s1.position[k] - naive.position[k]));
  }
  EXPECT_LT(err, 1e-5L);  // 5E-7 km: the method's error at 60 s steps
  // The error is the largest single component, not the length: 7.6 km guarantees only 7.6 /
  // sqrt(3) = 4.4 km in one component. Other elements may therefore need another bound.
  EXPECT_GT(naive_err, 5.0L);  // about 7.6 km along the track
  // And back across it to the start.
  const State back = Propagator(ForceModel::central(), 60.0L).propagate(s1, t0);
  // The direction follows from the order of the two epochs; the step stays positive. The tolerance
  // is 1 cm in each component.
  for (std::size_t k = 0; k < 3; ++k) EXPECT_NEAR(static_cast<double>(back.position[k] - s0.position[k]), 0.0, 1e-5);

  // The moments of an ephemeris straddling the leap second, each as its own run.
  const Time at[] = {Time::parse("2016-12-31T23:59:59.5Z"), Time::parse("2016-12-31T23:59:60.5Z"),
                     Time::parse("2017-01-01T00:00:00.5Z")};
  // These moments are 43199.5, 43200.5 and 43201.5 s after noon. With 60 s steps the first lies in
  // step 720 and the other two in step 721.
  const std::vector<State> eph = p.ephemeris(s0, at);
  // Bitwise equality requires the ephemeris to read each moment from steps counted from s0.
  // Starting afresh from the previous moment would shift the steps and change the bits.
  for (std::size_t k = 0; k < 3; ++k) {
    Propagator q(ForceModel::central(), 60.0L);
    EXPECT_TRUE(same_state(eph[k], q.propagate(s0, at[k]))) << k;
  }
  // An upper bound only: at about 7.6 km/s no component can change by 8 km in one second.
  for (std::size_t k = 0; k < 3; ++k)
    EXPECT_NEAR(static_cast<double>(eph[2].position[k] - eph[1].position[k]), 0.0, 8.0);  // 1 s apart
}

// Two-body motion against Kepler's over the TT seconds between the moments,
// where UTC steps or runs at a rate of its own: a clock that took the UTC
// MJD for uniform time would be 0.1 s off across a step (0.5 km along the
// track) and 1.3 to 2.6 ms a day with the rates (7 to 14 m).
TEST(Propagator, TheClockIsUniformThroughUtcsStepsAndRates) {
  struct Case {
    const char* from;
    const char* to;
    long double a_km, step_s;
  };
  const Case cases[] = {
      {"1965-06-01T00:00:00Z", "1965-06-02T00:00:00Z", 6878.0L, 60.0L},  // 1.3 ms a day
      {"1966-06-01T00:00:00Z", "1966-06-02T00:00:00Z", 6878.0L, 60.0L},  // 2.6 ms a day
      {"1965-06-30T12:00:00Z", "1965-07-01T12:00:00Z", 6878.0L, 60.0L},  // +0.1 s
      {"1968-01-31T12:00:00Z", "1968-02-01T12:00:00Z", 6878.0L, 60.0L},  // -0.1 s
      {"1971-12-31T12:00:00Z", "1972-01-01T12:00:00Z", 6878.0L, 60.0L},  // +0.107758 s onto whole seconds
      {"1972-01-01T12:00:00Z", "1971-12-31T12:00:00Z", 6878.0L, 60.0L},  // back across it, from whole seconds
      {"1968-02-01T12:00:00Z", "1968-01-31T12:00:00Z", 6878.0L, 60.0L},
      // Back across the first leap second and the step onto 1972, in a high
      // orbit (1 s is 3 km along it).
      {"1972-07-01T12:00:00Z", "1971-12-31T12:00:00Z", 42164.0L, 900.0L},
  };
  for (const Case& c : cases) {
    const Time t0 = Time::parse(c.from), t1 = Time::parse(c.to);
    const long double n_deg = std::sqrt(GEOFM / (c.a_km * c.a_km * c.a_km)) * RADGRA;  // deg/s
    const State s0 = from_elements(t0, c.a_km, 0.001L, 51.6L, 30.0L, 40.0L, 10.0L);
    Propagator p(ForceModel::central(), c.step_s);
    const State s1 = p.propagate(s0, t1);
    const State truth =
        from_elements(t1, c.a_km, 0.001L, 51.6L, 30.0L, 40.0L, 10.0L + n_deg * t1.seconds_since(t0));
    long double err = 0.0L;
    for (std::size_t k = 0; k < 3; ++k) err = std::fmax(err, std::fabs(s1.position[k] - truth.position[k]));
    EXPECT_LT(err, 1e-4L) << c.from << " to " << c.to;  // the method's error: below 1e-6 km a day
    EXPECT_TRUE(s1.epoch == t1) << c.from;
  }
}

// Within a leap second the forces turn the Earth on from the count before
// it, as the frames do (23:59:60.5 as 00:00:00.5 of the old count): a
// trajectory through 23:59:60.x sees the Earth of a table that has no leap
// second there, where the repeated UTC MJD would turn it back by 1 s (15"):
// 3e-11 km/s from the harmonics within the second.
TEST(Propagator, WithinALeapSecondTheEarthTurnsOn) {
  std::vector<LeapSecond> steps = LeapSecondTable::builtin()->steps();
  ASSERT_EQ(steps.back().mjd, 57754.0L);
  steps.pop_back();  // 2017 January 1
  const auto none = std::make_shared<const LeapSecondTable>(steps, 57754.0L, "without 2017");
  const Time a0 = Time::parse("2016-12-31T23:59:58.5Z"), a1 = Time::parse("2016-12-31T23:59:60.9Z");
  const Time b0 = Time::parse("2016-12-31T23:59:58.5Z", none), b1 = b0.plus_seconds(2.4L);
  ASSERT_TRUE(a1.in_leap_second());
  ASSERT_NEAR(static_cast<double>(a1.seconds_since(a0)), 2.4, 1e-9);
  const State sa = from_elements(a0, 6778.0L, 0.001L, 51.6L, 30.0L, 40.0L, 10.0L);
  const State sb{b0, sa.position, sa.velocity};
  Propagator pa(ForceModel::geopotential(), 0.6L), pb(ForceModel::geopotential(), 0.6L);
  const State ea = pa.propagate(sa, a1), eb = pb.propagate(sb, b1);
  for (std::size_t k = 0; k < 3; ++k) {
    EXPECT_NEAR(static_cast<double>(ea.position[k] - eb.position[k]), 0.0, 1e-13) << k;
    EXPECT_NEAR(static_cast<double>(ea.velocity[k] - eb.velocity[k]), 0.0, 1e-14) << k;
  }
}

// A span of a whole number of steps ends with that step, on one orbit and
// on many, forward and back: the sum of the steps' ends may fall an ulp
// (3e-10 s) short of the moment, which is no reason for another step. A
// span a millisecond longer takes the step it needs.
TEST(Propagator, AWholeNumberOfStepsEndsWithTheLastStep) {
  struct Case {
    const char* epoch;
    long double step_s, span_s;
    long steps;
  };
  const Case cases[] = {
      {"2020-01-01T00:00:00Z", 300.0L, 86400.0L, 288},   {"2020-01-01T00:00:00Z", 10.0L, 86400.0L, 8640},
      {"2020-01-01T00:00:00Z", 30.0L, 86400.0L, 2880},   {"2005-07-30T12:42:00Z", 300.0L, -43200.0L, 144},
      {"2026-12-25T00:00:00Z", 60.0L, 5400.0L, 90},      {"2016-12-31T12:00:00Z", 60.0L, 86400.0L, 1440},
      {"2020-01-01T00:00:00Z", 300.0L, 86400.001L, 289},
  };
  for (const Case& c : cases) {
    const Time t0 = Time::parse(c.epoch), t1 = t0.plus_seconds(c.span_s);
    const std::vector<State> starts = {from_elements(t0, 7000.0L, 0.001L, 51.6L, 10.0L, 20.0L, 30.0L),
                                       from_elements(t0, 7200.0L, 0.01L, 98.0L, 50.0L, 20.0L, 200.0L)};
    Propagator p(ForceModel::central(), c.step_s);
    const State one = p.propagate(starts[0], t1);
    EXPECT_EQ(p.steps_taken(), c.steps) << c.epoch << " " << static_cast<double>(c.step_s);
    const std::vector<State> many = propagate_many(ForceModel::central(), starts, t1, c.step_s, 2);
    EXPECT_TRUE(same_state(many[0], one)) << c.epoch;
    const ForceModel model = ForceModel::central();
    const Time at[] = {t0.plus_seconds(c.span_s / 2.0L), t1};
    std::vector<State> seen(2, starts[0]);
    const std::vector<OrbitRun> runs = ephemeris_many(std::span<const ForceModel>(&model, 1), starts, at, c.step_s, 2,
                                                      [&](std::size_t o, std::size_t k, const State& s) {
                                                        if (o == 0) seen[k] = s;
                                                      });
    EXPECT_EQ(runs[0].steps, c.steps) << c.epoch;
    EXPECT_TRUE(same_state(seen[1], one)) << c.epoch;
  }
}

TEST(Propagator, EphemerisAndBackwardRuns) {
  const Time t0 = Time::parse("2026-12-25T00:00:00Z");
  const State s0 = from_elements(t0, 7000.0L, 0.01L, 51.6L, 120.0L, 30.0L, 0.0L);
  const ForceModel model = ForceModel::all().with_drag(5.0L, 400.0L).with_radiation_pressure(1.1L, 2.0L, 400.0L);
  Propagator p(model, 120.0L);
  std::vector<Time> at;
  // Both kinds of moment occur: 1000 s lies 40 s into the ninth step of 120 s, while 3000 s and
  // 6000 s fall on step ends.
  for (int k = 0; k <= 6; ++k) at.push_back(t0.plus_seconds(1000.0L * k));
  const std::vector<State> eph = p.ephemeris(s0, at);
  ASSERT_EQ(eph.size(), at.size());
  // A moment equal to the start's epoch gives back the start state, bit for bit.
  EXPECT_TRUE(same_state(eph[0], s0));
  for (std::size_t k = 0; k < at.size(); ++k) {
    Propagator q(model, 120.0L);
    EXPECT_TRUE(same_state(eph[k], q.propagate(s0, at[k]))) << k;
    EXPECT_TRUE(eph[k].epoch == at[k]);
  }
  // The orbit starts at its perigee, 7000 * 0.99 = 6930 km from the centre, about 550 km up. The
  // two bounds enclose that height and leave room for the perturbations.
  EXPECT_LT(p.lowest_height_km(), 7000.0L - GEOR0);
  EXPECT_GT(p.lowest_height_km(), 500.0L);
  // Back from the last state to the start: the start within the method's error.
  Propagator back(model, 120.0L);
  const State s2 = back.propagate(eph.back(), t0);
  // The tolerance is 1 m, looser than in the two-body test, for steps twice as long and all
  // forces.
  for (std::size_t k = 0; k < 3; ++k) EXPECT_NEAR(static_cast<double>(s2.position[k] - s0.position[k]), 0.0, 1e-3);
}

namespace {

// The orbits of the concurrency tests: LEO, MEO with drag and radiation
// pressure (the model's), GEO, Molniya; all of one epoch.
std::vector<State> four_orbits(const Time& t0) {
  // One epoch for all, because propagate_many refuses starts whose epochs differ.
  return {from_elements(t0, 6878.0L, 0.001L, 51.6L, 10.0L, 20.0L, 30.0L),
          from_elements(t0, 26560.0L, 0.01L, 55.0L, 100.0L, 0.0L, 200.0L),
          from_elements(t0, 42164.0L, 0.0002L, 0.1L, 75.0L, 0.0L, 120.0L),
          from_elements(t0, 26554.0L, 0.72L, 63.4L, 300.0L, 270.0L, 5.0L)};
}

}  // namespace

TEST(Concurrency, ThreadsEqualTheSerialRunsBitForBit) {
  const Time t0 = Time::parse("2010-03-21T06:00:00Z");
  const Time t1 = t0.plus_seconds(6.0L * 3600.0L);
  const ForceModel model = ForceModel::all().with_drag(5.0L, 400.0L).with_radiation_pressure(1.3L, 20.0L, 1000.0L);
  const std::vector<State> starts = four_orbits(t0);
  std::vector<State> serial;
  // A new Propagator for each orbit, so that no reference result can depend on the orbit run
  // before it.
  for (const State& s : starts) serial.push_back(Propagator(model, 300.0L).propagate(s, t1));

  // One Propagator per thread, all sharing the model, twice over each orbit.
  std::vector<State> threaded(2 * starts.size(), State{t1, {}, {}});
  // The result vector has its full size before the first thread starts, and thread k writes only
  // element k, so no lock is needed. The results may be read only after the joins.
  std::vector<std::thread> pool;
  for (std::size_t k = 0; k < threaded.size(); ++k)
    pool.emplace_back([&, k] { threaded[k] = Propagator(model, 300.0L).propagate(starts[k % starts.size()], t1); });
  for (std::thread& t : pool) t.join();
  // Threads k and k + 4 run the same orbit: k = 6 is compared with orbit 2.
  for (std::size_t k = 0; k < threaded.size(); ++k) EXPECT_TRUE(same_state(threaded[k], serial[k % 4])) << k;

  // The batch call, lock-stepped, on 1, 3 and every thread.
  for (unsigned threads : {1u, 3u, 0u}) {
    const std::vector<State> many = propagate_many(model, starts, t1, 300.0L, threads);
    ASSERT_EQ(many.size(), starts.size());
    for (std::size_t k = 0; k < starts.size(); ++k) EXPECT_TRUE(same_state(many[k], serial[k])) << threads << " " << k;
  }
}

TEST(Concurrency, TwoTrajectoriesInterleavedInOneThreadStayApart) {
  // Step by step, alternating between two trajectories on explicit
  // contexts, gives the bits of each run alone.
  TFORCEMODEL model;
  // The model is the one object the runs share; the integrator state, moment cache and drag state
  // belong to each Run.
  HARMCSVALUEX(model.HARM);
  const long double t0 = 55000.25L;
  const TVECT3 ra{{6878.0L, 0.0L, 0.0L}}, va{{0.0L, 5.0L, 5.8L}};
  const TVECT3 rb{{-10000.0L, 20000.0L, 3000.0L}}, vb{{-3.1L, -1.2L, 0.4L}};
  struct Run {
    TEVERSTATE ever;
    TMOMENTCACHE cache;
    TDRAGSTATE drag;
    TFORCECONTEXT ctx;
    long double tbeg = 0.0L, tend = 0.0L;
    TVECT3 rbeg, vbeg, r, v;
  };
  const auto make = [&](Run& x, const TVECT3& r, const TVECT3& v) {
    // The context keeps the addresses of members of this same Run, so a Run must stay where it is
    // once made. That is why the runs live on the heap and are never copied.
    x.ctx = TFORCECONTEXT{&model, &x.cache, &x.drag};
    // The integrator takes the start of its next step from tend, r and v, so these hold the
    // initial state.
    x.tend = t0;
    x.r = r;
    x.v = v;
  };
  const auto step = [](Run& x) {
    POSVELEVERGRATORX(x.ever, FORCERIGHTHAND(x.ctx), 300.0L, x.tbeg, x.rbeg, x.vbeg, x.tend, x.r, x.v);
  };
  auto alone_a = std::make_unique<Run>(), alone_b = std::make_unique<Run>();
  auto mixed_a = std::make_unique<Run>(), mixed_b = std::make_unique<Run>();
  make(*alone_a, ra, va);
  make(*alone_b, rb, vb);
  make(*mixed_a, ra, va);
  make(*mixed_b, rb, vb);
  for (int k = 0; k < 12; ++k) step(*alone_a);
  for (int k = 0; k < 12; ++k) step(*alone_b);
  // Each step here follows a step of the other trajectory. Anything kept outside the Run from one
  // step to the next would reach the wrong orbit and change its bits.
  for (int k = 0; k < 12; ++k) {
    step(*mixed_a);
    step(*mixed_b);
  }
  EXPECT_TRUE(SAMEBITS(alone_a->r, mixed_a->r) && SAMEBITS(alone_a->v, mixed_a->v));
  EXPECT_TRUE(SAMEBITS(alone_b->r, mixed_b->r) && SAMEBITS(alone_b->v, mixed_b->v));
}

TEST(Propagator, AnOrbitEnteringTheEarthEndsWithTheMoment) {
  const Time t0 = Time::parse("2026-12-25T00:00:00Z");
  // Perigee 100 km below the ground.
  const State s0 = from_elements(t0, (GEOR0 - 100.0L + GEOR0 + 2000.0L) / 2.0L, 0.15L, 40.0L, 0.0L, 0.0L, 180.0L);
  // Mean anomaly 180 puts the start at apogee. Half a period is about 52 minutes and the ground is
  // met before perigee, so the message can be checked down to the hour 00.
  Propagator p(ForceModel::central(), 60.0L);
  try {
    p.propagate(s0, t0.plus_seconds(86400.0L));
    // Without this line a run that threw nothing would pass the test. The try block is used
    // because the message is checked as well as the type.
    ADD_FAILURE() << "no exception";
  } catch (const reentry_error& e) {
    EXPECT_NE(std::string(e.what()).find("Propagator::propagate: the orbit enters the Earth at 2026-12-25T00:"),
              std::string::npos)
        << e.what();
  }
  // A perigee 120 km up, in coarse steps, is no re-entry.
  const long double rp = GEOR0 + 120.0L, ra = GEOR0 + 20000.0L;
  Propagator coarse(ForceModel::central(), 600.0L);
  // The period is about 20970 s, so from mean anomaly 170 the perigee comes after some 11070 s,
  // well within the run. It falls inside the 19th step of 600 s, between two step ends.
  coarse.propagate(from_elements(t0, (rp + ra) / 2.0L, (ra - rp) / (ra + rp), 0.5L, 0.0L, 0.0L, 170.0L),
                   t0.plus_seconds(20000.0L));
  EXPECT_GT(coarse.lowest_height_km(), 100.0L);
  // Only orbit 0 comes down; orbit 1 is circular at 7000 km. The message has to name the orbit by
  // its index among the starts.
  std::vector<State> starts{s0, from_elements(t0, 7000.0L, 0.0L, 10.0L, 0.0L, 0.0L, 0.0L)};
  try {
    propagate_many(ForceModel::central(), starts, t0.plus_seconds(86400.0L), 60.0L, 2);
    ADD_FAILURE() << "no exception";
  } catch (const reentry_error& e) {
    EXPECT_NE(std::string(e.what()).find("propagate_many: orbit 0: the orbit enters the Earth"), std::string::npos)
        << e.what();
  }
}

TEST(Propagator, BadInputNamesTheArgumentAndItsValue) {
  const Time t0 = Time::parse("2026-12-25T00:00:00Z");
  const State good = from_elements(t0, 7000.0L, 0.01L, 51.6L, 0.0L, 0.0L, 0.0L);
  State nan_state = good;
  // One bad component only, so the message must give its index, velocity[1], and not just the
  // vector.
  nan_state.velocity[1] = NOTANUMBER;
  const State other_epoch = from_elements(t0.plus_seconds(1.0L), 7000.0L, 0.0L, 1.0L, 0.0L, 0.0L, 0.0L);
  struct Case {
    const char* what;
    std::function<void()> call;
    const char* message;
  };
  // Each message is a fragment to be found anywhere in the text. In the case of the tiny step,
  // 1e-13 s is about 1e-18 day, while an 80-bit long double near MJD 61400 resolves about 3.6e-15
  // day, so adding the step leaves the moment unchanged.
  const Case cases[] = {
      {"e = 1", [&] { from_elements(t0, 7000.0L, 1.0L, 0.0L, 0.0L, 0.0L, 0.0L); }, "from_elements: e = 1 is not in [0, 1)"},
      {"e < 0", [&] { from_elements(t0, 7000.0L, -0.1L, 0.0L, 0.0L, 0.0L, 0.0L); }, "e = -0.1"},
      {"a <= 0", [&] { from_elements(t0, -7000.0L, 0.1L, 0.0L, 0.0L, 0.0L, 0.0L); }, "a_km = -7000 is not positive"},
      {"NaN inclination", [&] { from_elements(t0, 7000.0L, 0.1L, NOTANUMBER, 0.0L, 0.0L, 0.0L); },
       "from_elements: i_deg = nan is not a finite number"},
      {"step 0", [] { Propagator(ForceModel::central(), 0.0L); }, "Propagator: step_s = 0 is not a finite number > 0"},
      {"step -60", [] { Propagator(ForceModel::central(), -60.0L); }, "step_s = -60"},
      {"NaN velocity", [&] { Propagator(ForceModel::central()).propagate(nan_state, t0); },
       "Propagator::propagate: start.velocity[1] = nan is not a finite number"},
      {"drag on a central model", [] { ForceModel::central().with_drag(1.0L, 1.0L); },
       "ForceModel::with_drag: the model has no drag"},
      {"zero mass", [] { ForceModel::all().with_drag(1.0L, 0.0L); }, "mass_kg = 0 is not a finite number > 0"},
      {"negative reflectivity", [] { ForceModel::all().with_radiation_pressure(-1.0L, 1.0L, 1.0L); },
       "reflectivity = -1"},
      {"two epochs", [&] {
         std::vector<State> s{good, other_epoch};
         propagate_many(ForceModel::central(), s, t0, 60.0L, 1);
       },
       "propagate_many: starts[1].epoch = 2026-12-25T00:00:01.000Z differs from starts[0].epoch"},
      {"step too small to move", [&] { Propagator(ForceModel::central(), 1e-13L).propagate(good, t0.plus_seconds(1.0L)); },
       "is too small to advance the moment"},
      {"moments out of order", [&] {
         // The first moment lies after the start and so sets the order forward; the second then
         // runs against it.
         const Time at[] = {t0.plus_seconds(10.0L), t0.plus_seconds(5.0L)};
         Propagator(ForceModel::central()).ephemeris(good, at);
       },
       "Propagator::ephemeris: at[1] = 2026-12-25T00:00:05.000Z runs against the order"},
      {"unbound state", [&] {
         // At about 6930 km from the centre the escape speed is near 10.7 km/s, so 20 km/s is
         // clearly unbound.
         State s = good;
         s.velocity = {20.0L, 0.0L, 0.0L};
         to_elements(s);
       },
       "to_elements: the state is not bound"},
  };
  for (const Case& c : cases) {
    // Each call runs twice, here for its message and below for its type, so a case must not change
    // the objects it captures.
    const std::string m = MESSAGEOF(c.call);
    EXPECT_NE(m.find(c.message), std::string::npos) << c.what << ": " << m;
    EXPECT_THROW(c.call(), std::invalid_argument) << c.what;
  }
}
