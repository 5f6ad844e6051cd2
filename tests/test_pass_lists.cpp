// Pass lists that keep what was found: a set that decays within the span
// keeps the passes over before the decay (one station or several, and in
// passes_many), a satellite above the mask throughout is told, a numerical
// search that re-enters keeps its passes, and every list is the same bits
// as the search of one station.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <satastro/passes.h>
#include <satastro/propagator.h>
#include <satastro/sgp4.h>
#include <satastro/station.h>
#include <satastro/tle.h>

using namespace satastro;

namespace {

bool same_pass(const Pass& a, const Pass& b) {
  const auto same = [](long double x, long double y) { return std::memcmp(&x, &y, 10) == 0; };
  const auto point = [&](const PassPoint& p, const PassPoint& q) {
    return p.time == q.time && same(p.azimuth_rad, q.azimuth_rad) && same(p.elevation_rad, q.elevation_rad) &&
           same(p.range_km, q.range_km);
  };
  return point(a.rise, b.rise) && point(a.culmination, b.culmination) && point(a.set, b.set);
}

// A rocket body that decays some 52 minutes after its epoch (python-sgp4's
// verification set 28872), and the stations under its last revolution.
Sgp4 decaying() {
  return Sgp4(parse_tle("1 28872U 05037B   05333.02012661  .25992681  00000-0  24476-3 0  1534\n"
                        "2 28872  96.4736 157.9986 0303955 244.0492 110.6523 16.46015938 10708\n")[0]);
}

}  // namespace

TEST(PassLists, ADecayKeepsThePassesBeforeIt) {
  const Sgp4 s = decaying();
  const std::vector<Station> stations = {Station::from_degrees(37.0L, 75.3L, 0.0L, Ellipsoid::wgs84(), "a"),
                                         Station::from_degrees(56.0L, 69.0L, 0.0L, Ellipsoid::wgs84(), "b")};
  const Time start = s.epoch();
  const Time until = start.plus_seconds(3200.0L);
  const std::vector<PassList> lists = pass_lists(s, stations, start, until);
  ASSERT_EQ(lists.size(), 2U);
  for (std::size_t j = 0; j < 2; ++j) {
    EXPECT_EQ(lists[j].station, j);
    EXPECT_NE(lists[j].error.find("error 6: the satellite has decayed"), std::string::npos) << lists[j].error;
    ASSERT_EQ(lists[j].passes.size(), 1U) << j;
    EXPECT_EQ(lists[j].passes[0].station, j);
    EXPECT_LT(lists[j].passes[0].set.time.seconds_since(start), 1500.0L);
    EXPECT_FALSE(lists[j].always_up);
  }
  // The same pass, to the bit, in passes_many and over the span before the decay.
  const std::vector<PassList> many = passes_many({s}, stations, start, until, {}, 1);
  const std::vector<Pass> before = passes(s, stations[0], start, start.plus_seconds(2400.0L));
  ASSERT_EQ(many.size(), 2U);
  ASSERT_EQ(many[0].passes.size(), 1U);
  ASSERT_EQ(before.size(), 1U);
  EXPECT_EQ(many[0].error, lists[0].error);
  EXPECT_TRUE(same_pass(many[0].passes[0], lists[0].passes[0]));
  EXPECT_TRUE(same_pass(before[0], lists[0].passes[0]));
  // Without a list, the failure is thrown.
  EXPECT_THROW(passes(s, stations[0], start, until), error);
}

TEST(PassLists, AboveTheMaskThroughoutIsTold) {
  // A geostationary set over the equator at 80 W: up all day there, never
  // up at 100 E; a low set rises and sets over both.
  const Sgp4 geo(parse_tle("1 90010U          24061.00000000  .00000000  00000-0  00000-0 0    06\n"
                           "2 90010   0.0932 359.9996 0000126 181.3202 178.6802  1.00274429    03\n")[0]);
  const std::vector<Station> stations = {Station::from_degrees(0.0L, -80.0L, 0.0L),
                                         Station::from_degrees(40.0L, 100.0L, 0.1L),
                                         Station::from_degrees(0.0L, -80.0L, 0.0L, Ellipsoid::reference(), "",
                                                               HorizonMask::constant(80.0L * GRARAD))};
  const Time start = geo.epoch();
  const std::vector<PassList> lists = pass_lists(geo, stations, start, start.plus_seconds(86400.0L));
  ASSERT_EQ(lists.size(), 3U);
  const bool up[] = {true, false, false};  // the third: below a mask of 80 deg
  for (std::size_t j = 0; j < 3; ++j) {
    EXPECT_EQ(lists[j].always_up, up[j]) << j;
    EXPECT_TRUE(lists[j].passes.empty());
    EXPECT_TRUE(lists[j].error.empty());
  }
}

TEST(PassLists, ANumericalReentryKeepsThePassesBeforeIt) {
  // An orbit 120 km up that drags down within hours, over stations round
  // the equator.
  const Time t0 = Time::parse("2024-03-01T00:00:00Z");
  const State start = from_elements(t0, 6500.0L, 0.001L, 51.6L, 30.0L, 40.0L, 10.0L);
  std::vector<Station> stations;
  for (int k = 0; k < 8; ++k) stations.push_back(Station::from_degrees(0.0L, 45.0L * k, 0.0L));
  Propagator p(ForceModel::all().with_drag(20.0L, 100.0L), 30.0L);
  const Time until = t0.plus_seconds(86400.0L);
  const std::vector<PassList> lists = pass_lists(p, start, stations, until);
  ASSERT_EQ(lists.size(), 8U);
  std::size_t kept = 0;
  for (const PassList& l : lists) {
    EXPECT_NE(l.error.find("2024-03-01T01:20"), std::string::npos) << l.error;  // the moment it came down
    kept += l.passes.size();
  }
  EXPECT_GT(kept, 0U);
  EXPECT_THROW(passes(p, start, stations, until), error);
}
