// Passes of many sets over many stations on threads: the same passes, to
// the bit, as the serial search, on any number of threads.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include <satastro/passes.h>
#include <satastro/sgp4.h>
#include <satastro/station.h>

using namespace satastro;

namespace {

// Compares the 10 bytes that hold an x87 extended value; the padding after them in a long double
// is indeterminate and could differ between equal numbers. Unlike ==, this tells 0.0 from -0.0 and
// accepts identical NaNs.
bool same(long double a, long double b) { return std::memcmp(&a, &b, 10) == 0; }

bool same_point(const PassPoint& a, const PassPoint& b) {
  return a.time == b.time && same(a.azimuth_rad, b.azimuth_rad) && same(a.elevation_rad, b.elevation_rad) &&
         same(a.range_km, b.range_km);
}

// Low orbits of one epoch spread in inclination, node and phase.
std::vector<Sgp4> sets(int n) {
  std::vector<Sgp4> v;
  // The last of 12 sets, k = 11, gets inclination 56.5 deg, node 187 deg, mean anomaly 253 deg and
  // 14.78 revolutions a day.
  for (int k = 0; k < n; ++k) {
    TwoLineElements t;
    t.satellite_number = 91000 + k;
    t.epoch_year = 2024;
    t.epoch_day = 61.25L;
    t.inclination_deg = 40.0L + 1.5L * static_cast<long double>(k);
    t.node_deg = 17.0L * static_cast<long double>(k);
    t.eccentricity = 0.001L;
    t.arg_perigee_deg = 90.0L;
    t.mean_anomaly_deg = 23.0L * static_cast<long double>(k);
    t.mean_motion = 15.0L - 0.02L * static_cast<long double>(k);
    t.bstar = 1.0e-5L;
    v.emplace_back(t);
  }
  return v;
}

}  // namespace

TEST(Concurrency, PassesManyOnThreadsEqualsTheSerialSearch) {
  const std::vector<Sgp4> sats = sets(12);
  const std::vector<Station> stations = {Station::from_degrees(48.85L, 2.35L, 0.035L, Ellipsoid::wgs84()),
                                         Station::from_degrees(-33.9L, 18.4L, 0.1L, Ellipsoid::wgs84())};
  // Day 61.25 of the leap year 2024 is March 1, 6 h, so the search starts at the sets' epoch.
  const Time start = Time::parse("2024-03-01T06:00:00Z");
  const Time until = start.plus_seconds(86400.0L);
  const std::vector<PassList> serial = passes_many(sats, stations, start, until, {}, 1);
  ASSERT_EQ(serial.size(), sats.size() * stations.size());
  std::size_t total = 0;
  for (const PassList& l : serial) total += l.passes.size();
  // Without passes the loops below would compare nothing and still succeed.
  EXPECT_GT(total, 20U);
  // The 24 lists do not divide evenly among 5 threads.
  for (unsigned threads : {2U, 5U, 0U}) {
    const std::vector<PassList> many = passes_many(sats, stations, start, until, {}, threads);
    ASSERT_EQ(many.size(), serial.size()) << threads;
    for (std::size_t k = 0; k < many.size(); ++k) {
      // Lists must keep the serial order, whichever thread finishes first.
      EXPECT_EQ(many[k].satellite, serial[k].satellite);
      EXPECT_EQ(many[k].station, serial[k].station);
      // Fatal, because the loop below indexes both lists by the same j.
      ASSERT_EQ(many[k].passes.size(), serial[k].passes.size()) << threads << " " << k;
      for (std::size_t j = 0; j < many[k].passes.size(); ++j) {
        const Pass& a = many[k].passes[j];
        const Pass& b = serial[k].passes[j];
        EXPECT_TRUE(same_point(a.rise, b.rise) && same_point(a.culmination, b.culmination) && same_point(a.set, b.set))
            << threads << " threads, list " << k << ", pass " << j;
        EXPECT_EQ(a.is_visible(), b.is_visible());
      }
    }
  }
}
