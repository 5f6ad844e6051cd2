// Conjunction screening: nothing a brute-force search (every pair, every
// second) finds is missed; the result is the same whatever the threads, the
// arithmetic of the samples and the blocks it is split into; numerical
// orbits mixed with two-line sets; objects that fail; the probability and
// the message of an approach; bad options refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <satastro/astro.h>
#include <satastro/cdm.h>
#include <satastro/error.h>
#include <satastro/screening.h>

#include "../bench/synthetic_catalogue.h"

using namespace satastro;

namespace {

// Common start of all screenings here; an approach's tca_s counts seconds from this moment.
const Time FROM = Time::parse("2024-04-09T00:00:00");

// Compares the ten value bytes of an x87 extended number and leaves out the padding after them,
// which may differ between equal values. Stricter than ==: +0 and -0 count as different.
bool same_bits(long double a, long double b) { return std::memcmp(&a, &b, 10) == 0; }

// Compares entry by entry, so both lists must be in the same order. The size check comes first
// because a fatal assertion leaves this helper before b could be indexed past its end; the calling
// test still goes on.
void expect_same(const ScreeningResult& a, const ScreeningResult& b, const char* what) {
  ASSERT_EQ(a.approaches.size(), b.approaches.size()) << what;
  for (std::size_t k = 0; k < a.approaches.size(); ++k) {
    const auto &x = a.approaches[k], &y = b.approaches[k];
    EXPECT_EQ(x.number1, y.number1) << what << " " << k;
    EXPECT_EQ(x.number2, y.number2) << what << " " << k;
    EXPECT_TRUE(same_bits(x.tca_s, y.tca_s)) << what << " " << k;
    EXPECT_TRUE(same_bits(x.miss_km, y.miss_km)) << what << " " << k;
  }
}

// The catalogue of the tests: the synthetic mix, and one numerical orbit
// that crosses an SGP4 object's path at its position
// its path 50 minutes on.
struct Fixture {
  // Must stay declared before objects: members are initialised in declaration order, and objects
  // is built from this list.
  std::vector<TwoLineElements> sets = bench::synthetic_catalogue(150, 7);
  std::vector<std::shared_ptr<ScreenedObject>> objects = screened_sets(sets);
  Fixture() {
    // Object 3's state 50 minutes on, its velocity turned by 90 degrees
    // about the radial direction, propagated back to the start.
    const Sgp4 s(sets[3]);
    const Time meet = FROM.plus_seconds(3000.0L);
    const State teme = s.at(meet);
    // One rotation serves both vectors, as position and velocity are taken at the same moment.
    const Mat33 m = frame_matrix(Frame::TEME, Frame::Fixed, meet);
    State there = teme;
    there.position = apply(m, teme.position);
    const Vec3 v = apply(m, teme.velocity);
    const Vec3& r = there.position;
    const long double rr = std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]);
    const Vec3 u{r[0] / rr, r[1] / rr, r[2] / rr};
    // Cross product of the radial unit vector and the velocity: perpendicular to both, with any
    // radial part of the velocity dropped. With u = (1, 0, 0) and v = (0, 7.5, 0) it gives (0, 0,
    // 7.5).
    there.velocity = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    Propagator back(ForceModel::central(), Tolerance{});
    // Uses the same central force model as the screened object below, so that going forward from
    // start leads back to the meeting point. With a different model the two paths could miss each
    // other.
    const State start = back.propagate(there, FROM);
    // Appended last: the tests recognise the numerical orbit by the index objects.size() - 1.
    objects.push_back(screened_propagated(99001, "NUMERICAL", ForceModel::central(), start));
  }
};

ScreeningOptions options(long double span_s, long double threshold_km) {
  ScreeningOptions o;
  o.span_s = span_s;
  o.threshold_km = threshold_km;
  return o;
}

TEST(Screening, FindsEveryApproachABruteForceSearchFinds) {
  Fixture f;
  const long double span = 4 * 3600.0L, D = 30.0L;
  const ScreeningResult r = conjunctions(f.objects, FROM, options(span, D));
  ASSERT_EQ(r.stats.failed, 0u);
  ASSERT_GT(r.approaches.size(), 3u);
  // Every object every second.
  const std::size_t n = f.objects.size(), steps = static_cast<std::size_t>(span) + 1;
  // One flat table, object by object: sample k of object i is at i * steps + k. Four hours give
  // 14401 samples an object, both ends included.
  std::vector<Vec3> at(n * steps);
  for (std::size_t i = 0; i < n; ++i) {
    // Sets the object up for the whole span before its states are asked for; state() then takes
    // seconds from FROM and returns 0 on success.
    f.objects[i]->prepare(FROM, span);
    for (std::size_t k = 0; k < steps; ++k) {
      Vec3 v{};
      ASSERT_EQ(f.objects[i]->state(static_cast<long double>(k), at[i * steps + k], v), 0);
    }
  }
  const auto dist = [&](std::size_t i, std::size_t j, std::size_t k) {
    const Vec3 &a = at[i * steps + k], &b = at[j * steps + k];
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
  };
  std::size_t brute = 0;
  bool numerical_met = false;
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = i + 1; j < n; ++j)
      for (std::size_t k = 1; k + 1 < steps; ++k) {
        const long double d = dist(i, j, k);
        // Keeps local minima below the threshold. The <= on the left and < on the right count a
        // flat bottom once: of the samples 5, 4, 4, 5 only the second 4 passes. The loop leaves
        // out both end samples, which lack a neighbour.
        if (!(d < D && d <= dist(i, j, k - 1) && d < dist(i, j, k + 1))) continue;
        ++brute;
        // The screening has this pair within a second of the sample, no
        // farther apart than the sample.
        bool found = false;
        // minmax makes the match independent of which object of the pair is the primary.
        for (const auto& a : r.approaches)
          if (std::minmax(a.primary, a.secondary) == std::minmax(i, j) &&
              std::fabs(a.tca_s - static_cast<long double>(k)) <= 1.0L && a.miss_km <= d + 1e-9L)
            found = true;
        EXPECT_TRUE(found) << "pair " << f.objects[i]->number() << " " << f.objects[j]->number() << " at " << k
                           << " s, " << static_cast<double>(d) << " km";
        // Records that the brute force itself met the crossing built in the fixture (object 3 and
        // the last one); without this the numerical orbit might go untested unnoticed.
        if (j == n - 1 && i == 3) numerical_met = true;
      }
  // Not an equality, since a range may dip below the threshold only between samples. At 14 km/s a
  // miss of 29.9 km half a second from the nearest sample is seen there as about 30.7 km, above
  // the 30 km limit.
  EXPECT_GE(r.approaches.size(), brute);
  EXPECT_TRUE(numerical_met);
  // Each approach a minimum of the range to a millisecond.
  for (const auto& a : r.approaches) {
    // Works the range out anew from the objects' own states, independently of the miss distance
    // the screening reports.
    const auto range = [&](long double t) {
      Vec3 r1{}, v1{}, r2{}, v2{};
      f.objects[a.primary]->state(t, r1, v1);
      f.objects[a.secondary]->state(t, r2, v2);
      long double s = 0.0L;
      for (int c = 0; c < 3; ++c) s += (r2[c] - r1[c]) * (r2[c] - r1[c]);
      return std::sqrt(s);
    };
    EXPECT_LE(a.miss_km, range(a.tca_s - 1e-3L));
    EXPECT_LE(a.miss_km, range(a.tca_s + 1e-3L));
    EXPECT_LT(a.miss_km, D);
    // The components along three perpendicular axes must have the miss distance as their length,
    // whatever the orientation of the axes.
    const long double rtn = std::sqrt(a.miss_rtn_km[0] * a.miss_rtn_km[0] + a.miss_rtn_km[1] * a.miss_rtn_km[1] +
                                      a.miss_rtn_km[2] * a.miss_rtn_km[2]);
    EXPECT_NEAR(static_cast<double>(rtn), static_cast<double>(a.miss_km), 1e-9);
    EXPECT_LT(a.number1, a.number2);
  }
  // The counts of the stages narrow down.
  const auto& s = r.stats;
  EXPECT_EQ(s.pairs, n * (n - 1) / 2);
  EXPECT_LE(s.apogee_perigee, s.pairs);
  EXPECT_LE(s.time_filter, s.grid);
  EXPECT_LE(s.refined, s.time_filter);
  EXPECT_EQ(s.approaches, r.approaches.size());
}

TEST(Screening, TheSameWhateverTheThreadsTheArithmeticAndTheBlocks) {
  Fixture f;
  const ScreeningOptions base = options(6 * 3600.0L, 25.0L);
  const ScreeningResult whole = conjunctions(f.objects, FROM, base);
  // Guards the comparisons below, which would pass trivially on empty lists.
  ASSERT_GT(whole.approaches.size(), 3u);
  ScreeningOptions one = base;
  one.threads = 1;
  expect_same(whole, conjunctions(f.objects, FROM, one), "one thread");
  ScreeningOptions dbl = base;
  dbl.precision = Sgp4Precision::Double;
  expect_same(whole, conjunctions(f.objects, FROM, dbl), "double lane");
  // Three blocks of time by two blocks of pairs, merged in order.
  const std::size_t windows = screening_windows(base.span_s, base.step_s);
  ScreeningResult merged;
  for (std::size_t w = 0; w < 3; ++w)
    for (std::size_t p = 0; p < 2; ++p) {
      ScreeningOptions o = base;
      // Each block ends where the next begins, so none overlap and no window is lost to the
      // integer division: 10 windows would split into 0-3, 3-6 and 6-10. The pair ranges likewise
      // meet at 40.
      o.window_begin = windows * w / 3;
      o.window_end = windows * (w + 1) / 3;
      o.pair_begin = p == 0 ? 0 : 40;
      o.pair_end = p == 0 ? 40 : f.objects.size();
      const ScreeningResult part = conjunctions(f.objects, FROM, o);
      merged.approaches.insert(merged.approaches.end(), part.approaches.begin(), part.approaches.end());
    }
  // The two pair blocks of one stretch of time are appended one after the other, so their times
  // interleave. Sorting by time, then by the pair with its lower index first, restores the order
  // that the comparison by position relies on.
  std::sort(merged.approaches.begin(), merged.approaches.end(), [](const auto& x, const auto& y) {
    if (x.tca_s != y.tca_s) return x.tca_s < y.tca_s;
    return std::minmax(x.primary, x.secondary) < std::minmax(y.primary, y.secondary);
  });
  expect_same(whole, merged, "blocks");
  // Another step finds the same approaches, their TCAs within the refinement's tolerance.
  ScreeningOptions other = base;
  other.step_s = 37.0L;
  const ScreeningResult r37 = conjunctions(f.objects, FROM, other);
  ASSERT_EQ(r37.approaches.size(), whole.approaches.size());
  for (std::size_t k = 0; k < whole.approaches.size(); ++k) {
    // Bits can differ here, as the refinement starts from other samples. The miss distance may
    // have the tighter bound because the range is flat at its minimum: at 10 km and 14 km/s, a
    // time 1e-4 s off changes it by only about 1e-7 km.
    EXPECT_NEAR(static_cast<double>(r37.approaches[k].tca_s), static_cast<double>(whole.approaches[k].tca_s), 1e-4);
    EXPECT_NEAR(static_cast<double>(r37.approaches[k].miss_km), static_cast<double>(whole.approaches[k].miss_km),
                1e-7);
  }
  // Primaries: the approaches of the whole screening that have one.
  ScreeningOptions prim = base;
  // Taking the primary of a known approach ensures that at least one is found; 5 is an index into
  // the objects, not a catalogue number.
  prim.primaries = {whole.approaches[0].primary, 5};
  const ScreeningResult rp = conjunctions(f.objects, FROM, prim);
  std::size_t expected = 0;
  for (const auto& a : whole.approaches)
    for (std::size_t p : prim.primaries) expected += (a.primary == p || a.secondary == p) ? 1 : 0;
  // An upper bound only: an approach between the two primaries is counted twice in expected.
  EXPECT_LE(rp.approaches.size(), expected);
  EXPECT_GE(rp.approaches.size(), 1u);
  for (const auto& a : rp.approaches)
    EXPECT_TRUE(a.primary == prim.primaries[0] || a.primary == prim.primaries[1]);
}

TEST(Screening, ObjectsThatFailAreNamedAndTheRestGoesOn) {
  std::vector<TwoLineElements> sets = bench::synthetic_catalogue(40, 2);
  TwoLineElements decaying = sets[0];
  decaying.satellite_number = 90001;
  decaying.mean_motion = 16.4L;  // some 140 km up
  decaying.bstar = 0.05L;
  decaying.eccentricity = 0.0L;
  sets.push_back(decaying);
  TwoLineElements bad = sets[1];
  bad.satellite_number = 90002;
  bad.eccentricity = 1.5L;  // refused at its epoch
  sets.push_back(bad);
  // Two days, against a few hours in the other tests, leave the strong drag time to bring the low
  // object down within the span.
  const ScreeningResult r = conjunctions(screened_sets(sets), FROM, options(2 * 86400.0L, 10.0L));
  // Failures are expected in the order of the objects, the decaying set before the refused one,
  // though they fail at different stages.
  ASSERT_EQ(r.failures.size(), 2u);
  EXPECT_EQ(r.failures[0].number, 90001);
  EXPECT_NE(r.failures[0].what.find("error"), std::string::npos) << r.failures[0].what;
  EXPECT_EQ(r.failures[1].number, 90002);
  EXPECT_EQ(r.stats.failed, 2u);
  EXPECT_GT(r.stats.windows, 0u);
}

TEST(Screening, ProbabilityAndMessageOfAnApproach) {
  Fixture f;
  ScreeningOptions o = options(6 * 3600.0L, 25.0L);
  o.sigmas_m = std::array<long double, 3>{100.0L, 300.0L, 50.0L};
  // Overrides the common deviations for one object, looked up by its satellite number and not by
  // its index.
  o.object_sigmas_m[f.sets[0].satellite_number] = {10.0L, 30.0L, 5.0L};
  o.hbr_m = 15.0L;
  const ScreeningResult r = conjunctions(f.objects, FROM, o);
  ASSERT_FALSE(r.approaches.empty());
  for (const auto& a : r.approaches) {
    EXPECT_TRUE(a.pc >= 0.0L && a.pc <= 1.0L) << static_cast<double>(a.pc);
    // covariance1 belongs to the primary, and its [1][1] element is the square of the second
    // deviation: 900 for the object with its own values, 90000 for the others. The squares are
    // exact, so equality can be asked for.
    const long double s = f.objects[a.primary]->number() == f.sets[0].satellite_number ? 30.0L : 300.0L;
    EXPECT_EQ(a.covariance1[1][1], s * s);
  }
  // Deviations at the epochs, carried through SGP4: the along-track one grows.
  o.sigmas_at_epoch = true;
  const ScreeningResult carried = conjunctions(f.objects, FROM, o);
  // The deviations must not affect which approaches are found, so the two lists can be compared
  // index by index.
  ASSERT_EQ(carried.approaches.size(), r.approaches.size());
  for (std::size_t k = 0; k < r.approaches.size(); ++k) {
    if (carried.approaches[k].primary == f.objects.size() - 1) continue;  // the numerical orbit's stand
    EXPECT_GT(carried.approaches[k].covariance1[1][1], r.approaches[k].covariance1[1][1]);
  }
  const CloseApproach& a = r.approaches[0];
  const Cdm cdm = conjunction_cdm(a, *f.objects[a.primary], *f.objects[a.secondary], o.hbr_m, "SATASTRO", "T-1");
  const std::string kvn = cdm_kvn(cdm);
  // The trailing space keeps a longer keyword, such as COLLISION_PROBABILITY_METHOD, from
  // matching.
  EXPECT_NE(kvn.find("COLLISION_PROBABILITY "), std::string::npos);
  const Cdm back = parse_cdm(kvn);
  EXPECT_EQ(back.objects[0].designator, std::to_string(f.objects[a.primary]->number()));
  // Kilometres become metres in the message; a millimetre is allowed for the digits lost in
  // writing it as text.
  EXPECT_NEAR(static_cast<double>(back.miss_distance_m), static_cast<double>(a.miss_km) * 1000.0, 1e-3);
}

TEST(Screening, RefusesBadOptionsNamingThem) {
  Fixture f;
  struct Case {
    const char* what;
    std::function<void(ScreeningOptions&)> set;
  };
  // The first string of each case must occur in the error's message. NaN has a case of its own
  // because every ordered comparison with it is false, so a plain test for span_s <= 0 would let
  // it through.
  const std::vector<Case> cases = {
      {"span_s", [](ScreeningOptions& o) { o.span_s = 0.0L; }},
      {"span_s", [](ScreeningOptions& o) { o.span_s = NAN; }},
      {"threshold_km", [](ScreeningOptions& o) { o.threshold_km = -1.0L; }},
      {"step_s", [](ScreeningOptions& o) { o.step_s = 0.5L; }},
      {"hbr_m", [](ScreeningOptions& o) { o.hbr_m = 0.0L; }},
      {"primary index 9999", [](ScreeningOptions& o) { o.primaries = {9999}; }},
      {"sigma -1", [](ScreeningOptions& o) { o.sigmas_m = std::array<long double, 3>{1.0L, -1.0L, 1.0L}; }},
  };
  for (const auto& c : cases) {
    // Fresh valid options for each case, so that the one value set is the only possible reason for
    // the refusal.
    ScreeningOptions o = options(3600.0L, 5.0L);
    c.set(o);
    try {
      conjunctions(f.objects, FROM, o);
      ADD_FAILURE() << c.what;
    } catch (const error& e) {
      EXPECT_NE(std::string(e.what()).find(c.what), std::string::npos) << e.what();
    }
  }
  std::vector<std::shared_ptr<ScreenedObject>> with_null = f.objects;
  with_null.push_back(nullptr);
  EXPECT_THROW(conjunctions(with_null, FROM, options(3600.0L, 5.0L)), error);
  // Already set before the call, so the cancellation does not depend on timing.
  std::atomic<bool> stop{true};
  ScreeningOptions o = options(3600.0L, 5.0L);
  o.cancel = &stop;
  EXPECT_THROW(conjunctions(f.objects, FROM, o), cancelled_error);
}

}  // namespace
