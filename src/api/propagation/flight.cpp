#include "internal/flight.h"

#include <cmath>
#include <string>

#include <satastro/unmathfn.h>

namespace satastro::internal {

void check_start(const std::string& who, const State& s) {
  require_finite(who, "start.position", s.position);
  require_finite(who, "start.velocity", s.velocity);
  if (s.frame != Frame::Fixed) inertial_state(who.c_str(), s);  // refuses an Earth-fixed start
}

State fixed_start(const std::string& who, const State& s) {
  check_start(who, s);
  return inertial_state(who.c_str(), s);
}

std::span<const State> fixed_starts(std::span<const State> starts, std::vector<State>& store) {
  bool fixed = true;
  for (const State& s : starts) fixed = fixed && s.frame == Frame::Fixed;
  if (fixed) return starts;
  store.assign(starts.begin(), starts.end());
  const auto finite = [](const Vec3& v) { return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]); };
  // The inertial starts carried into the fixed system; the others are left
  // for check_start to refuse.
  for (State& s : store)
    if (s.frame != Frame::Fixed && !conversion_needs_orientation(s.frame, Frame::Fixed) && finite(s.position) &&
        finite(s.velocity))
      s = to_frame(s, Frame::Fixed);
  return store;
}

// A start below the reference ellipsoid is refused as the first step would
// refuse it, also when no step is taken.
void check_height(const std::string& who, const State& s) {
  const long double h = TOGETFLYHEIGHT(to_lib(s.position));
  if (h < 0.0L)
    throw reentry_error(who + ": the orbit enters the Earth at " + s.epoch.iso_utc(3) + " (height " + num(h) +
                        " km)");
}

void check_table(const std::string& who, const Time& start, const Time& t) {
  if (start.table() != t.table())
    throw error(who + ": the moment " + t.iso_utc(3) + " has another leap-second table (" + t.table()->source() +
                ") than the start (" + start.table()->source() + ")");
}

// The moments at on the clock of a trajectory from epoch, into xs; their
// direction from the epoch (1, -1, or 0 when all are the epoch). Throws when
// a moment has another leap-second table or runs against the order of the
// ones before it.
int clock_moments(const std::string& who, const Clock& clock, const Time& epoch, std::span<const Time> at,
                  std::vector<long double>& xs) {
  xs.reserve(at.size());
  int direction = 0;
  long double last = clock.x_of(epoch);
  for (std::size_t k = 0; k < at.size(); ++k) {
    check_table(who, epoch, at[k]);
    const long double x = clock.x_of(at[k]);
    const int d = x > last ? 1 : (x < last ? -1 : 0);
    if (d != 0 && direction != 0 && d != direction)
      throw error(who + ": at[" + std::to_string(k) + "] = " + at[k].iso_utc(3) +
                  " runs against the order of the moments before it");
    if (d != 0) direction = d;
    last = x;
    xs.push_back(x);
  }
  return direction;
}

// The number of steps from x0 until a step's end reaches x1: the moments
// the steps end at, formed as POSVELEVERGRATORX forms them (up to 10^8
// steps; beyond, the quotient).
long exact_steps(long double x0, long double x1, long double step_s) {
  const long double span = std::fabs(x1 - x0) * SECDAY;
  const long double big = std::fmax(std::fabs(x0), std::fabs(x1));
  const long double slack = 4.0L * (std::nextafter(big, INFINITY) - big) * SECDAY;
  if (!(step_s > 1.0E3L * slack) || !(span < 1.0E15L * step_s)) return -1;
  const long double n = std::nearbyint(span / step_s);
  if (n < 1.0L || !(std::fabs(span - n * step_s) <= slack)) return -1;
  return static_cast<long>(n);
}

long planned_steps(long double x0, long double x1, long double step_s) {
  if (const long n = exact_steps(x0, x1, step_s); n >= 0) return n;
  const long double n = std::ceil(std::fabs(x1 - x0) * SECDAY / step_s);
  if (!(n < 1.0E8L)) return n < 1.0E15L ? static_cast<long>(n) : 1000000000000000L;
  const long double h = x1 < x0 ? -step_s : step_s;
  long steps = 0;
  for (long double t = x0; h > 0.0L ? t < x1 : t > x1; ++steps) {
    const long double next = t + h / SECDAY;
    if (next == t) break;
    t = next;
  }
  return steps;
}

// The library's model of a trajectory from start: the model's own, or,
// for Harris-Priester with its exponent by inclination, a copy in local
// with the exponent of the start's orbit plane (2 below 45 degrees or above
// 135, 6 between).
bool model_by_start(const TFORCEMODEL& m) { return m.ATMMODEL == 'H' && m.HPEXPONENT == 0; }

const TFORCEMODEL& model_for(const TFORCEMODEL& m, const State& start, TFORCEMODEL& local) {
  if (!model_by_start(m)) return m;
  const Vec3& r = start.position;
  const Vec3& v = start.velocity;
  const long double hx = r[1] * v[2] - r[2] * v[1], hy = r[2] * v[0] - r[0] * v[2], hz = r[0] * v[1] - r[1] * v[0];
  const long double h = xm::sqrt(hx * hx + hy * hy + hz * hz);
  local = m;
  // cos 45 deg = sqrt(1/2): |hz| / h above it is an inclination below 45.
  local.HPEXPONENT = h > 0.0L && std::fabs(hz) / h > xm::sqrt(0.5L) ? 2 : 6;
  return local;
}

}  // namespace satastro::internal
