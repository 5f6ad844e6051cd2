// States that carry their frame: the conversions between every pair of
// frames (round trips, and the bits of to_terrestrial from the fixed
// system), and every routine that takes a state crossed with every frame:
// the same answer from a state in any frame to the rounding of the
// conversion, or a refusal naming the frame given and the frame wanted.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <satastro/astro.h>
#include <satastro/elements.h>
#include <satastro/eop.h>
#include <satastro/error.h>
#include <satastro/events.h>
#include <satastro/passes.h>
#include <satastro/propagator.h>
#include <satastro/sgp4.h>
#include <satastro/station.h>
#include <satastro/sunlight.h>
#include <satastro/tle.h>

#include "test_bits.h"
#include "test_errors.h"

using namespace satastro;

namespace {

const char* const C04 = "/usr/lib/python3/dist-packages/astropy/utils/iers/data/eopc04_IAU2000.62-now";

// Every frame of the enumeration (those added later included): the values
// from 0 up that have a name.
std::vector<Frame> all_frames() {
  std::vector<Frame> out;
  for (int k = 0; k < 64; ++k) {
    const Frame f = static_cast<Frame>(k);
    if (std::string(frame_name(f)) != "unknown") out.push_back(f);
  }
  return out;
}

struct Fixture {
  Time t = Time::from_utc(2021, 5, 1, 0, 0, 0.0L);
  State fixed = from_elements(t, 6778.0L, 0.001L, 51.6L, 10.0L, 20.0L, 30.0L);
  EarthOrientation eop{0.0L, EopTable::from_file(C04)};
  EarthOrientation dut{-0.2L, nullptr};
  Station station = Station::from_degrees(48.2L, 16.37L, 0.2L);
};

long double distance(const Vec3& a, const Vec3& b) {
  return std::hypot(std::hypot(a[0] - b[0], a[1] - b[1]), a[2] - b[2]);
}

}  // namespace

TEST(StateFrames, EveryPairRoundTripsAndTheFixedSystemKeepsItsBits) {
  const Fixture fx;
  const std::vector<Frame> frames = all_frames();
  ASSERT_GE(frames.size(), 6u);
  for (const EarthOrientation& o : {fx.eop, fx.dut}) {
    for (const Frame a : frames) {
      const State sa = fx.fixed.in(a, o);
      EXPECT_EQ(sa.frame, a);
      EXPECT_TRUE(sa.epoch == fx.t);
      // Each conversion and its way back (the two families of frames meet
      // by links that are not one chain, so a -> b -> fixed need not be
      // fixed -> a's inverse).
      for (const Frame b : frames) {
        const State back = to_frame(to_frame(sa, b, o), a, o);
        EXPECT_EQ(back.frame, a);
        EXPECT_LT(distance(back.position, sa.position), 1e-8L) << frame_name(a) << " -> " << frame_name(b);
        EXPECT_LT(distance(back.velocity, sa.velocity), 1e-11L) << frame_name(a) << " -> " << frame_name(b);
      }
    }
    // From the fixed system into the Earth-fixed frame of the orientation:
    // to_terrestrial's bits.
    const TerrestrialState ts = to_terrestrial(fx.fixed, o);
    const State es = fx.fixed.in(o.eop ? Frame::ITRF : Frame::Terrestrial, o);
    for (std::size_t k = 0; k < 3; ++k)
      EXPECT_TRUE(SAMEBITS(ts.position[k], es.position[k]) && SAMEBITS(ts.velocity[k], es.velocity[k]));
  }
  // Between inertial frames, the matrix of frame_matrix on both vectors.
  const State teme = fx.fixed.in(Frame::TEME);
  const Mat33 m = frame_matrix(Frame::Fixed, Frame::TEME, fx.t);
  EXPECT_EQ(apply(m, fx.fixed.position), teme.position);
  EXPECT_EQ(apply(m, fx.fixed.velocity), teme.velocity);
  // The Earth-fixed velocity is relative to the rotating Earth: the change
  // of the terrestrial position over +-1 s of the orbit (central field).
  Propagator p(ForceModel::central(), 1.0L);
  const Vec3 rp = p.propagate(fx.fixed, fx.t.plus_seconds(1.0L)).in(Frame::ITRF, fx.eop).position;
  const Vec3 rm = p.propagate(fx.fixed, fx.t.plus_seconds(-1.0L)).in(Frame::ITRF, fx.eop).position;
  const Vec3 v = fx.fixed.in(Frame::ITRF, fx.eop).velocity;
  for (std::size_t k = 0; k < 3; ++k) EXPECT_NEAR(static_cast<double>((rp[k] - rm[k]) / 2.0L - v[k]), 0.0, 2e-5);
  // Without a table the ITRF is the terrestrial system.
  EXPECT_EQ(fx.fixed.in(Frame::ITRF, fx.dut).position, fx.fixed.in(Frame::Terrestrial, fx.dut).position);
  EXPECT_EQ(MESSAGEOF<error>([&] { to_frame(State{fx.t, {NAN, 0, 0}, {}}, Frame::TEME); }),
            "to_frame: state.position[0] = nan is not a finite number");
}

// Each routine that takes a state, as numbers to compare, with the frames it
// accepts (all: it converts with the Earth orientation it is given; inertial:
// it refuses a state whose conversion needs the Earth orientation, an
// Earth-fixed one among them) and the frame it wants.
TEST(StateFrames, EveryRoutineGivesTheSameAnswerInEveryFrameOrRefuses) {
  const Fixture fx;
  const Time until = fx.t.plus_seconds(5400.0L);
  struct Routine {
    const char* name;
    bool inertial_only;
    const char* wants;
    long double tolerance;
    std::function<std::vector<long double>(const State&)> f;
  };
  const auto pass_times = [](const std::vector<Pass>& ps) {
    std::vector<long double> out;
    for (const Pass& p : ps)
      out.insert(out.end(), {p.rise.time.mjd(Scale::UTC) * 86400.0L, p.set.time.mjd(Scale::UTC) * 86400.0L,
                             p.culmination.elevation_rad});
    return out;
  };
  const Routine routines[] = {
      {"look_angles", false, "fixed", 1e-9L,
       [&](const State& s) {
         const LookAngles a = look_angles(fx.station, s, fx.eop);
         // The range rate to 1e-7 km/s: the IAU 2006 frames turn at the rate
         // of the Earth rotation angle, the 1980 ones at that of sidereal
         // time, 9e-12 rad/s apart (6e-8 km/s at 7000 km).
         return std::vector<long double>{a.azimuth_rad, a.elevation_rad, a.range_km, a.range_rate_km_s / 100.0L};
       }},
      {"sub_satellite_point", false, "fixed", 1e-9L,
       [&](const State& s) {
         const Geodetic g = sub_satellite_point(s, fx.eop);
         return std::vector<long double>{g.latitude_rad, g.longitude_rad, g.height_km};
       }},
      {"topocentric_ra_dec", false, "fixed", 1e-9L,
       [&](const State& s) {
         const RaDec r = topocentric_ra_dec(fx.station, s, fx.eop);
         return std::vector<long double>{r.ra_rad, r.dec_rad, r.distance_km};
       }},
      {"illuminated_fraction", true, "fixed", 1e-9L,
       [&](const State& s) { return std::vector<long double>{illuminated_fraction(s)}; }},
      {"to_elements", true, "fixed", 1e-8L,
       [&](const State& s) {
         const Elements e = to_elements(s);
         return std::vector<long double>{e.a_km, e.e, e.i_deg, e.node_deg, e.argp_deg, e.mean_anomaly_deg};
       }},
      {"tle_from_state", true, "teme", 1e-8L,
       [&](const State& s) {
         const TwoLineElements e = tle_from_state(s);
         return std::vector<long double>{e.inclination_deg, e.node_deg, e.eccentricity, e.mean_motion};
       }},
      {"Propagator::propagate", true, "fixed", 1e-8L,
       [&](const State& s) {
         Propagator p(ForceModel::geopotential(), 60.0L);
         const State e = p.propagate(s, until);
         return std::vector<long double>{e.position[0], e.position[1], e.position[2], e.velocity[0]};
       }},
      {"propagate_many", true, "fixed", 1e-8L,
       [&](const State& s) {
         const std::vector<State> e = propagate_many(ForceModel::central(), std::span<const State>(&s, 1), until, 60.0L, 1);
         return std::vector<long double>{e[0].position[0], e[0].position[1], e[0].position[2]};
       }},
      {"find_events", true, "fixed", 1e-6L,
       [&](const State& s) {
         // A trajectory function of states in the frame of s.
         const Frame f = s.frame;
         const EarthOrientation o = fx.eop;
         Propagator p(ForceModel::central(), 30.0L);
         const State start = s.frame == Frame::Fixed ? s : fx.fixed;
         const TrajectoryFunction tr = [&p, start, f, o](const Time& t) { return p.propagate(start, t).in(f, o); };
         std::vector<long double> out;
         for (const Event& e : find_events(tr, fx.t, until, {node_detector(), umbra_detector()}).events)
           out.push_back(e.time().mjd(Scale::UTC) * 86400.0L);
         return out;
       }},
      {"passes", true, "fixed", 1e-6L,
       [&](const State& s) {
         Propagator p(ForceModel::central(), 60.0L);
         return pass_times(passes(p, s, {fx.station}, fx.t.plus_seconds(43200.0L))[0]);
       }},
  };
  for (const Routine& r : routines) {
    const std::vector<long double> want = r.f(fx.fixed);
    ASSERT_FALSE(want.empty()) << r.name;
    for (const Frame f : all_frames()) {
      const State s = fx.fixed.in(f, fx.eop);
      if (r.inertial_only && conversion_needs_orientation(f, frame_from_name(r.wants))) {
        const std::string got = MESSAGEOF<error>([&] { r.f(s); });
        EXPECT_NE(got.find(std::string("the state is in the ") + frame_name(f) + " frame"), std::string::npos)
            << r.name << ": " << got;
        EXPECT_NE(got.find(std::string("wants the ") + r.wants + " frame"), std::string::npos) << r.name << ": " << got;
        continue;
      }
      const std::vector<long double> got = r.f(s);
      ASSERT_EQ(got.size(), want.size()) << r.name << " in " << frame_name(f);
      for (std::size_t k = 0; k < got.size(); ++k)
        EXPECT_LE(std::fabs(got[k] - want[k]), r.tolerance * std::fmax(1.0L, std::fabs(want[k])))
            << r.name << " in " << frame_name(f) << " [" << k << "]: " << static_cast<double>(got[k]) << " vs "
            << static_cast<double>(want[k]);
    }
  }
}

// The case of a user who gave SGP4's TEME state to the look angles: its
// frame now travels with it and the angles are those of the fixed state.
TEST(StateFrames, TemeStateOfSgp4GivesTheLookAnglesOfItsFixedState) {
  const TwoLineElements e = parse_tle(
      "1 25544U 98067A   24061.25000000  .00016717  00000-0  30000-3 0  9998\n"
      "2 25544  51.6400 120.0000 0004000  80.0000 280.0000 15.49000000    02")[0];
  const Sgp4 sgp4(e);
  const Station paris = Station::from_degrees(48.85L, 2.35L, 0.035L);
  const Time t = e.epoch().plus_seconds(1800.0L);
  const State teme = sgp4.at(t);
  ASSERT_EQ(teme.frame, Frame::TEME);
  const LookAngles a = look_angles(paris, teme);
  const LookAngles b = look_angles(paris, teme.in(Frame::Fixed));
  const LookAngles c = look_angles(paris, sgp4_trajectory(sgp4)(t));
  EXPECT_NEAR(static_cast<double>(a.elevation_rad - b.elevation_rad), 0.0, 1e-12);
  EXPECT_NEAR(static_cast<double>(a.azimuth_rad - b.azimuth_rad), 0.0, 1e-12);
  EXPECT_NEAR(static_cast<double>(a.elevation_rad - c.elevation_rad), 0.0, 1e-9);
  // Taken as a fixed-system state (what the vectors alone said), the angles
  // are degrees away.
  const State mislabelled{teme.epoch, teme.position, teme.velocity, Frame::Fixed};
  EXPECT_GT(std::fabs(look_angles(paris, mislabelled).azimuth_rad - a.azimuth_rad) +
                std::fabs(look_angles(paris, mislabelled).elevation_rad - a.elevation_rad),
            1e-3L);
}
