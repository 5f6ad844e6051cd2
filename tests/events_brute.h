// The brute-force reference of the event tests: functions of the state
// sampled every few seconds along the same step views the detectors see,
// each sign change narrowed by bisection and then located by a scan at 1 ms
// steps: the zero lies between the last sample of the old sign and the first
// of the new, and within that millisecond the line through the two values
// places it (to microseconds for the smooth functions here).
#pragma once

#include <cmath>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <satastro/astro.h>
#include <satastro/events.h>
#include <satastro/sgp4.h>
#include <satastro/shadow.h>
#include <satastro/station.h>
#include <satastro/time.h>
#include <satastro/trajectory.h>

namespace brute {

using satastro::State;
using satastro::StepView;
using satastro::Time;

// One sign change: seconds from the origin, the direction, the state there.
struct Crossing {
  long double x;
  bool increasing;
  std::optional<State> state;
};

// The scan of several functions along the steps of one trajectory.
class Scan {
 public:
  Scan(Time origin, std::vector<std::function<long double(const State&)>> g, long double sample_s = 5.0L)
      : origin_(origin), g_(std::move(g)), sample_s_(sample_s), last_(g_.size()), crossings_(g_.size()) {}

  // The step handler of the scan (forward trajectories).
  bool on_step(const StepView& v) {
    const long double d = v.duration_s();
    const long double x0 = v.start().seconds_since(origin_);
    const long count = static_cast<long>(std::ceil(d / sample_s_));
    for (long i = 0; i <= count; ++i) {
      const long double off = i == count ? d : sample_s_ * static_cast<long double>(i);
      const State s = v.state_at(off);
      for (std::size_t k = 0; k < g_.size(); ++k) {
        Last& l = last_[k];
        const long double gv = g_[k](s);
        if (l.have && (gv > 0) != (l.g > 0) && gv != 0 && l.g != 0) {
          auto at = [&](long double y) { return g_[k](v.state_at(y)); };
          const long double x = i == 0 ? 0.0L : locate(at, l.off_in_step, off, l.g);  // 0: on a joint of two steps
          crossings_[k].push_back({x0 + x, gv > 0, v.state_at(x)});
        }
        if (gv != 0) {
          l.g = gv;
          l.have = true;
        }
        l.off_in_step = i == count ? 0.0L : off;
      }
    }
    return true;
  }

  satastro::StepHandler handler() {
    return [this](const StepView& v) { return on_step(v); };
  }

  const std::vector<Crossing>& crossings(std::size_t k) const { return crossings_[k]; }

 private:
  struct Last {
    bool have = false;
    long double g = 0, off_in_step = 0;
  };

  // The zero between a and b (offsets of one step, g(a) = ga of the old
  // sign): bisection to a 8 ms bracket, then samples every 1 ms across it.
  template <class F>
  static long double locate(F& at, long double a, long double b, long double ga) {
    const bool old_pos = ga > 0;
    while (b - a > 0.008L) {
      const long double m = 0.5L * (a + b);
      if ((at(m) > 0) == old_pos) a = m;
      else b = m;
    }
    long double prev = a, gprev = at(a);
    for (long double x = a + 0.001L;; x += 0.001L) {
      if (x > b) x = b;
      const long double gx = at(x);
      if ((gx > 0) != old_pos || x == b) return prev + (x - prev) * gprev / (gprev - gx);
      prev = x;
      gprev = gx;
    }
  }

  Time origin_;
  std::vector<std::function<long double(const State&)>> g_;
  long double sample_s_;
  std::vector<Last> last_;
  std::vector<std::vector<Crossing>> crossings_;
};

using namespace satastro;

// The exact terrestrial state of a state, and the Sun in the terrestrial
// system, kept for the last moment asked (the functions of one sample share them).
struct Exact {
  long double tt = NAN;
  Vec3 r{}, v{};
  TerrestrialState terr;
  Vec3 sun{}, sun_terr{};
  Vec3 shadow_sun{};  // the apparent Sun of the Earth's shadow
  void at(const State& s) {
    if (s.epoch.mjd(Scale::TT) == tt && s.position == r && s.velocity == v) return;
    tt = s.epoch.mjd(Scale::TT);
    r = s.position;
    v = s.velocity;
    terr = to_terrestrial(s);
    sun = sun_position(s.epoch);
    shadow_sun = shadow_sun_position(s.epoch);
    sun_terr = satastro::apply(frame_matrix(Frame::Fixed, Frame::Terrestrial, s.epoch), sun);
  }
};
inline thread_local Exact exact;

inline long double elevation_of(const Station& st, const State& s) {
  exact.at(s);
  return look_angles(st, exact.terr).elevation_rad;
}

inline long double sun_elevation_of(const Station& st, const State& s) {
  exact.at(s);
  return look_angles(st, TerrestrialState{exact.sun_terr, {}}).elevation_rad;
}

// The exact elevation rate of a state from a station (to_terrestrial's
// rotating velocity), rad/s.
inline long double elevation_rate(const Station& st, const State& s) {
  exact.at(s);
  const TerrestrialState& t = exact.terr;
  Vec3 rho, rd;
  for (std::size_t k = 0; k < 3; ++k) {
    rho[k] = t.position[k] - st.position_km()[k];
    rd[k] = t.velocity[k];
  }
  const Vec3& u = st.enu()[2];
  const long double pu = rho[0] * u[0] + rho[1] * u[1] + rho[2] * u[2];
  const long double du = rd[0] * u[0] + rd[1] * u[1] + rd[2] * u[2];
  const long double r2 = rho[0] * rho[0] + rho[1] * rho[1] + rho[2] * rho[2];
  const long double rr = rho[0] * rd[0] + rho[1] * rd[1] + rho[2] * rd[2];
  return (du * r2 - pu * rr) / (r2 * std::sqrt(r2 - pu * pu));
}

inline long double umbra_g(const State& s) {
  long double a, b, c;
  exact.at(s);
  const Vec3 sun = exact.shadow_sun;
  SHADOWANGLES(TVECT3{{s.position[0], s.position[1], s.position[2]}}, TVECT3{{sun[0], sun[1], sun[2]}}, a, b, c);
  return c - (b - a);
}

// The span of the comparisons, days: $SATASTRO_EVENTS_DAYS (the full runs
// take 7), else the default of the test.
inline long double span_days(long double fallback) {
  const char* s = std::getenv("SATASTRO_EVENTS_DAYS");
  if (s == nullptr || *s == 0) return fallback;
  const std::string text(s);
  std::size_t used = 0;
  const long double v = std::stold(text, &used);
  return used == text.size() && v > 0 ? v : fallback;
}

// SGP4 in the fixed system by the exact rotation at every moment.
inline State sgp4_fixed(const Sgp4& s, const Time& t) {
  const State teme = s.at(t);
  const Mat33 m = frame_matrix(Frame::TEME, Frame::Fixed, t);
  return State{teme.epoch, satastro::apply(m, teme.position), satastro::apply(m, teme.velocity)};
}

}  // namespace brute
