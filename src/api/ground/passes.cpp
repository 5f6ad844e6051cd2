#include <satastro/passes.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

#include <satastro/error.h>
#include <satastro/uncontyp.h>
#include <satastro/unmathfn.h>

#include "../internal/common.h"
#include "internal/detectors.h"
#include "internal/moment_grid.h"
#include "internal/topocentre.h"

namespace satastro {

namespace {

using internal::num;

void check_options(const char* who, const PassOptions& o, const Time& start, const Time& until) {
  auto finite = [&](const char* name, long double v) {
    if (!std::isfinite(v)) throw error(std::string(who) + ": " + name + " = " + num(v) + " is not a finite number");
  };
  auto positive = [&](const char* name, long double v) {
    if (!(std::isfinite(v) && v > 0.0L))
      throw error(std::string(who) + ": " + name + " = " + num(v) + " is not a finite positive number");
  };
  finite("min_elevation_rad", o.min_elevation_rad);
  if (o.min_elevation_rad < -PI / 2.0L || o.min_elevation_rad > PI / 2.0L)
    throw error(std::string(who) + ": min_elevation_rad = " + num(o.min_elevation_rad) + " is not in [-pi/2, pi/2]");
  finite("twilight_rad", o.twilight_rad);
  positive("max_check_s", o.max_check_s);
  if (o.max_check_s < MAX_CHECK_FLOOR_S)
    throw error(std::string(who) + ": max_check_s = " + num(o.max_check_s) + " s is below " + num(MAX_CHECK_FLOOR_S) +
                " s, the shortest interval between samples");
  positive("threshold_s", o.threshold_s);
  if (!(until.seconds_since(start) > 0.0L))
    throw error(std::string(who) + ": until " + until.iso_utc(3) + " is not after start " + start.iso_utc(3));
}

// The longest stride of the adaptive search, s.
constexpr long double STRIDE_MAX_S = 86400.0L;

// The interval after a sample in which a satellite cannot come above the
// station's lowest elevation (elevation_detector's adaptive interval).
class Stride {
 public:
  Stride(const Station& st, const PassOptions& o, internal::Grids grids)
      : top_(internal::Topocentre::of(st, o.orientation)), grids_(std::move(grids)), normal_(o.max_check_s) {
    long double lowest = o.min_elevation_rad;
    long double mask_low = PI / 2.0L;
    for (const MaskPoint& p : st.mask().points()) mask_low = std::min(mask_low, p.elevation_rad);
    lowest = std::max(lowest, mask_low);
    // The geodetic vertical leans from the geocentric one by up to 0.2 deg.
    lowest_ = std::max(-PI / 2.0L, lowest - 0.2L * GRARAD);
    rs_ = xm::sqrt(internal::dot3(top_.r, top_.r));
  }

  long double operator()(const State& s, long double /*g*/) {
    // The satellite's direction in the terrestrial system.
    TVECT3 rho, rhodot;
    internal::topocentric(grids_.earth(), top_, s.epoch, s.position, nullptr, rho, rhodot);
    TVECT3 rt;
    for (int i = 1; i <= 3; ++i) rt[i] = rho[i] + top_.r[i];
    const long double r = xm::sqrt(internal::dot3(rt, rt));
    const long double c = internal::dot3(rt, top_.r) / (r * rs_);
    const long double psi = internal::atan2_of(xm::sqrt(std::max(0.0L, 1.0L - c * c)), c);
    // The orbit's size: a and e of the osculating ellipse, then the widest
    // geocentric angle of visibility at the apogee radius.
    const Vec3& p = s.position;
    const Vec3& v = s.velocity;
    const long double v2 = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
    const long double inv_a = 2.0L / r - v2 / GEOFM;
    const Vec3 h{p[1] * v[2] - p[2] * v[1], p[2] * v[0] - p[0] * v[2], p[0] * v[1] - p[1] * v[0]};
    const long double h2 = h[0] * h[0] + h[1] * h[1] + h[2] * h[2];
    if (!(inv_a > 0.0L)) return normal_;  // not bound: no stride
    const long double a = 1.0L / inv_a;
    const long double e = xm::sqrt(std::max(0.0L, 1.0L - h2 / (GEOFM * a)));
    const long double rmax = a * (1.0L + e) * 1.02L + 50.0L;
    const long double rmin = std::max(a * (1.0L - e) * 0.98L - 50.0L, 0.5L * rs_);
    const long double cl = xm::cos(lowest_);
    const long double x = std::min(1.0L, rs_ * cl / rmax);
    const long double psi_max = internal::atan2_of(xm::sqrt((1.0L - x) * (1.0L + x)), x) - lowest_;
    const long double rate = 1.1L * (xm::sqrt(h2) / (rmin * rmin) + internal::EARTHRATE);
    const long double stride = (psi - psi_max - 0.01L) / rate;
    return stride > normal_ ? stride : normal_;
  }

 private:
  internal::Topocentre top_;
  internal::Grids grids_;
  long double normal_;
  long double lowest_ = 0.0L;
  long double rs_ = 0.0L;
};

PassPoint point_of(const Station& st, const State& s, const EarthOrientation& o) {
  const LookAngles l = look_angles(st, s, o);
  return PassPoint{s.epoch, l.azimuth_rad, l.elevation_rad, l.range_km};
}

// The detectors within passes: culmination, umbra, the Sun's twilight.
std::vector<EventDetector> inner_detectors(const Station& st, const PassOptions& o, const internal::Grids& g) {
  std::vector<EventDetector> d = {internal::culmination_detector(st, o.orientation, o.max_check_s, g),
                                  internal::shadow_detector("umbra", true, o.max_check_s, g, o.shadow_sun),
                                  internal::sun_elevation_detector(st, o.twilight_rad, o.orientation, o.max_check_s, g)};
  for (EventDetector& x : d) x.threshold_s = o.threshold_s;
  return d;
}

// The spans of [a, b] where a flag holds: on at a when on0, switched at
// each moment of toggles (in order within [a, b]).
std::vector<std::pair<long double, long double>> spans(bool on0, const std::vector<long double>& toggles, long double a,
                                                       long double b) {
  std::vector<std::pair<long double, long double>> out;
  bool on = on0;
  long double from = a;
  for (const long double t : toggles) {
    if (on) out.emplace_back(from, t);
    on = !on;
    from = t;
  }
  if (on) out.emplace_back(from, b);
  return out;
}

// One pass from its rise and set states and the events of the inner
// detectors (dets: culmination, umbra, Sun) between them.
Pass assemble(const Station& st, const PassOptions& o, std::vector<EventDetector>& dets, const State& rise,
              const State& set, const std::vector<const Event*>& inner, std::size_t base) {
  const Time& t0 = rise.epoch;
  const long double end = set.epoch.seconds_since(t0);
  std::optional<State> top;
  long double top_el = -PI;
  std::vector<long double> shadow, sun;
  for (const Event* e : inner) {
    const long double x = e->time().seconds_since(t0);
    if (!(x > 0.0L && x < end)) continue;
    const std::size_t k = e->detector - base;
    if (k == 0 && !e->increasing) {
      const LookAngles l = look_angles(st, e->state, o.orientation);
      if (l.elevation_rad > top_el) {
        top_el = l.elevation_rad;
        top = e->state;
      }
    } else if (k == 1) {
      shadow.push_back(x);
    } else if (k == 2) {
      sun.push_back(x);
    }
  }
  if (!top) {  // no turn found between the two: the higher end
    top = look_angles(st, rise, o.orientation).elevation_rad >= look_angles(st, set, o.orientation).elevation_rad
              ? rise
              : set;
  }
  const bool sunlit0 = dets[1].g(rise) > 0.0L;
  const bool dark0 = dets[2].g(rise) < 0.0L;
  const auto lit = spans(sunlit0, shadow, 0.0L, end);
  const auto dark = spans(dark0, sun, 0.0L, end);
  Pass p{point_of(st, rise, o.orientation), point_of(st, *top, o.orientation), point_of(st, set, o.orientation),
         {}, {}, 0, 0};
  auto at = [&](long double x) { return x == 0.0L ? t0 : (x == end ? set.epoch : t0.plus_seconds(x)); };
  for (const auto& s : lit) p.sunlit.push_back(TimeSpan{at(s.first), at(s.second)});
  for (const auto& a : lit)
    for (const auto& b : dark) {
      const long double lo = std::max(a.first, b.first), hi = std::min(a.second, b.second);
      if (lo < hi) p.visible.push_back(TimeSpan{at(lo), at(hi)});
    }
  std::sort(p.visible.begin(), p.visible.end(),
            [](const TimeSpan& x, const TimeSpan& y) { return y.start.seconds_since(x.start) > 0.0L; });
  return p;
}

EventDetector pass_elevation(const Station& st, const PassOptions& o, const internal::Grids& g) {
  EventDetector d = internal::elevation_detector(st, o.orientation, o.min_elevation_rad, o.max_check_s, g);
  d.threshold_s = o.threshold_s;
  return d;
}

// Whether a search's failure is kept as the failure of one object (a
// model error, a decay, a moment outside an Earth orientation table) rather
// than passed to the caller.
template <class F>
bool kept_failure(std::string& error_text, F&& f) {
  try {
    f();
    return false;
  } catch (const cancelled_error&) {
    throw;
  } catch (const std::exception& e) {
    error_text = e.what();
    return true;
  }
}

// The passes of a trajectory on the grids g, shared by all the functions of
// the search (one thread), into r. With keep, a failure on the way ends the
// search with its message in r.error and the passes whose set came before
// it in r.passes; without, it is thrown. A cancellation is always thrown.
void passes_on(const TrajectoryFunction& trajectory, const Station& station, const Time& start, const Time& until,
               const PassOptions& options, const internal::Grids& g, PassList& r, bool keep) {
  if (options.cancel != nullptr) {
    // The search stops at the next state it asks for once the flag is set.
    const std::atomic<bool>* cancel = options.cancel;
    const TrajectoryFunction checked = [&trajectory, cancel](const Time& t) {
      if (cancel->load(std::memory_order_relaxed)) throw cancelled_error("passes: cancelled");
      return trajectory(t);
    };
    PassOptions plain = options;
    plain.cancel = nullptr;
    passes_on(checked, station, start, until, plain, g, r, keep);
    return;
  }
  EventDetector elev = pass_elevation(station, options, g);
  elev.max_check_s = STRIDE_MAX_S;
  Stride stride(station, options, g);
  elev.check_interval = [stride](const State& s, long double g) mutable { return stride(s, g); };
  EventFinder outer({elev});
  const auto search = [&] { outer.run(trajectory, start, until, STRIDE_MAX_S); };
  if (!keep) search();
  else if (kept_failure(r.error, search) && outer.log().events.empty()) return;
  const EventLog& log = outer.log();
  if (log.events.empty() && r.error.empty()) {
    // No rise and no set: up (or down) for the whole span.
    const State s0 = trajectory(start);
    r.always_up = elev.g(s0) > 0.0L;
  }
  std::vector<EventDetector> inner = inner_detectors(station, options, g);
  EventFinder finder(inner);  // one finder for every pass: its detectors keep their grids
  for (std::size_t k = 0; k + 1 < log.events.size(); ++k) {
    const Event& a = log.events[k];
    const Event& b = log.events[k + 1];
    if (!a.increasing || b.increasing) continue;
    const auto within = [&] { finder.run(trajectory, a.time(), b.time(), STRIDE_MAX_S); };
    if (!keep) within();
    else if (std::string why; kept_failure(why, within)) {
      if (r.error.empty()) r.error = why;
      return;
    }
    std::vector<const Event*> ev;
    for (const Event& e : finder.log().events) ev.push_back(&e);
    Pass p = assemble(station, options, inner, a.state, b.state, ev, 0);
    if (!options.visible_only || p.is_visible()) r.passes.push_back(std::move(p));
  }
}

std::vector<Pass> passes_on(const TrajectoryFunction& trajectory, const Station& station, const Time& start,
                            const Time& until, const PassOptions& options, const internal::Grids& g) {
  PassList r;
  passes_on(trajectory, station, start, until, options, g, r, false);
  return std::move(r.passes);
}

}  // namespace

std::vector<Pass> passes(const TrajectoryFunction& trajectory, const Station& station, const Time& start,
                         const Time& until, const PassOptions& options) {
  check_options("passes", options, start, until);
  if (!trajectory) throw error("passes: the trajectory function is empty");
  return passes_on(trajectory, station, start, until, options, internal::Grids(std::make_shared<internal::Moments>()));
}

std::vector<Pass> passes(const Sgp4& sgp4, const Station& station, const Time& start, const Time& until,
                         const PassOptions& options) {
  check_options("passes", options, start, until);
  const internal::Grids g(std::make_shared<internal::Moments>());
  return passes_on(internal::sgp4_trajectory(sgp4, g), station, start, until, options, g);
}

namespace {

// The passes over each station of a numerical propagation, into one list a
// station; with keep, a failure of the propagation is each list's error and
// the passes set before it are kept.
std::vector<PassList> propagated_passes(Propagator& propagator, const State& start,
                                        const std::vector<Station>& stations, const Time& until,
                                        const PassOptions& options, bool keep) {
  check_options("passes", options, start.epoch, until);
  const internal::Grids g(std::make_shared<internal::Moments>());
  std::vector<EventDetector> dets;
  std::vector<std::vector<EventDetector>> inner(stations.size());
  for (std::size_t j = 0; j < stations.size(); ++j) {
    dets.push_back(pass_elevation(stations[j], options, g));
    inner[j] = inner_detectors(stations[j], options, g);
    for (const EventDetector& d : inner[j]) dets.push_back(d);
  }
  // find_events(propagator, ...), with the events found kept on a failure.
  EventFinder finder(dets);
  finder.set_limit(until);
  std::string failure;
  {
    struct Unset {
      Propagator& p;
      ~Unset() { p.set_step_handler(nullptr); }
    } unset{propagator};
    propagator.set_step_handler(finder.handler());
    const auto run = [&] { propagator.propagate(start, until); };
    if (!keep) run();
    else kept_failure(failure, run);
  }
  const EventLog& log = finder.log();
  std::vector<PassList> out(stations.size());
  for (std::size_t j = 0; j < stations.size(); ++j) {
    out[j].station = j;
    out[j].error = failure;
    const std::size_t base = 4 * j;
    std::vector<const Event*> mine;
    for (const Event& e : log.events)
      if (e.detector >= base + 1 && e.detector < base + 4) mine.push_back(&e);
    const Event* rise = nullptr;
    bool crossed = false;
    for (const Event& e : log.events) {
      if (e.detector != base) continue;
      crossed = true;
      if (e.increasing) {
        rise = &e;
        continue;
      }
      if (rise == nullptr) continue;
      Pass p = assemble(stations[j], options, inner[j], rise->state, e.state, mine, base + 1);
      p.station = j;
      rise = nullptr;
      if (!options.visible_only || p.is_visible()) out[j].passes.push_back(std::move(p));
    }
    if (!crossed && failure.empty()) out[j].always_up = dets[4 * j].g(start) > 0.0L;
  }
  return out;
}

}  // namespace

std::vector<std::vector<Pass>> passes(Propagator& propagator, const State& start, const std::vector<Station>& stations,
                                      const Time& until, const PassOptions& options) {
  std::vector<PassList> lists = propagated_passes(propagator, start, stations, until, options, false);
  std::vector<std::vector<Pass>> out;
  for (PassList& l : lists) out.push_back(std::move(l.passes));
  return out;
}

std::vector<PassList> pass_lists(Propagator& propagator, const State& start, const std::vector<Station>& stations,
                                 const Time& until, const PassOptions& options) {
  return propagated_passes(propagator, start, stations, until, options, true);
}

std::vector<PassList> pass_lists(const Sgp4& sgp4, const std::vector<Station>& stations, const Time& start,
                                 const Time& until, const PassOptions& options) {
  check_options("passes", options, start, until);
  const internal::Grids g(std::make_shared<internal::Moments>());
  std::vector<PassList> out(stations.size());
  for (std::size_t j = 0; j < stations.size(); ++j) {
    out[j].station = j;
    passes_on(internal::sgp4_trajectory(sgp4, g), stations[j], start, until, options, g, out[j], true);
    for (Pass& p : out[j].passes) p.station = j;
  }
  return out;
}

std::vector<PassList> passes_many(const std::vector<Sgp4>& sets, const std::vector<Station>& stations,
                                  const Time& start, const Time& until, const PassOptions& options, unsigned threads) {
  check_options("passes_many", options, start, until);
  const std::size_t pairs = sets.size() * stations.size();
  std::vector<PassList> out(pairs);
  for (std::size_t k = 0; k < pairs; ++k) {
    out[k].satellite = k / stations.size();
    out[k].station = k % stations.size();
  }
  if (pairs == 0) return out;
  std::atomic<std::size_t> next{0};
  auto work = [&] {
    // The span's moments on a copy of their leap-second table of this
    // thread's own: every Time of the search shares its table's count of
    // owners, which threads updating one count at once would contend for.
    const auto table = std::make_shared<const LeapSecondTable>(*start.table());
    auto rebased = [&](const Time& t) {
      for (const Scale sc : {Scale::UTC, Scale::TT}) {
        const Time r = Time::from_mjd(t.mjd(sc), sc, table);
        if (r == t) return r;  // the same moment, bit for bit
      }
      return t;
    };
    const Time a = rebased(start), b = rebased(until);
    // One set of grids for every pair of this thread: the span is theirs.
    const internal::Grids g(std::make_shared<internal::Moments>());
    for (;;) {
      if (options.cancel != nullptr && options.cancel->load(std::memory_order_relaxed)) return;
      const std::size_t k = next.fetch_add(1);
      if (k >= pairs) return;
      PassList& r = out[k];
      try {
        passes_on(internal::sgp4_trajectory(sets[r.satellite], g), stations[r.station], a, b, options, g, r, true);
      } catch (const cancelled_error&) {
        return;  // thrown once the threads are joined
      }
      for (Pass& p : r.passes) {
        p.satellite = r.satellite;
        p.station = r.station;
      }
    }
  };
  unsigned n = threads == 0 ? std::max(1u, std::thread::hardware_concurrency()) : threads;
  if (n > pairs) n = static_cast<unsigned>(pairs);
  std::vector<std::thread> pool;
  for (unsigned t = 1; t < n; ++t) {
    try {
      pool.emplace_back(work);
    } catch (const std::system_error&) {
      break;  // the threads that run, and this one, share the rest
    }
  }
  work();
  for (std::thread& t : pool) t.join();
  if (options.cancel != nullptr && options.cancel->load(std::memory_order_relaxed))
    throw cancelled_error("passes_many: cancelled");
  return out;
}

}  // namespace satastro
