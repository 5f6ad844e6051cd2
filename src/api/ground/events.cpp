#include <satastro/events.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <utility>

#include <satastro/astro.h>
#include <satastro/error.h>
#include <satastro/shadow.h>
#include <satastro/uncontyp.h>
#include <satastro/unmathfn.h>

#include "../internal/common.h"
#include "internal/moment_grid.h"
#include "internal/detectors.h"
#include "internal/topocentre.h"

namespace satastro {

namespace {

using internal::num;
using internal::require_finite;

void require_positive(const std::string& who, const char* name, long double v) {
  if (!(std::isfinite(v) && v > 0.0L)) throw error(who + ": " + name + " = " + num(v) + " is not a finite positive number");
}

void check_detector(const std::string& who, const EventDetector& d) {
  if (!d.g) throw error(who + ": detector \"" + d.name + "\" has no event function");
  require_positive(who + ": detector \"" + d.name + "\"", "max_check_s", d.max_check_s);
  if (d.max_check_s < MAX_CHECK_FLOOR_S)
    throw error(who + ": detector \"" + d.name + "\": max_check_s = " + num(d.max_check_s) + " s is below " +
                num(MAX_CHECK_FLOOR_S) + " s, the shortest interval between samples (a finer one would sample a " +
                "day more than 86 million times)");
  require_positive(who + ": detector \"" + d.name + "\"", "threshold_s", d.threshold_s);
}

int sign_of(long double g) { return g > 0.0L ? 1 : (g < 0.0L ? -1 : 0); }

// A root of f in the bracket [a, b] (f(a), f(b) of opposite signs, neither
// 0) by Brent's method (R. P. Brent, Algorithms for Minimization without
// Derivatives, 1973, chapter 4): inverse quadratic interpolation and the
// secant where they stay safely within the bracket, bisection otherwise.
// Returns the best estimate and the bracket [lo, hi] around it (with the
// values at its ends) once narrower than tol.
struct Root {
  long double x, lo, hi, flo, fhi;
};

template <class F>
Root brent(F&& f, long double a, long double b, long double fa, long double fb, long double tol) {
  constexpr long double EPS = std::numeric_limits<long double>::epsilon();
  long double c = a, fc = fa, d = b - a, e = d;
  for (int iter = 0; iter < 200; ++iter) {
    if ((fb > 0.0L) == (fc > 0.0L)) {
      c = a;
      fc = fa;
      d = e = b - a;
    }
    if (std::fabs(fc) < std::fabs(fb)) {
      a = b;
      b = c;
      c = a;
      fa = fb;
      fb = fc;
      fc = fa;
    }
    const long double tol1 = 2.0L * EPS * std::fabs(b) + 0.5L * tol;
    const long double m = 0.5L * (c - b);
    if (std::fabs(m) <= tol1 || fb == 0.0L) break;
    if (std::fabs(e) >= tol1 && std::fabs(fa) > std::fabs(fb)) {
      long double p, q, r;
      const long double s = fb / fa;
      if (a == c) {
        p = 2.0L * m * s;
        q = 1.0L - s;
      } else {
        q = fa / fc;
        r = fb / fc;
        p = s * (2.0L * m * q * (q - r) - (b - a) * (r - 1.0L));
        q = (q - 1.0L) * (r - 1.0L) * (s - 1.0L);
      }
      if (p > 0.0L) q = -q;
      else p = -p;
      if (2.0L * p < std::min(3.0L * m * q - std::fabs(tol1 * q), std::fabs(e * q))) {
        e = d;
        d = p / q;
      } else {
        d = m;
        e = m;
      }
    } else {
      d = m;
      e = m;
    }
    a = b;
    fa = fb;
    b += std::fabs(d) > tol1 ? d : (m > 0.0L ? tol1 : -tol1);
    fb = f(b);
  }
  if (fb == 0.0L) return {b, b, b, fb, fb};
  return b < c ? Root{b, b, c, fb, fc} : Root{b, c, b, fc, fb};
}

// A view clipped to the part up to an offset of another.
class ClippedView : public StepView {
 public:
  ClippedView(const StepView& v, long double duration_s, const Time& end) : v_(v), d_(duration_s), end_(end) {}
  Time start() const override { return v_.start(); }
  Time end() const override { return end_; }
  long double duration_s() const override { return d_; }
  State state_at(long double offset_s) const override { return v_.state_at(offset_s); }

 private:
  const StepView& v_;
  long double d_;
  Time end_;
};

}  // namespace

namespace {

// Views of a trajectory function: [start + a, start + b] of the function.
class FunctionView : public StepView {
 public:
  FunctionView(const TrajectoryFunction& f, const Time& origin, long double a, long double b, const Time& s,
               const Time& e)
      : f_(f), origin_(origin), a_(a), b_(b), s_(s), e_(e) {}
  Time start() const override { return s_; }
  Time end() const override { return e_; }
  long double duration_s() const override { return b_ - a_; }
  // The detectors work in the fixed system: a state of another inertial
  // frame is carried there, one of an Earth-fixed frame refused.
  State state_at(long double x) const override {
    if (x == 0.0L) return fixed(f_(s_));
    if (x == b_ - a_) return fixed(f_(e_));
    return fixed(f_(origin_.plus_seconds(a_ + x)));
  }

 private:
  static State fixed(const State& s) {
    return s.frame == Frame::Fixed ? s : inertial_state("find_events: the trajectory function's state", s);
  }
  const TrajectoryFunction& f_;
  const Time& origin_;
  long double a_, b_;
  Time s_, e_;
};

}  // namespace

// The search state of one detector between steps: the sign of the last
// nonzero value of g, and g and its rate at the last step's end.
struct EventFinder::Track {
  int sign = 0;             // the sign of the last nonzero g, 0 before any
  bool has = false;         // a step was searched
  long double g = 0.0L;     // g at the last step's end
  long double rate = 0.0L;  // dg/dt there (with a rate function)
};

EventFinder::EventFinder(std::vector<EventDetector> detectors) : detectors_(std::move(detectors)) {
  for (const EventDetector& d : detectors_) check_detector("EventFinder", d);
  for (std::size_t k = 0; k < detectors_.size(); ++k) tracks_.push_back(std::make_shared<Track>());
}

void EventFinder::set_limit(const Time& until) { limit_ = until; }

StepHandler EventFinder::handler() {
  return [this](const StepView& step) { return on_step(step); };
}

bool EventFinder::on_step(const StepView& full) {
  if (done_) return false;
  long double dur = full.duration_s();
  const bool forward = dur >= 0.0L;
  std::optional<ClippedView> clipped;
  bool last = false;
  if (limit_) {
    const long double lim = limit_->seconds_since(full.start());
    if (forward ? lim <= dur : lim >= dur) {
      dur = (forward ? lim < 0.0L : lim > 0.0L) ? 0.0L : lim;
      clipped.emplace(full, dur, *limit_);
      last = true;
    }
  }
  const StepView& step = clipped ? static_cast<const StepView&>(*clipped) : full;
  const Time t0 = step.start();
  // Joined to the last step when it starts where that one ended.
  const bool joined = last_end_ && std::fabs(t0.seconds_since(*last_end_)) < 1.0e-6L;
  last_end_ = step.end();
  // a before b along the trajectory.
  auto before = [forward](long double a, long double b) { return forward ? a < b : a > b; };
  const long double dir = forward ? 1.0L : -1.0L;

  // The states of the step at the offsets sampled, shared by the detectors
  // that sample the same offsets.
  std::vector<std::pair<long double, State>> samples;
  auto state_at = [&](long double x) -> State {
    for (const auto& s : samples)
      if (s.first == x) return s.second;
    if (samples.size() > 64) samples.clear();
    samples.emplace_back(x, step.state_at(x));
    return samples.back().second;
  };

  std::vector<Event> found;
  // The detector searching and the offset its samples have reached, for a
  // step that fails (the trajectory or g throws) on the way.
  std::size_t k = 0;
  long double reached = 0.0L;
  // Reports the events found, in the order of the trajectory, those after
  // the offset upto (if given) left out; a handler may stop (true).
  auto report_found = [&](std::optional<long double> upto) {
    std::stable_sort(found.begin(), found.end(), [&](const Event& a, const Event& b) {
      const long double xa = a.state.epoch.seconds_since(t0), xb = b.state.epoch.seconds_since(t0);
      return forward ? xa < xb : xa > xb;
    });
    for (Event& e : found) {
      if (upto && before(*upto, e.state.epoch.seconds_since(t0))) break;
      const EventDetector& det = detectors_[e.detector];
      const EventAction act = det.handler ? det.handler(e) : EventAction::Continue;
      log_.events.push_back(std::move(e));
      if (act == EventAction::Stop) {
        log_.stopped = true;
        done_ = true;
        return true;
      }
    }
    return false;
  };
  try {
    for (k = 0; k < detectors_.size(); ++k) {
      reached = 0.0L;
      const EventDetector& det = detectors_[k];
      Track& tr = *tracks_[k];
      auto value = [&](const EventFunction& f, const State& s, const char* what) {
        const long double v = f(s);
        if (std::isnan(v))
          throw error("find_events: detector \"" + det.name + "\" gives NaN" + what + " at " + s.epoch.iso_utc(6));
        return v;
      };
      auto g_of = [&](const State& s) { return value(det.g, s, ""); };
      auto rate_of = [&](const State& s) { return det.rate ? value(det.rate, s, " as its rate") : 0.0L; };
      // The offset of the next sample after one at x (beyond the step's end
      // when there is none in it).
      const long double span = std::fabs(dur);
      const long double n = std::ceil(span / det.max_check_s);
      const long double h = n > 0.0L ? dur / n : 0.0L;
      const long double beyond = dur + dir;
      auto next_after = [&](long double x, const State& s, long double g) {
        if (!before(x, dur)) return beyond;
        if (det.check_interval) {
          long double i = det.check_interval(s, g);
          if (std::isnan(i)) i = det.max_check_s;
          i = std::clamp(i, det.threshold_s, det.max_check_s);
          return before(x + dir * i, dur) ? x + dir * i : dur;
        }
        // The next point of the step's grid of n intervals, its end the last.
        long double j = std::max(0.0L, std::floor(x / h));
        while (!before(x, j * h) && j < n) j += 1.0L;
        return j >= n ? dur : j * h;
      };
      auto report = [&](long double xe, bool increasing) {
        const bool wanted = det.direction == EventDirection::Both ||
                            (det.direction == EventDirection::Increasing) == increasing;
        if (wanted)
          found.push_back(
              Event{step.state_at(xe), increasing, k, increasing ? det.increasing_label : det.decreasing_label});
      };
      auto g_at = [&](long double y) { return g_of(step.state_at(y)); };
      // A root of g between a and b (values ga, gb of opposite signs, b after
      // a along the trajectory): its offset xe, and the end of its bracket on
      // b's side xr with g there.
      auto refine = [&](long double a, long double b, long double ga, long double gb, long double& xe, long double& xr,
                        long double& gr) {
        if (ga == 0.0L) {  // a zero sample: the root itself
          xe = a;
          xr = b;
          gr = gb;
          return;
        }
        const Root r =
            brent(g_at, std::min(a, b), std::max(a, b), forward ? ga : gb, forward ? gb : ga, det.threshold_s);
        xe = r.x;
        xr = forward ? r.hi : r.lo;
        gr = forward ? r.fhi : r.flo;
        if (sign_of(gr) != sign_of(gb)) {  // the bracket closed on the root itself
          xr = b;
          gr = gb;
        }
      };

      // Joined steps: the last one ended with a sample at its end, this one's start.
      long double x_last = 0.0L, g_last, r_last;
      if (joined && tr.has) {
        g_last = tr.g;
        r_last = tr.rate;
      } else {
        const State s0 = state_at(0.0L);
        g_last = g_of(s0);
        r_last = rate_of(s0);
        tr.sign = sign_of(g_last);
        tr.has = true;
      }
      long double x_next = dur == 0.0L ? beyond : next_after(0.0L, state_at(0.0L), g_last);

      while (!before(dur, x_next)) {
        const long double x = x_next;
        const State s = state_at(x);
        const long double gx = g_of(s);
        const long double rx = rate_of(s);
        const int sx = sign_of(gx);
        if (sx != 0 && tr.sign != 0 && sx != tr.sign) {
          long double xe, xr, gr;
          refine(x_last, x, g_last, gx, xe, xr, gr);
          report(xe, (sx > 0) == forward);
          tr.sign = sx;
          if (xr != x) {  // go on from the bracket's end on the new side, then x again
            const State sr = step.state_at(xr);
            x_last = xr;
            g_last = gr;
            r_last = rate_of(sr);
            x_next = det.check_interval ? next_after(xr, sr, gr) : x;
            continue;
          }
        } else if (det.rate && sx != 0 && sx == tr.sign && sign_of(g_last) == sx) {
          // The same sign at both samples: g may have gone through 0 and back
          // between them, where its rate turns from towards 0 to away from it.
          const long double d0 = dir * r_last, d1 = dir * rx;  // dg/d(offset)
          const bool turns = sx > 0 ? (d0 < 0.0L && d1 > 0.0L) : (d0 > 0.0L && d1 < 0.0L);
          if (turns) {
            auto rate_at = [&](long double y) { return rate_of(step.state_at(y)); };
            const Root m = brent(rate_at, std::min(x_last, x), std::max(x_last, x), forward ? r_last : rx,
                                 forward ? rx : r_last, det.threshold_s);
            const long double gm = g_at(m.x);
            if (sign_of(gm) == -sx) {
              long double xe1, xe2, xr, gr;
              refine(x_last, m.x, g_last, gm, xe1, xr, gr);
              refine(m.x, x, gm, gx, xe2, xr, gr);
              report(xe1, (-sx > 0) == forward);
              report(xe2, (sx > 0) == forward);
            }
          }
        }
        if (sx != 0) tr.sign = sx;
        x_last = x;
        reached = x;
        g_last = gx;
        r_last = rx;
        x_next = next_after(x, s, gx);
      }
      tr.g = g_last;
      tr.rate = r_last;
    }
  } catch (...) {
    // The events every detector has searched past are kept in the log:
    // with the last detector failing, those before its last sample; with
    // an earlier one, the later detectors have searched none of the step.
    done_ = true;
    report_found(k + 1 == detectors_.size() ? reached : 0.0L);
    throw;
  }

  if (report_found(std::nullopt)) return false;
  if (last) {
    done_ = true;
    return false;
  }
  return true;
}

EventDetector user_detector(const std::string& name, EventFunction g, long double max_check_s,
                            long double threshold_s) {
  EventDetector d;
  d.name = name;
  d.g = std::move(g);
  d.max_check_s = max_check_s;
  d.threshold_s = threshold_s;
  d.increasing_label = name + " increasing";
  d.decreasing_label = name + " decreasing";
  check_detector("user_detector", d);
  return d;
}

EventDetector node_detector(long double max_check_s) {
  EventDetector d;
  d.name = "node";
  d.g = [](const State& s) { return s.position[2]; };
  d.max_check_s = max_check_s;
  d.increasing_label = "ascending node";
  d.decreasing_label = "descending node";
  check_detector("node_detector", d);
  return d;
}

EventDetector apsis_detector(long double max_check_s) {
  EventDetector d;
  d.name = "apsis";
  d.g = [](const State& s) {
    return s.position[0] * s.velocity[0] + s.position[1] * s.velocity[1] + s.position[2] * s.velocity[2];
  };
  d.max_check_s = max_check_s;
  d.increasing_label = "perigee";
  d.decreasing_label = "apogee";
  check_detector("apsis_detector", d);
  return d;
}

EventDetector internal::shadow_detector(const char* name, bool umbra, long double max_check_s, Grids grids,
                                        ShadowSun sun) {
  EventDetector d;
  d.name = name;
  d.g = [grids, umbra, name, sun](const State& s) mutable {
    const Vec3 p = grids.shadow_sun(sun).at(s.epoch);
    long double a, b, c;
    SHADOWANGLES(internal::to_lib(s.position), internal::to_lib(p), a, b, c);
    if (std::isnan(c))
      throw error(std::string(name) + "_detector: the state at " + s.epoch.iso_utc(6) +
                  " is not outside the Earth's sphere");
    return umbra ? c - (b - a) : c - (a + b);
  };
  d.max_check_s = max_check_s;
  d.increasing_label = std::string(name) + " exit";
  d.decreasing_label = std::string(name) + " entry";
  check_detector(std::string(name) + "_detector", d);
  return d;
}

EventDetector umbra_detector(long double max_check_s, ShadowSun sun) {
  return internal::shadow_detector("umbra", true, max_check_s, internal::Grids{}, sun);
}
EventDetector penumbra_detector(long double max_check_s, ShadowSun sun) {
  return internal::shadow_detector("penumbra", false, max_check_s, internal::Grids{}, sun);
}

EventDetector height_detector(long double height_km, long double max_check_s) {
  require_finite("height_detector", "height_km", height_km);
  EventDetector d;
  d.name = "height";
  internal::TrueGrid pole;
  d.g = [pole, height_km](const State& s) mutable {
    return internal::ellipsoid_height(pole.to_true(s.epoch, s.position)) - height_km;
  };
  d.max_check_s = max_check_s;
  d.increasing_label = "height ascent";
  d.decreasing_label = "height descent";
  check_detector("height_detector", d);
  return d;
}

namespace {

// The slope of a mask by azimuth at az, rad/rad.
long double mask_slope(const HorizonMask& mask, long double az) {
  if (mask.is_constant()) return 0.0L;
  constexpr long double D = 1.0e-7L;
  return (mask.elevation_rad(az + D) - mask.elevation_rad(az - D)) / (2.0L * D);
}

}  // namespace

EventDetector elevation_detector(const Station& station, const EarthOrientation& orientation,
                                 long double min_elevation_rad, long double max_check_s) {
  return internal::elevation_detector(station, orientation, min_elevation_rad, max_check_s, internal::Grids{});
}

EventDetector internal::elevation_detector(const Station& station, const EarthOrientation& orientation,
                                           long double min_elevation_rad, long double max_check_s, Grids grids) {
  if (std::isnan(min_elevation_rad)) throw error("elevation_detector: min_elevation_rad = nan is not a number");
  EventDetector d;
  d.name = "elevation";
  const internal::Topocentre top = internal::Topocentre::of(station, orientation);
  const HorizonMask mask = station.mask();
  const long double lowest = min_elevation_rad;
  auto floor_at = [mask, lowest](long double az) { return std::max(mask.elevation_rad(az), lowest); };
  d.g = [top, grids, floor_at](const State& s) mutable {
    TVECT3 rho, rhodot;
    internal::topocentric(grids.earth(), top, s.epoch, s.position, nullptr, rho, rhodot);
    const internal::Look l = internal::look_of(top, rho, nullptr);
    return l.elevation - floor_at(l.azimuth);
  };
  d.rate = [top, grids, mask, lowest](const State& s) mutable {
    TVECT3 rho, rhodot;
    internal::topocentric(grids.earth(), top, s.epoch, s.position, &s.velocity, rho, rhodot);
    const internal::Look l = internal::look_of(top, rho, &rhodot);
    const bool masked = mask.elevation_rad(l.azimuth) > lowest;
    return l.elevation_rate - (masked ? mask_slope(mask, l.azimuth) * l.azimuth_rate : 0.0L);
  };
  d.max_check_s = max_check_s;
  d.increasing_label = "rise";
  d.decreasing_label = "set";
  check_detector("elevation_detector", d);
  return d;
}

EventDetector culmination_detector(const Station& station, const EarthOrientation& orientation,
                                   long double max_check_s) {
  return internal::culmination_detector(station, orientation, max_check_s, internal::Grids{});
}

EventDetector internal::culmination_detector(const Station& station, const EarthOrientation& orientation,
                                             long double max_check_s, Grids grids) {
  EventDetector d;
  d.name = "culmination";
  const internal::Topocentre top = internal::Topocentre::of(station, orientation);
  d.g = [top, grids](const State& s) mutable {
    TVECT3 rho, rhodot;
    internal::topocentric(grids.earth(), top, s.epoch, s.position, &s.velocity, rho, rhodot);
    return internal::look_of(top, rho, &rhodot).elevation_rate;
  };
  d.max_check_s = max_check_s;
  d.direction = EventDirection::Decreasing;
  d.increasing_label = "elevation minimum";
  d.decreasing_label = "culmination";
  check_detector("culmination_detector", d);
  return d;
}

EventDetector sun_elevation_detector(const Station& station, long double elevation_rad,
                                     const EarthOrientation& orientation, long double max_check_s) {
  return internal::sun_elevation_detector(station, elevation_rad, orientation, max_check_s, internal::Grids{});
}

EventDetector internal::sun_elevation_detector(const Station& station, long double elevation_rad,
                                               const EarthOrientation& orientation, long double max_check_s,
                                               Grids grids) {
  require_finite("sun_elevation_detector", "elevation_rad", elevation_rad);
  EventDetector d;
  d.name = "sun elevation";
  const internal::Topocentre top = internal::Topocentre::of(station, orientation);
  d.g = [top, grids, elevation_rad](const State& s) mutable {
    TVECT3 rho, rhodot;
    internal::topocentric(grids.earth(), top, s.epoch, grids.sun().at(s.epoch), nullptr, rho, rhodot);
    return internal::look_of(top, rho, nullptr).elevation - elevation_rad;
  };
  d.max_check_s = max_check_s;
  d.increasing_label = "sun ascent";
  d.decreasing_label = "sun descent";
  check_detector("sun_elevation_detector", d);
  return d;
}


const EventLog& EventFinder::run(const TrajectoryFunction& trajectory, const Time& start, const Time& until,
                                long double view_s) {
  require_positive("find_events", "view_s", view_s);
  if (!trajectory) throw error("find_events: the trajectory function is empty");
  for (auto& t : tracks_) *t = Track{};
  log_ = EventLog{};
  last_end_.reset();
  done_ = false;
  limit_ = until;
  const long double total = until.seconds_since(start);
  const long double sgn = total < 0.0L ? -1.0L : 1.0L;
  const long double n = std::max(1.0L, std::ceil(std::fabs(total) / view_s));
  const long count = static_cast<long>(n);
  Time a_t = start;
  for (long i = 1; i <= count; ++i) {
    const long double a = sgn * view_s * static_cast<long double>(i - 1);
    const long double b = i == count ? total : sgn * view_s * static_cast<long double>(i);
    const Time b_t = i == count ? until : start.plus_seconds(b);
    const FunctionView v(trajectory, start, a, b, a_t, b_t);
    if (!on_step(v)) break;
    a_t = b_t;
  }
  return log_;
}

EventLog find_events(const TrajectoryFunction& trajectory, const Time& start, const Time& until,
                     std::vector<EventDetector> detectors, long double view_s) {
  require_positive("find_events", "view_s", view_s);
  if (!trajectory) throw error("find_events: the trajectory function is empty");
  EventFinder finder(std::move(detectors));
  finder.run(trajectory, start, until, view_s);
  return finder.take_log();
}

TrajectoryFunction sgp4_trajectory(const Sgp4& sgp4) { return internal::sgp4_trajectory(sgp4, internal::Grids{}); }

TrajectoryFunction internal::sgp4_trajectory(const Sgp4& sgp4, Grids grids) {
  return [sgp4, grids](const Time& t) mutable {
    const State teme = sgp4.at(t);
    // fixed = PN^T R3(-EE) teme: TEME is the true system turned by the
    // equation of the equinoxes about its pole.
    internal::TrueGrid& grid = grids.earth();
    const TMATR33 pn = grid.matrix(t);
    long double s, c;
    xm::sincos(grid.equation_of_equinoxes(), s, c);
    auto back = [&](const Vec3& v) {
      const long double x = c * v[0] - s * v[1], y = s * v[0] + c * v[1], z = v[2];  // R3(EE)^T
      Vec3 r;
      for (int j = 1; j <= 3; ++j) r[static_cast<std::size_t>(j - 1)] = pn[1][j] * x + pn[2][j] * y + pn[3][j] * z;
      return r;
    };
    return State{teme.epoch, back(teme.position), back(teme.velocity)};
  };
}

EventLog find_events(const Sgp4& sgp4, const Time& start, const Time& until, std::vector<EventDetector> detectors,
                     long double view_s) {
  return find_events(sgp4_trajectory(sgp4), start, until, std::move(detectors), view_s);
}

EventLog find_events(Propagator& propagator, const State& start, const Time& until,
                     std::vector<EventDetector> detectors) {
  EventFinder finder(std::move(detectors));
  finder.set_limit(until);
  struct Unset {
    Propagator& p;
    ~Unset() { p.set_step_handler(nullptr); }
  } unset{propagator};
  propagator.set_step_handler(finder.handler());
  propagator.propagate(start, until);
  return finder.take_log();
}

StepHandler fixed_interval_handler(const Time& first, long double interval_s, std::function<bool(const State&)> f) {
  require_positive("fixed_interval_handler", "interval_s", interval_s);
  if (!f) throw error("fixed_interval_handler: the function is empty");
  // The moments are first + k dir interval_s, k >= 0, dir the direction of
  // the steps; y counts seconds from first in that direction. next: the k
  // of the next call (-1 before the first step).
  auto next = std::make_shared<long>(-1);
  return [first, interval_s, f = std::move(f), next](const StepView& step) {
    constexpr long double SLACK = 1.0e-8L;  // s: a moment on a step's end is within it
    const long double d = step.duration_s();
    const long double dir = d < 0.0L ? -1.0L : 1.0L;
    const long double x0 = step.start().seconds_since(first);
    const long double y0 = dir * x0, y1 = dir * (x0 + d);
    if (*next < 0) *next = static_cast<long>(std::max(0.0L, std::ceil((y0 - SLACK) / interval_s)));
    for (;;) {
      const long double y = interval_s * static_cast<long double>(*next);
      if (y > y1 + SLACK) break;
      ++*next;
      if (y < y0 - SLACK) continue;  // before this step (a gap in the steps)
      const long double off = std::clamp(dir * y - x0, std::min(0.0L, d), std::max(0.0L, d));
      if (!f(step.state_at(off))) return false;
    }
    return true;
  };
}

StepHandler combine_step_handlers(std::vector<StepHandler> handlers) {
  return [handlers = std::move(handlers)](const StepView& step) {
    bool go = true;
    for (const StepHandler& h : handlers)
      if (h && !h(step)) go = false;
    return go;
  };
}

}  // namespace satastro
