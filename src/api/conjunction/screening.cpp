/*
 * Finds the close approaches between Earth-orbiting objects over a time span and turns an approach
 * into a conjunction data message. Each object, a two-line set run through SGP4 or a state
 * propagated numerically, is readied once and then gives TEME states by seconds from the start.
 * The states are sampled at a fixed step in blocks, and a spatial grid at each step picks out the
 * pairs whose straight-line paths, widened by an error bound, could come within the threshold.
 * Those candidates pass a filter on orbit radius, and then a root search on the range rate finds
 * the time of closest approach. The probability of collision is added where sigmas are known. The
 * filters share one bound on how far a path strays from its segment, so a change to the step or to
 * that bound affects them together.
 */
#include <satastro/screening.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>
#include <exception>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>

#include <satastro/astro.h>
#include <satastro/covariance.h>
#include <satastro/error.h>
#include <satastro/sgp4_covariance.h>
#include <satastro/unmathfn.h>

#include "../internal/common.h"

namespace satastro {

namespace {

// The largest acceleration of any orbit the sieve meets, km/s^2: the
// central attraction at the Earth's equatorial radius (9.798E-3; SGP4 fails
// a set below it), with 3 % for the zonal terms and drag.
constexpr double A_MAX = 1.01E-2;
// A sampled state's own error, km (the double lane's is some 1E-7 km), and
// how far the model's velocity may differ from the rate of its position,
// km/s: the margins the bounds add.
constexpr double SAMPLE_ERROR_KM = 1.0E-3;
constexpr double RATE_ERROR_KMS = 1.0E-3;
// The samples of a block of steps held at once.
constexpr std::size_t BLOCK = 64;

constexpr long double MU_KM3S2 = 398600.8L;

long double norm(const Vec3& a) { return xm::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]); }
long double dot(const Vec3& a, const Vec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
Vec3 sub(const Vec3& a, const Vec3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
Vec3 cross(const Vec3& a, const Vec3& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

// Moments of the span: t_s UTC seconds from the start as a Time (the
// difference of UTC MJDs, as SGP4 counts minutes).
Time moment(const Time& from, long double t_s) {
  return Time::from_mjd(from.mjd(Scale::UTC) + t_s / 86400.0L, Scale::UTC);
}

// The 6 x 6 covariance at `at` in the RTN axes of the model's state there
// (m, m/s), from RTN position deviations at the set's epoch and velocity
// deviations of those times the mean motion (rad/s), by sgp4_covariance
// (whose Covariance is in km and km/s).
Mat66 sgp4_sigmas_carried(const Sgp4& sgp4, const Time& at, const std::array<long double, 3>& s) {
  // The elements give revolutions per day, so 15 a day becomes 15 * 2 pi / 86400 = 1.091E-3 rad/s.
  // A position sigma of 100 m then gives a velocity sigma of 0.109 m/s.
  const long double n = sgp4.elements().mean_motion * 2.0L * 3.14159265358979323846L / 86400.0L;
  // The sigmas belong to the set's epoch, so the reference for the RTN axes is the state at minute
  // 0, not the one at the moment asked for.
  const State reference = sgp4.at_minutes(0.0L);
  const Covariance at_epoch = Covariance::from_sigmas(
      reference, CovarianceFrame::RTN,
      {s[0] / 1000.0L, s[1] / 1000.0L, s[2] / 1000.0L, s[0] * n / 1000.0L, s[1] * n / 1000.0L, s[2] * n / 1000.0L});
  const std::vector<Covariance> c = sgp4_covariance(sgp4, at_epoch, std::span<const Time>(&at, 1));
  Mat66 m{};
  // One factor serves all four blocks, because kilometres enter each element squared whether it is
  // a position, a velocity or a mixed term.
  for (std::size_t i = 0; i < 6; ++i)
    for (std::size_t j = 0; j < 6; ++j) m[i][j] = c[0](i, j) * 1.0E6L;  // km^2 to m^2
  return m;
}

// An object whose states come from SGP4. The times given to it count from the start set by
// prepare(); until then they count from the set's own epoch.
class Sgp4Object final : public ScreenedObject {
 public:
  Sgp4Object(const TwoLineElements& e, Sgp4Options options) : sgp4_(e, options), from_(sgp4_.epoch()) {}
  long number() const override { return sgp4_.elements().satellite_number; }
  std::string name() const override { return sgp4_.elements().name; }
  void prepare(const Time& from, long double) override {
    // A set that fails at its epoch is refused here by throwing, which makes conjunctions() leave
    // the object out and report this text as the reason.
    if (sgp4_.epoch_error() != 0)
      throw error(std::string("at its epoch: error ") + std::to_string(sgp4_.epoch_error()) + ": " +
                  sgp4_error_message(sgp4_.epoch_error()));
    from_ = from;
    // Kept so that state() needs one addition to get SGP4's minutes: with a start 120 minutes
    // after the epoch, t_s = 90 is evaluated at 121.5 minutes.
    base_minutes_ = sgp4_.minutes_since_epoch(from);
  }
  int state(long double t_s, Vec3& position, Vec3& velocity) const override {
    return sgp4_.evaluate(base_minutes_ + t_s / 60.0L, position, velocity);
  }
  std::string failure(int code) const override {
    return "error " + std::to_string(code) + ": " + sgp4_error_message(code);
  }
  const Sgp4* sgp4() const override { return &sgp4_; }
  Mat66 covariance_at(long double t_s, const std::array<long double, 3>& s, bool at_epoch) const override {
    // Sigmas that are not tied to the epoch are taken as they stand at t_s, so the plain diagonal
    // matrix serves. Only epoch sigmas are carried along the orbit.
    if (!at_epoch) return ScreenedObject::covariance_at(t_s, s, false);
    return sgp4_sigmas_carried(sgp4_, moment(from_, t_s), s);
  }

 private:
  Sgp4 sgp4_;
  Time from_;
  long double base_minutes_ = 0.0L;
};

// An object whose states come from numerical propagation. It keeps a state for each minute of the
// span, so that a state at an arbitrary moment costs a short propagation and not one from the
// start state.
class PropagatedObject final : public ScreenedObject {
 public:
  PropagatedObject(long number, std::string name, ForceModel model, State start, Tolerance tolerance)
      : number_(number),
        name_(std::move(name)),
        model_(std::move(model)),
        start_(start),
        tolerance_(tolerance),
        from_(start.epoch) {}
  long number() const override { return number_; }
  std::string name() const override { return name_; }
  void prepare(const Time& from, long double span_s) override {
    from_ = from;
    // Cleared before the work that can throw, so a failed prepare() leaves no states of an earlier
    // span and state() reports a failure code.
    kept_.clear();
    std::vector<Time> at;
    // One state past the last whole minute is kept. A span of 100 s gives n = 2 and states at 0,
    // 60 and 120 s.
    const long n = static_cast<long>(xm::intpart(span_s / KEEP_S)) + 1;
    for (long k = 0; k <= n; ++k) at.push_back(moment(from, KEEP_S * static_cast<long double>(k)));
    Propagator p(model_, tolerance_);
    kept_ = p.ephemeris(start_, at);
  }
  int state(long double t_s, Vec3& position, Vec3& velocity) const override {
    if (!(t_s >= 0.0L) || kept_.empty()) return 1;
    // Starts from the kept state at or before t_s: 100 s gives k = 1, and the propagation runs the
    // 40 s from 60 s. A time beyond the last kept state uses that last state.
    const std::size_t k = std::min(kept_.size() - 1, static_cast<std::size_t>(xm::intpart(t_s / KEEP_S)));
    try {
      const Time at = moment(from_, t_s);
      // A propagator of its own for each call, because several threads may ask the same object for
      // states at once. The method must stay free of shared scratch data.
      Propagator p(model_, tolerance_);
      const State s = p.propagate(kept_[k], at);
      // The states are turned into TEME, the frame SGP4 works in, so that positions of both kinds
      // of object can be subtracted directly.
      const Mat33 m = frame_matrix(Frame::Fixed, Frame::TEME, at);
      position = satastro::apply(m, s.position);
      velocity = satastro::apply(m, s.velocity);
      return 0;
    } catch (const std::exception&) {
      // A failure becomes a code rather than an exception, so that it costs the object this one
      // sample and not the whole run.
      return 2;
    }
  }
  std::string failure(int code) const override {
    return code == 1 ? "a moment outside the span" : "the propagation failed (a re-entry or a step refused)";
  }
 private:
  static constexpr long double KEEP_S = 60.0L;
  long number_;
  std::string name_;
  ForceModel model_;
  State start_;
  Tolerance tolerance_;
  Time from_;
  std::vector<State> kept_;
};

// Runs work(k), k < n, on up to threads threads, each taking the next k in
// turn; the exception of the lowest k that threw is rethrown.
void parallel(std::size_t n, unsigned threads, const std::function<void(std::size_t)>& work) {
  std::atomic<std::size_t> next{0};
  std::mutex m;
  std::size_t failed_at = n;
  std::exception_ptr failure;
  // The loop each thread runs. A throw from work(k) is recorded and the thread goes on, so the
  // remaining k are still done, and keeping the lowest failing k makes the reported error
  // independent of thread timing.
  const auto run = [&] {
    for (;;) {
      const std::size_t k = next.fetch_add(1);
      if (k >= n) return;
      try {
        work(k);
      } catch (...) {
        std::lock_guard<std::mutex> l(m);
        if (k < failed_at) {
          failed_at = k;
          failure = std::current_exception();
        }
      }
    }
  };
  std::vector<std::thread> pool;
  const std::size_t want = std::min<std::size_t>(threads, n);
  // Starts at 1 because the calling thread is itself a worker. If the system refuses a thread, the
  // work is done by those already running, at worst by the caller alone.
  for (std::size_t t = 1; t < want; ++t) {
    try {
      pool.emplace_back(run);
    } catch (const std::system_error&) {
      break;
    }
  }
  run();
  // The joins must come before failure is read, since it is read here without the lock.
  for (auto& t : pool) t.join();
  if (failure) std::rethrow_exception(failure);
}

// A sampled state of the time search, doubles.
struct Sample {
  double p[3];
  double v[3];
  // False where the object was not readied or its model failed at this step; p and v must not be
  // used then.
  bool ok;
};

// The key of a grid cell: 21 bits an axis (the index clamped, so objects far
// out share the edge cells, which only costs tests).
std::uint64_t cell_of(const double x[3], double cell_km) {
  std::uint64_t key = 0;
  for (int a = 0; a < 3; ++a) {
    // The offset of 2^20 makes negative indices positive: with 1000 km cells, x = -500 km gives
    // floor(-0.5) = -1 and so 1048575. The clamp keeps the index within 21 bits.
    double c = std::floor(x[a] / cell_km) + 1048576.0;
    c = std::clamp(c, 0.0, 2097151.0);
    // The first axis ends up in bits 42 to 62, the second in 21 to 41 and the third in 0 to 20.
    // Bit 63 stays clear, which lets search_step() use an all-ones key to mark an empty slot.
    key = (key << 21) | static_cast<std::uint64_t>(c);
  }
  return key;
}

struct Candidate {
  std::uint32_t i, j;  // indices, i < j
  std::uint32_t k;     // the step
};

}  // namespace

// Builds a diagonal covariance from the three position sigmas, with velocity sigmas equal to those
// times the mean motion. The mean motion comes from the speed and radius at t_s through the
// vis-viva equation. If the state fails or the orbit is not closed (a is not positive), n stays 0
// and the velocity variances are zero.
Mat66 ScreenedObject::covariance_at(long double t_s, const std::array<long double, 3>& s, bool) const {
  Vec3 r{}, v{};
  long double n = 0.0L;
  if (state(t_s, r, v) == 0) {
    const long double rr = norm(r), vv = norm(v);
    const long double a = 1.0L / (2.0L / rr - vv * vv / MU_KM3S2);
    if (a > 0.0L) n = xm::sqrt(MU_KM3S2 / (a * a * a));
  }
  Mat66 m{};
  for (std::size_t i = 0; i < 3; ++i) {
    m[i][i] = s[i] * s[i];
    // With a sigma of 100 m and n = 1.1E-3 rad/s the velocity sigma is 0.11 m/s and the variance
    // 0.0121 m^2/s^2.
    m[i + 3][i + 3] = s[i] * n * s[i] * n;
  }
  return m;
}

std::shared_ptr<ScreenedObject> screened_sgp4(const TwoLineElements& elements, Sgp4Options options) {
  return std::make_shared<Sgp4Object>(elements, options);
}

std::shared_ptr<ScreenedObject> screened_propagated(long number, std::string name, ForceModel model, State start,
                                                    Tolerance tolerance) {
  return std::make_shared<PropagatedObject>(number, std::move(name), std::move(model), start, tolerance);
}

std::vector<std::shared_ptr<ScreenedObject>> screened_sets(const std::vector<TwoLineElements>& sets,
                                                           Sgp4Options options) {
  std::vector<std::shared_ptr<ScreenedObject>> out;
  out.reserve(sets.size());
  for (const auto& s : sets) out.push_back(screened_sgp4(s, options));
  return out;
}

// Counts the sampled steps, the one at time 0 included. A span of 100 s with a 60 s step gives
// intpart(2.17) + 1 = 3: samples at 0, 60 and 120 s that cover [0, 30), [30, 90) and [90, 100).
// The last sample may lie past the end of the span.
std::size_t screening_windows(long double span_s, long double step_s) {
  // Step k covers [(k - 1/2) h, (k + 1/2) h) clipped to [0, span).
  return static_cast<std::size_t>(xm::intpart(span_s / step_s + 0.5L)) + 1;
}

namespace {

// The screening's constants of one run.
struct Run {
  // This and opt are references, so a Run must not outlive the arguments of conjunctions().
  const std::vector<std::shared_ptr<ScreenedObject>>& objects;
  const ScreeningOptions& opt;
  long double h = 0.0L;      // step, s
  double delta = 0.0;        // the bound on a path's distance from its segment over a step, km
  std::vector<char> primary; // is a primary
  bool all_on_all = true;

  bool in_scope(std::size_t i, std::size_t j) const {  // i < j
    // The slice is tested on the lower index alone, so runs over adjacent slices of pairs neither
    // repeat a pair nor miss one. This is why callers must pass i < j.
    if (i < opt.pair_begin || i >= opt.pair_end) return false;
    // Entries with the same number, such as two element sets of one satellite, are not screened
    // against each other.
    if (objects[i]->number() == objects[j]->number()) return false;
    return all_on_all || primary[i] || primary[j];
  }
};

// The range rate times the range, (r2 - r1).d(r2 - r1)/dt at t, km^2/s;
// false where a state fails. The rate is the central difference of the
// models' positions over +-10 ms, not the models' velocities: SGP4's
// velocity differs from the rate of its position by up to some 1E-5 km/s,
// which would move the TCA of a slow pair by a good part of a second. The
// difference's own error is below 1E-9 km/s.
bool range_rate(const ScreenedObject& a, const ScreenedObject& b, long double t, long double& f) {
  constexpr long double H = 1.0E-2L;
  Vec3 r1{}, v1{}, r2{}, v2{}, p1{}, q1{}, p2{}, q2{};
  if (a.state(t, r1, v1) != 0 || b.state(t, r2, v2) != 0) return false;
  if (a.state(t + H, p1, v1) != 0 || b.state(t + H, p2, v2) != 0) return false;
  // v1 and v2 are only scratch here; the three calls to each object are made for their positions.
  if (a.state(t - H, q1, v1) != 0 || b.state(t - H, q2, v2) != 0) return false;
  f = 0.0L;
  // A separation of 3 km along one axis that goes from 3.001 to 2.999 km over the 20 ms gives 3 *
  // (-0.002) / 0.02 = -0.3 km^2/s. A negative value means the pair is closing.
  for (int c = 0; c < 3; ++c) f += (r2[c] - r1[c]) * ((p2[c] - p1[c]) - (q2[c] - q1[c])) / (2.0L * H);
  return true;
}

// The root of the range rate in [lo, hi], f(lo) < 0 <= f(hi), by the
// Illinois method to 1E-5 s.
bool range_rate_root(const ScreenedObject& a, const ScreenedObject& b, long double lo, long double flo,
                     long double hi, long double fhi, long double& root) {
  // The end that moved last: -1 for lo, 1 for hi, 0 before the first move.
  int side = 0;
  for (int it = 0; it < 200; ++it) {
    if (fhi == 0.0L) {
      root = hi;
      return true;
    }
    if (hi - lo < 1.0E-5L) break;
    // The point where the chord crosses zero: lo = 0, f = -1 and hi = 10, f = 3 give 10 - 3 * 10 /
    // 4 = 2.5. Rounding can put it on or outside an end, and the midpoint is then taken so that
    // the bracket still shrinks.
    long double c = hi - fhi * (hi - lo) / (fhi - flo);
    if (!(c > lo && c < hi)) c = 0.5L * (lo + hi);
    long double fc = 0.0L;
    if (!range_rate(a, b, c, fc)) return false;
    if (fc < 0.0L) {
      lo = c;
      flo = fc;
      // If the same end moves twice running, the value held for the other end is halved. That
      // pulls the next chord towards the end that is stuck; without it the bracket could shrink
      // from one side only and converge slowly.
      if (side == -1) fhi *= 0.5L;
      side = -1;
    } else {
      hi = c;
      fhi = fc;
      if (side == 1) flo *= 0.5L;
      side = 1;
    }
  }
  // Reached when the bracket is under 1E-5 s or the iterations run out. A last chord places the
  // root within the bracket.
  root = flo == fhi ? 0.5L * (lo + hi) : hi - fhi * (hi - lo) / (fhi - flo);
  if (!(root >= lo && root <= hi)) root = 0.5L * (lo + hi);
  return true;
}

// The candidates of one sampled step: boxes about each object's segment
// hashed into a grid of cells at least as wide as any two boxes' half
// widths together, so that overlapping boxes lie in the same or adjacent
// cells.
void search_step(const Run& run, const Sample* buf, std::size_t n, std::size_t q, std::uint32_t k,
                 std::vector<Candidate>& out, std::size_t& grid, std::size_t& passed) {
  const double h2 = static_cast<double>(run.h) / 2.0;
  const double D = static_cast<double>(run.opt.threshold_km);
  // Half the threshold goes to each box, so two boxes overlap on an axis as soon as their paths
  // could be within the threshold there, with both path errors counted.
  const double pad = run.delta + D / 2.0;
  double widest = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    const Sample& s = buf[i * BLOCK + q];
    if (!s.ok) continue;
    for (int a = 0; a < 3; ++a) widest = std::max(widest, std::fabs(s.v[a]) * h2 + pad);
  }
  // The pad is above zero, so this happens only when no object has a valid state at the step.
  if (widest == 0.0) return;
  // The width follows the fastest object of the step. Two boxes that overlap have centres at most
  // two half widths apart on an axis, so their cell indices differ by at most one.
  const double cell = 2.0 * widest;
  // Scratch kept by each thread from step to step.
  thread_local std::vector<std::pair<std::uint64_t, std::uint32_t>> entries;
  thread_local std::vector<std::uint64_t> keys;
  thread_local std::vector<std::pair<std::uint32_t, std::uint32_t>> runs;
  thread_local std::vector<std::size_t> starts;
  entries.clear();
  starts.clear();
  for (std::size_t i = 0; i < n; ++i) {
    const Sample& s = buf[i * BLOCK + q];
    if (s.ok) entries.emplace_back(cell_of(s.p, cell), static_cast<std::uint32_t>(i));
  }
  // Sorting brings the objects of a cell together, so a cell is just a range of entries. It also
  // fixes the order of the candidates whatever thread runs the step.
  std::sort(entries.begin(), entries.end());
  // The cells: key -> [begin, end) of entries, open addressing.
  std::size_t size = 16;
  while (size < 2 * entries.size()) size *= 2;
  // The table size is a power of two, so the mask can stand for a modulo, and at least twice the
  // number of entries. There is thus always an empty slot to end a probe. Old values in runs do no
  // harm, as a slot is read only if its key is set.
  keys.assign(size, ~std::uint64_t{0});
  runs.resize(size);
  for (std::size_t e = 0; e < entries.size();) {
    std::size_t f = e;
    while (f < entries.size() && entries[f].first == entries[e].first) ++f;
    std::size_t slot = (entries[e].first * 0x9E3779B97F4A7C15ULL) >> 7 & (size - 1);
    while (keys[slot] != ~std::uint64_t{0}) slot = (slot + 1) & (size - 1);
    keys[slot] = entries[e].first;
    runs[slot] = {static_cast<std::uint32_t>(e), static_cast<std::uint32_t>(f)};
    starts.push_back(e);
    e = f;
  }
  // Must start from the same slot formula and probe in the same order as the insertion above, or
  // cells that are present would not be found.
  const auto find = [&](std::uint64_t key) -> const std::pair<std::uint32_t, std::uint32_t>* {
    std::size_t slot = (key * 0x9E3779B97F4A7C15ULL) >> 7 & (size - 1);
    while (keys[slot] != ~std::uint64_t{0}) {
      if (keys[slot] == key) return &runs[slot];
      slot = (slot + 1) & (size - 1);
    }
    return nullptr;
  };
  // Puts a pair through tests of rising cost: box overlap on each axis, then scope, then the least
  // distance between the two straight paths over the step. A pair is recorded with its lower index
  // first, as in_scope() requires.
  const auto test = [&](std::uint32_t x, std::uint32_t y) {
    const std::uint32_t i = std::min(x, y), j = std::max(x, y);
    const Sample& a = buf[i * BLOCK + q];
    const Sample& b = buf[j * BLOCK + q];
    double d[3], w[3];
    for (int c = 0; c < 3; ++c) {
      d[c] = b.p[c] - a.p[c];
      if (std::fabs(d[c]) > (std::fabs(a.v[c]) + std::fabs(b.v[c])) * h2 + 2.0 * pad) return;
      w[c] = b.v[c] - a.v[c];
    }
    if (!run.in_scope(i, j)) return;
    ++grid;
    const double ww = w[0] * w[0] + w[1] * w[1] + w[2] * w[2];
    // The time at which two points in straight motion are nearest. With d = (100, 3, 0) km and w =
    // (-10, 0, 0) km/s it is 1000 / 100 = 10 s and the distance is then 3 km. With no relative
    // motion the distance is constant and 0 will do.
    double tau = ww > 0.0 ? -(d[0] * w[0] + d[1] * w[1] + d[2] * w[2]) / ww : 0.0;
    tau = std::clamp(tau, -h2, h2);
    double m2 = 0.0;
    for (int c = 0; c < 3; ++c) m2 += (d[c] + w[c] * tau) * (d[c] + w[c] * tau);
    // Each path may lie up to delta from its segment, so the threshold is widened by both. With D
    // = 5 km and a 60 s step this is about 5 + 2 * 4.58 = 14.2 km.
    const double reach = D + 2.0 * run.delta;
    if (m2 > reach * reach) return;
    ++passed;
    out.push_back({i, j, k});
  };
  // The 13 neighbours after a cell (the other 13 see it as theirs).
  static constexpr int OFFSETS[13][3] = {{0, 0, 1},  {0, 1, -1}, {0, 1, 0},  {0, 1, 1},  {1, -1, -1},
                                         {1, -1, 0}, {1, -1, 1}, {1, 0, -1}, {1, 0, 0},  {1, 0, 1},
                                         {1, 1, -1}, {1, 1, 0},  {1, 1, 1}};
  for (std::size_t s : starts) {
    // Within its own cell, y starts after x so that a pair is tested once. The neighbouring cells
    // are then reached by unpacking the key, shifting the indices and packing them again.
    const std::uint64_t key = entries[s].first;
    const auto* own = find(key);
    for (std::uint32_t x = own->first; x < own->second; ++x)
      for (std::uint32_t y = x + 1; y < own->second; ++y) test(entries[x].second, entries[y].second);
    const long cx = static_cast<long>(key >> 42), cy = static_cast<long>(key >> 21 & 2097151), cz =
                                                                                                  static_cast<long>(key & 2097151);
    for (const auto& o : OFFSETS) {
      const long nx = cx + o[0], ny = cy + o[1], nz = cz + o[2];
      // An index outside 21 bits would spill into the bits of another axis and name a wrong cell.
      if (nx < 0 || ny < 0 || nz < 0 || nx > 2097151 || ny > 2097151 || nz > 2097151) continue;
      const auto* other = find(static_cast<std::uint64_t>(nx) << 42 | static_cast<std::uint64_t>(ny) << 21 |
                               static_cast<std::uint64_t>(nz));
      if (other == nullptr) continue;
      for (std::uint32_t x = own->first; x < own->second; ++x)
        for (std::uint32_t y = other->first; y < other->second; ++y) test(entries[x].second, entries[y].second);
    }
  }
}

void check(bool ok, const std::string& what) {
  if (!ok) throw error("conjunctions: " + what);
}

}  // namespace

// Screens the objects from the moment given and returns the approaches in order of time, with
// counts for each filter and a list of objects that failed. Bad options throw before any work is
// done, while an object that fails is reported and the others go on. A raised cancel flag ends the
// run with cancelled_error.
ScreeningResult conjunctions(const std::vector<std::shared_ptr<ScreenedObject>>& objects, const Time& from,
                             const ScreeningOptions& opt) {
  check(std::isfinite(opt.span_s) && opt.span_s > 0.0L && opt.span_s <= 366.0L * 86400.0L,
        "span_s = " + internal::num(opt.span_s) + " is not in (0, 366 days]");
  check(std::isfinite(opt.threshold_km) && opt.threshold_km > 0.0L && opt.threshold_km <= 1000.0L,
        "threshold_km = " + internal::num(opt.threshold_km) + " is not in (0, 1000]");
  check(std::isfinite(opt.step_s) && opt.step_s >= 1.0L && opt.step_s <= 600.0L,
        "step_s = " + internal::num(opt.step_s) + " is not in [1, 600]");
  check(std::isfinite(opt.hbr_m) && opt.hbr_m > 0.0L, "hbr_m = " + internal::num(opt.hbr_m) + " is not a positive length");
  const std::size_t n = objects.size();
  check(n < 0x7FFFFFFFu, "too many objects");
  for (std::size_t i = 0; i < n; ++i) check(objects[i] != nullptr, "object " + std::to_string(i) + " is null");
  for (std::size_t p : opt.primaries)
    check(p < n, "primary index " + std::to_string(p) + " is out of range (" + std::to_string(n) + " objects)");
  const auto check_sigmas = [](const std::array<long double, 3>& s, const std::string& who) {
    for (long double x : s)
      check(std::isfinite(x) && x >= 0.0L, who + " sigma " + internal::num(x) + " m is not a finite length >= 0");
  };
  if (opt.sigmas_m) check_sigmas(*opt.sigmas_m, "sigmas_m:");
  for (const auto& [number, s] : opt.object_sigmas_m) check_sigmas(s, "object " + std::to_string(number) + ":");

  // hardware_concurrency() may return 0 where the count is unknown, hence the floor of one thread.
  unsigned threads = opt.threads != 0 ? opt.threads : std::max(1u, std::thread::hardware_concurrency());
  threads = std::min(threads, 256u);
  const auto cancelled = [&] { return opt.cancel != nullptr && opt.cancel->load(); };

  Run run{objects, opt, 0.0L, 0.0, {}, true};
  run.h = opt.step_s;
  const double h = static_cast<double>(opt.step_s);
  // Over half a step a constant acceleration moves a path off its tangent by A (h/2)^2 / 2 = A h^2
  // / 8. For h = 60 s that is 4.545 km, plus 0.03 km for the velocity error and 0.001 km for the
  // sample, about 4.58 km. The first term grows with the square of the step, so a longer step lets
  // many more candidates through.
  run.delta = A_MAX * h * h / 8.0 + RATE_ERROR_KMS * h / 2.0 + SAMPLE_ERROR_KM;
  run.all_on_all = opt.primaries.empty();
  run.primary.assign(n, 0);
  for (std::size_t p : opt.primaries) run.primary[p] = 1;

  ScreeningResult res;
  res.stats.objects = n;
  res.stats.step_s = opt.step_s;

  // Each object readied for the span; one that cannot be is left out.
  std::vector<std::string> unready(n);
  // char and not bool, because the threads write neighbouring elements at once and vector<bool>
  // packs several into one byte.
  std::vector<char> alive(n, 1);
  parallel(n, threads, [&](std::size_t i) {
    try {
      objects[i]->prepare(from, opt.span_s);
    } catch (const std::exception& e) {
      unready[i] = e.what();
      alive[i] = 0;
    }
  });

  // The two-line sets of the double lane.
  constexpr std::size_t NONE = static_cast<std::size_t>(-1);
  std::vector<std::size_t> lane_index(n, NONE);
  std::vector<long double> lane_base(n, 0.0L);
  Sgp4DoubleCatalogue lane;
  if (opt.precision == Sgp4Precision::Double) {
    std::vector<Sgp4> sets;
    for (std::size_t i = 0; i < n; ++i) {
      const Sgp4* s = objects[i]->sgp4();
      if (s == nullptr || !alive[i]) continue;
      // The catalogue holds only the readied two-line sets, so its positions differ from the
      // object indices. An object left at NONE is sampled through its own state() instead.
      lane_index[i] = sets.size();
      lane_base[i] = s->minutes_since_epoch(from);
      sets.push_back(*s);
    }
    if (!sets.empty()) lane = Sgp4DoubleCatalogue(sets);
  }

  const std::size_t windows = screening_windows(opt.span_s, opt.step_s);
  // The window range is half open and cut to the span, so adjacent ranges can be run separately.
  // An empty range skips the sampling loop, and with it the division by k1 - k0 in the progress
  // figure.
  const std::size_t k0 = std::min(opt.window_begin, windows), k1 = std::max(k0, std::min(opt.window_end, windows));
  res.stats.windows = k1 - k0;
  // Start as an empty band, so an object with no valid sample meets no other in the radius filter.
  std::vector<double> rmin(n, HUGE_VAL), rmax(n, -HUGE_VAL);
  std::vector<long> first_failure(n, -1);
  std::vector<int> failure_code(n, 0);
  // Each object owns BLOCK consecutive samples, so sampling threads write to separate parts
  // without a lock. Memory grows with the number of objects and not with the length of the span.
  std::vector<Sample> buf(n * BLOCK);
  std::vector<Candidate> candidates;
  std::vector<std::vector<Candidate>> found(BLOCK);
  std::vector<std::size_t> grid(BLOCK), passed(BLOCK);

  for (std::size_t b = k0; b < k1; b += BLOCK) {
    if (cancelled()) throw cancelled_error("conjunctions: cancelled");
    const std::size_t m = std::min(BLOCK, k1 - b);
    // The sampling must be complete for the block before the search below, which reads the samples
    // of all objects at a step.
    parallel(n, threads, [&](std::size_t i) {
      Sample* s = &buf[i * BLOCK];
      if (!alive[i]) {
        for (std::size_t q = 0; q < m; ++q) s[q].ok = false;
        return;
      }
      int codes[BLOCK];
      if (lane_index[i] != NONE) {
        double minutes[BLOCK], pos[3 * BLOCK], vel[3 * BLOCK];
        for (std::size_t q = 0; q < m; ++q)
          minutes[q] = static_cast<double>(lane_base[i] + static_cast<long double>(b + q) * run.h / 60.0L);
        lane.evaluate(lane_index[i], minutes, m, pos, vel, codes);
        for (std::size_t q = 0; q < m; ++q)
          for (int c = 0; c < 3; ++c) {
            s[q].p[c] = pos[3 * q + c];
            s[q].v[c] = vel[3 * q + c];
          }
      } else {
        for (std::size_t q = 0; q < m; ++q) {
          Vec3 r{}, v{};
          codes[q] = objects[i]->state(static_cast<long double>(b + q) * run.h, r, v);
          for (int c = 0; c < 3; ++c) {
            s[q].p[c] = static_cast<double>(r[c]);
            s[q].v[c] = static_cast<double>(v[c]);
          }
        }
      }
      for (std::size_t q = 0; q < m; ++q) {
        s[q].ok = codes[q] == 0;
        if (!s[q].ok) {
          if (first_failure[i] < 0) {
            // The steps of one object are taken in order by one thread at a time, so this is the
            // earliest failure. Its good steps are still screened.
            first_failure[i] = static_cast<long>(b + q);
            failure_code[i] = codes[q];
          }
          continue;
        }
        // The range of radius over the step, from the segment and the bound.
        const double* p = s[q].p;
        const double* v = s[q].v;
        const double vv = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
        double tau = vv > 0.0 ? -(p[0] * v[0] + p[1] * v[1] + p[2] * v[2]) / vv : 0.0;
        tau = std::clamp(tau, -h / 2.0, h / 2.0);
        const auto radius = [&](double t) {
          double r2 = 0.0;
          for (int c = 0; c < 3; ++c) r2 += (p[c] + v[c] * t) * (p[c] + v[c] * t);
          return std::sqrt(r2);
        };
        // The least radius is at the point of the segment nearest the Earth's centre. The greatest
        // is at one of its ends, since the distance from a point has no interior maximum along a
        // line.
        rmin[i] = std::min(rmin[i], radius(tau) - run.delta);
        rmax[i] = std::max(rmax[i], std::max(radius(-h / 2.0), radius(h / 2.0)) + run.delta);
      }
    });
    parallel(m, threads, [&](std::size_t q) {
      found[q].clear();
      grid[q] = passed[q] = 0;
      search_step(run, buf.data(), n, q, static_cast<std::uint32_t>(b + q), found[q], grid[q], passed[q]);
    });
    for (std::size_t q = 0; q < m; ++q) {
      // Appended in order of step, so the list of candidates is the same for any number of
      // threads.
      candidates.insert(candidates.end(), found[q].begin(), found[q].end());
      res.stats.grid += grid[q];
      res.stats.time_filter += passed[q];
    }
    // Called from the calling thread between blocks; the time search counts as the first 80 % of
    // the work.
    if (opt.progress) opt.progress(0.8 * static_cast<double>(b + m - k0) / static_cast<double>(k1 - k0));
  }

  // The apogee/perigee filter: the ranges of radius over the span.
  const double D = static_cast<double>(opt.threshold_km);
  const auto bands_meet = [&](std::size_t i, std::size_t j) {
    // Two objects within D of each other have radii that differ by no more than D. If one band
    // starts at 7000 km and the other ends at 6990 km, D = 5 km gives 6995 > 6990 and the pair is
    // dropped. The bands already include delta.
    return rmin[i] - D <= rmax[j] && rmin[j] - D <= rmax[i];
  };
  {
    std::vector<std::size_t> pairs(n, 0), close(n, 0);
    parallel(n, threads, [&](std::size_t i) {
      if (i < opt.pair_begin || i >= opt.pair_end) return;
      for (std::size_t j = i + 1; j < n; ++j) {
        if (!run.in_scope(i, j)) continue;
        ++pairs[i];
        if (bands_meet(i, j)) ++close[i];
      }
    });
    for (std::size_t i = 0; i < n; ++i) {
      res.stats.pairs += pairs[i];
      res.stats.apogee_perigee += close[i];
    }
  }
  // Can only follow the sampling loop, because the bands are complete only after the last block.
  std::erase_if(candidates, [&](const Candidate& c) { return !bands_meet(c.i, c.j); });
  res.stats.refined = candidates.size();

  // The refinement: the roots of the range rate over each candidate's step.
  const long double Dl = opt.threshold_km;
  // One slot for each candidate, so threads need no lock to store what they find.
  std::vector<std::vector<CloseApproach>> refined(candidates.size());
  std::atomic<std::size_t> done{0};
  parallel(candidates.size(), threads, [&](std::size_t c) {
    if ((c & 255) == 0 && cancelled()) throw cancelled_error("conjunctions: cancelled");
    const Candidate& cand = candidates[c];
    const ScreenedObject& A = *objects[cand.i];
    const ScreenedObject& B = *objects[cand.j];
    // The step's own interval, clipped to the span. With h = 60 s, k = 0 starts at 0 and not at
    // -30, and an interval left empty at the end of the span is skipped.
    const long double lo = std::max(0.0L, (static_cast<long double>(cand.k) - 0.5L) * run.h);
    const long double hi = std::min(opt.span_s, (static_cast<long double>(cand.k) + 0.5L) * run.h);
    if (!(lo < hi)) return;
    // A pair whose relative speed is low against its relative acceleration
    // may turn more than once in a step: more nodes.
    Vec3 r1{}, v1{}, r2{}, v2{};
    const long double mid = 0.5L * (lo + hi);
    if (A.state(mid, r1, v1) != 0 || B.state(mid, r2, v2) != 0) return;
    const long double w = norm(sub(v2, v1)), d = norm(sub(r2, r1));
    const long double reach = d + w * run.h / 2.0L + 2.0L * static_cast<long double>(run.delta);
    // The range rate can turn back only where the relative acceleration, at most 2 A_MAX, times
    // the distance rivals w^2. With h = 60 s and d = 5 km, w = 10 km/s gives 100 against about 25
    // and 4 nodes, while w = 1 km/s gives 1 against about 3.6 and 64 nodes.
    const int nodes = w * w < 4.0L * 2.0L * static_cast<long double>(A_MAX) * reach ? 64 : 4;
    long double t_prev = lo, f_prev = 0.0L;
    if (!range_rate(A, B, lo, f_prev)) return;
    for (int l = 1; l <= nodes; ++l) {
      const long double t = l == nodes ? hi : lo + (hi - lo) * static_cast<long double>(l) / nodes;
      long double f = 0.0L;
      if (!range_rate(A, B, t, f)) return;
      long double root = 0.0L;
      // Only a change from closing to opening is a minimum of the range; the opposite change is a
      // maximum. A pair that only closes or only opens over the span therefore gives no approach.
      if (f_prev < 0.0L && f >= 0.0L && range_rate_root(A, B, t_prev, f_prev, t, f, root) && root < hi) {
        CloseApproach ap;
        Vec3 p1{}, u1{}, p2{}, u2{};
        // The decisive test, made on the models' own states at the root. The filters before it
        // only had to avoid dropping such a pair.
        if (A.state(root, p1, u1) == 0 && B.state(root, p2, u2) == 0 && norm(sub(p2, p1)) < Dl) {
          // Where exactly one of the two is a primary, it comes first; otherwise the lower number
          // does. number1 and number2 are in ascending order regardless, so they need not match
          // the order of primary and secondary.
          const bool a_first = run.all_on_all || run.primary[cand.i] == run.primary[cand.j]
                                   ? A.number() < B.number()
                                   : run.primary[cand.i] != 0;
          ap.primary = a_first ? cand.i : cand.j;
          ap.secondary = a_first ? cand.j : cand.i;
          ap.number1 = std::min(A.number(), B.number());
          ap.number2 = std::max(A.number(), B.number());
          ap.position1 = a_first ? p1 : p2;
          ap.velocity1 = a_first ? u1 : u2;
          ap.position2 = a_first ? p2 : p1;
          ap.velocity2 = a_first ? u2 : u1;
          ap.tca_s = root;
          ap.tca = moment(from, root);
          const Vec3 dr = sub(ap.position2, ap.position1);
          ap.miss_km = norm(dr);
          ap.vrel_kms = norm(sub(ap.velocity2, ap.velocity1));
          // The RTN axes of the first object: radial, along track and orbit normal. For a position
          // along x and a velocity along y, N is z and T = N x R is y. The miss is the second
          // object as seen from the first.
          Vec3 R = ap.position1;
          const long double rr = norm(R);
          Vec3 N = cross(ap.position1, ap.velocity1);
          const long double nn = norm(N);
          for (int k = 0; k < 3; ++k) {
            R[k] /= rr;
            N[k] /= nn;
          }
          const Vec3 T = cross(N, R);
          ap.miss_rtn_km = {dot(dr, R), dot(dr, T), dot(dr, N)};
          refined[c].push_back(ap);
        }
      }
      t_prev = t;
      f_prev = f;
    }
    const std::size_t now = done.fetch_add(1) + 1;
    (void)now;
  });
  if (cancelled()) throw cancelled_error("conjunctions: cancelled");
  for (auto& v : refined)
    for (auto& a : v) res.approaches.push_back(std::move(a));
  // Equal times are settled by the pair of indices, so the order does not depend on the input
  // order of primary and secondary.
  std::sort(res.approaches.begin(), res.approaches.end(), [](const CloseApproach& x, const CloseApproach& y) {
    if (x.tca_s != y.tca_s) return x.tca_s < y.tca_s;
    const auto kx = std::minmax(x.primary, x.secondary), ky = std::minmax(y.primary, y.secondary);
    return kx < ky;
  });
  res.stats.approaches = res.approaches.size();

  // The probability where sigmas are given.
  if (opt.sigmas_m || !opt.object_sigmas_m.empty()) {
    // Sigmas given for an object's number take precedence over the common ones. If either object
    // ends up with none, the approach gets no covariance and no probability.
    const auto sigmas_of = [&](const ScreenedObject& o) -> std::optional<std::array<long double, 3>> {
      const auto it = opt.object_sigmas_m.find(o.number());
      if (it != opt.object_sigmas_m.end()) return it->second;
      return opt.sigmas_m;
    };
    parallel(res.approaches.size(), threads, [&](std::size_t c) {
      CloseApproach& ap = res.approaches[c];
      const ScreenedObject& P = *objects[ap.primary];
      const ScreenedObject& S = *objects[ap.secondary];
      const auto sp = sigmas_of(P), ss = sigmas_of(S);
      if (!sp || !ss) return;
      try {
        // tca_s counts from the start given to prepare(), so the objects must still be readied for
        // this span.
        ap.covariance1 = P.covariance_at(ap.tca_s, *sp, opt.sigmas_at_epoch);
        ap.covariance2 = S.covariance_at(ap.tca_s, *ss, opt.sigmas_at_epoch);
        const Mat33 m = frame_matrix(Frame::TEME, Frame::Fixed, ap.tca);
        EncounterObject e1, e2;
        // Position and velocity are turned out of TEME, while the covariances are passed as they
        // are: components along an object's own RTN axes do not change when the frame is turned.
        e1.position_km = satastro::apply(m, ap.position1);
        e1.velocity_kms = satastro::apply(m, ap.velocity1);
        e1.covariance = ap.covariance1;
        e2.position_km = satastro::apply(m, ap.position2);
        e2.velocity_kms = satastro::apply(m, ap.velocity2);
        e2.covariance = ap.covariance2;
        ap.pc = collision_probability(e1, e2, opt.hbr_m).pc;
      } catch (const std::exception&) {
        // Marks a probability that could not be computed without losing the approach;
        // conjunction_cdm() then writes none.
        ap.pc = std::numeric_limits<long double>::quiet_NaN();
      }
    });
  }

  // An object that was never readied is reported with that reason; otherwise its first failed step
  // is named, with its time. Being listed does not mean an object has no approaches, since its
  // valid steps were searched.
  for (std::size_t i = 0; i < n; ++i) {
    if (!unready[i].empty())
      res.failures.push_back({i, objects[i]->number(), objects[i]->name(), unready[i]});
    else if (first_failure[i] >= 0)
      res.failures.push_back({i, objects[i]->number(), objects[i]->name(),
                              objects[i]->failure(failure_code[i]) + " (first at " +
                                  moment(from, static_cast<long double>(first_failure[i]) * run.h).iso_utc(0) +
                                  ")"});
  }
  res.stats.failed = res.failures.size();
  if (opt.progress) opt.progress(1.0);
  return res;
}

// Writes one approach as a message. The two objects must be passed in the order of ap.primary and
// ap.secondary, because the states and covariances of the approach are attached to them by
// position and are not checked against their numbers.
Cdm conjunction_cdm(const CloseApproach& ap, const ScreenedObject& primary, const ScreenedObject& secondary,
                    long double hbr_m, const std::string& originator, const std::string& message_id) {
  const Mat33 m = frame_matrix(Frame::TEME, Frame::Fixed, ap.tca);
  const auto object = [&](const ScreenedObject& o, const Vec3& r, const Vec3& v, const Mat66& c, const char* which) {
    CdmObject x;
    x.object = which;
    x.designator = std::to_string(o.number());
    x.name = o.name();
    if (const Sgp4* s = o.sgp4()) x.international_designator = s->elements().international_designator;
    x.position_km = satastro::apply(m, r);
    x.velocity_kms = satastro::apply(m, v);
    x.covariance_method = "DEFAULT";
    for (std::size_t i = 0; i < 6; ++i)
      for (std::size_t j = 0; j < 6; ++j) x.covariance[i][j] = c[i][j];
    return x;
  };
  Cdm cdm = make_cdm(ap.tca, object(primary, ap.position1, ap.velocity1, ap.covariance1, "OBJECT1"),
                     object(secondary, ap.position2, ap.velocity2, ap.covariance2, "OBJECT2"), originator, message_id);
  // A finite pc shows that both covariances were there and the computation succeeded. The
  // probability is computed afresh with the hbr_m given here, so it differs from ap.pc if the
  // screening used another radius.
  if (std::isfinite(ap.pc)) {
    EncounterObject e1, e2;
    e1.position_km = satastro::apply(m, ap.position1);
    e1.velocity_kms = satastro::apply(m, ap.velocity1);
    e1.covariance = ap.covariance1;
    e2.position_km = satastro::apply(m, ap.position2);
    e2.velocity_kms = satastro::apply(m, ap.velocity2);
    e2.covariance = ap.covariance2;
    record_probability(cdm, collision_probability(e1, e2, hbr_m));
  }
  return cdm;
}

}  // namespace satastro
