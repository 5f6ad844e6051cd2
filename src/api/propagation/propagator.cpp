#include <satastro/propagator.h>
#include <satastro/trajectory.h>

#include <charconv>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include <satastro/momentfeed.h>
#include <satastro/uncontyp.h>
#include <satastro/unevprog.h>
#include <satastro/uneverim.h>
#include <satastro/unforces.h>
#include <satastro/unmathfn.h>

#include "../internal/common.h"
#include "internal/flight.h"
#include "internal/pipeline.h"
#include "internal/step_error.h"
#include "internal/variational_flight.h"

namespace satastro {

using internal::Clock;
using internal::Flight;
using internal::DEFAULT_ERROR_BOUND;
using internal::DEFAULT_MAX_ERROR_M;
using internal::DEFAULT_STEP_LIMIT;
using internal::check_height;
using internal::clock_moments;
using internal::clock_step_moments;
using internal::from_lib;
using internal::model_for;
using internal::num;
using internal::planned_steps;
using internal::to_lib;

// ---------------------------------------------------------------- Propagator

namespace {

// The view of the last step of a flight, from clock moment xbeg to xend
// (the step's end, or the call's last moment inside the step), with the
// Times of its ends.
class FlightStep final : public StepView {
 public:
  FlightStep(const Flight& f, long double xbeg, long double xend, const Time& tbeg, const Time& tend)
      : f_(f), xbeg_(xbeg), xend_(xend), tbeg_(tbeg), tend_(tend) {}
  Time start() const override { return tbeg_; }
  Time end() const override { return tend_; }
  long double duration_s() const override { return (xend_ - xbeg_) * SECDAY; }
  State state_at(long double offset_s) const override {
    if (!std::isfinite(offset_s))
      throw error("StepView::state_at: offset_s = " + num(offset_s) + " is not a finite number");
    const long double d = duration_s();
    // Held to the step: outside it the polynomial extrapolates.
    if (d >= 0.0L ? offset_s < 0.0L : offset_s > 0.0L) offset_s = 0.0L;
    if (d >= 0.0L ? offset_s > d : offset_s < d) offset_s = d;
    TVECT3 r, v;
    CLCVECTFROMPOLINOMX(f_.ever, offset_s, f_.rbeg, f_.vbeg, r, v);
    const Time t = offset_s == 0.0L ? tbeg_ : (offset_s == d ? tend_ : tbeg_.plus_seconds(offset_s));
    return State{t, from_lib(r), from_lib(v)};
  }

 private:
  const Flight& f_;
  long double xbeg_, xend_;
  Time tbeg_, tend_;
};

}  // namespace

// A distance in metres for a message: whole metres from 1 m, else three
// significant digits.
static std::string metres(long double m) {
  if (m >= 1.0L) return num(std::round(m));
  char b[32];
  const auto r = std::to_chars(b, b + sizeof b, m, std::chars_format::general, 3);
  return std::string(b, r.ptr);
}

struct Propagator::Impl {
  ForceModel model;
  long double step_s;         // the fixed step (0: adaptive)
  Tolerance tolerance;        // the adaptive steps' settings
  long double error_bound = DEFAULT_ERROR_BOUND;
  long double max_error_m = DEFAULT_MAX_ERROR_M;
  long double error_estimate_m = 0.0L;  // of the last fixed-step call
  long step_limit = DEFAULT_STEP_LIMIT;
  ProgressFunction progress;
  std::function<bool(const StepView&)> step_handler;
  IntervalHandler interval_handler;
  long double interval_s = 0.0L;
  bool stopped = false;
  std::optional<State> stop_state;
  long double stop_x = 0.0L;  // the clock moment of stop_state
  TMOMENTCACHE cache;
  Flight flight;
  unsigned threads = 1;
  TFORCEMODEL local_model;  // the model of a trajectory when its start decides (model_for)
  // The variational equations, on request, and the sensitivities of the
  // last call's moments.
  bool variational = false;
  std::vector<ForceParameter> parameters;
  internal::VariationalFlight var;
  std::vector<Sensitivity> sensitivities;
  Impl(ForceModel m, long double s, Tolerance t) : model(std::move(m)), step_s(s), tolerance(t) {}

  TEVERADAPT control() const {
    TEVERADAPT c;
    c.TOL = tolerance.relative;
    c.HMIN = tolerance.min_step_s;
    c.HMAX = tolerance.max_step_s;
    return c;
  }

  // The first adaptive step: the user's, or a hundredth of r / v of the
  // start (r / sqrt(GM / r) for a start at rest), within the bounds.
  long double first_step(const State& s) const {
    long double h = tolerance.first_step_s;
    if (h == 0.0L) {
      const TVECT3 r = to_lib(s.position), v = to_lib(s.velocity);
      const long double rr = xm::sqrt(r[1] * r[1] + r[2] * r[2] + r[3] * r[3]);
      long double vv = xm::sqrt(v[1] * v[1] + v[2] * v[2] + v[3] * v[3]);
      const long double circ = rr > 0.0L ? xm::sqrt(GEOFM / rr) : 0.0L;
      if (vv < circ) vv = circ;
      h = vv > 0.0L ? 0.01L * rr / vv : tolerance.max_step_s;
    }
    if (h < tolerance.min_step_s) h = tolerance.min_step_s;
    if (h > tolerance.max_step_s) h = tolerance.max_step_s;
    return h;
  }

  // Helpers forming the moment work of the coming steps of a trajectory
  // from clock moment x0 towards xlast in steps of h seconds, attached to
  // the cache (null: none, for one thread, a model without moment work, or
  // a trajectory too short to pay for the threads).
  static constexpr long FEEDMINSTEPS = 16;
  std::unique_ptr<TMOMENTFEED> feed(const Clock& clock, long double x0, long double xlast, long double h, long total) {
    if (threads < 2 || total < FEEDMINSTEPS || model.selection() == 'P') return nullptr;
    const int helpers = static_cast<int>(threads - 1 < 3 ? threads - 1 : 3);
    return std::make_unique<TMOMENTFEED>(clock_step_moments(*flight.ever.TABLES, clock, x0, xlast, h), 8, 1,
                                         helpers);
  }

  // The handlers of one call: the next interval moment and the Time of the
  // step's start.
  struct Handlers {
    long k = 0;           // the next interval moment's index
    Time xbeg_time;       // the Time of the last step's start
    long last_cap = -1;   // the whole number of steps to the last moment, or -1
    long double x0 = 0.0L;  // the start's clock moment
  };

  // The Time and clock moment of interval moment k of a call from start
  // (direction d), snapped to the last moment within a microsecond.
  std::pair<Time, long double> interval_moment(const Clock& clock, const State& start, int d, long k,
                                               long double xlast, const Time& tlast) const {
    const Time t = start.epoch.plus_seconds(static_cast<long double>(d) * static_cast<long double>(k) * interval_s);
    const long double x = clock.x_of(t);
    if (std::fabs(x - xlast) * SECDAY < 1.0E-6L) return {tlast, xlast};
    return {t, x};
  }

  // Calls the interval handler at its moments up to clock moment xupto
  // (inside the last step, or the start when no step was taken); false when
  // it stopped the call.
  bool intervals_upto(const Clock& clock, const State& start, int d, long double xlast, const Time& tlast,
                      long double xupto, Handlers& hs) {
    if (!interval_handler) return true;
    for (;;) {
      const auto [t, x] = interval_moment(clock, start, d, hs.k, xlast, tlast);
      // A moment a whole number of steps on is reached by that step, as
      // propagate reaches it.
      const long whole = internal::exact_steps(hs.x0, x, step_s);
      if (hs.k > 0 && (d > 0 ? x > xupto : (d < 0 ? x < xupto : true)) && !(whole >= 0 && whole <= flight.steps))
        return true;
      const State s = flight.state_at(x, t, start);
      ++hs.k;
      if (!interval_handler(s)) {
        stopped = true;
        stop_state = s;
        stop_x = x;
        return false;
      }
      if (d == 0) return true;
    }
  }

  // The handlers after a step: the interval moments inside it, then the
  // step handler on the step up to xlast; false when one stopped the call.
  bool after_step(const Clock& clock, const State& start, int d, long double xlast, const Time& tlast,
                  Handlers& hs) {
    // The step that ends a whole number of steps to the last moment ends
    // there, whatever ulps the sum of the steps' ends lacks.
    const bool clipped = (d > 0 ? flight.tend > xlast : flight.tend < xlast) || flight.steps == hs.last_cap;
    const long double xend = clipped ? xlast : flight.tend;
    const Time tend = clipped ? tlast : clock.time_of(xend);
    if (!intervals_upto(clock, start, d, xlast, tlast, xend, hs)) return false;
    if (step_handler) {
      const FlightStep view(flight, flight.tbeg, xend, hs.xbeg_time, tend);
      if (!step_handler(view)) {
        stopped = true;
        stop_state = flight.state_at(xend, tend, start);
        stop_x = xend;
        hs.xbeg_time = tend;
        return false;
      }
    }
    hs.xbeg_time = tend;
    return true;
  }

  // One trajectory from start through the moments at (one direction); the
  // states of the moments reached (all of them unless a handler stopped).
  // With each, every state is handed to it as formed and none is kept.
  std::vector<State> run(const State& given, std::span<const Time> at, const std::string& who,
                         const std::function<void(std::size_t, const State&)>* each = nullptr) {
    const State start = internal::fixed_start(who, given);
    const Clock clock(start.epoch);
    const long double x0 = clock.x_of(start.epoch);
    std::vector<long double> xs;
    const int direction = clock_moments(who, clock, start.epoch, at, xs);
    const bool adaptive = step_s == 0.0L;
    const long double h = adaptive ? (direction < 0 ? -1.0L : 1.0L) : (direction < 0 ? -step_s : step_s);
    if (!adaptive && direction != 0 && x0 + h / SECDAY == x0)
      throw error(who + ": step_s = " + num(step_s) + " s is too small to advance the moment");
    long total = xs.empty() || adaptive ? 0 : planned_steps(x0, xs.back(), step_s);
    if (total > step_limit)
      throw error(who + ": step_s = " + num(step_s) + " s would take " + std::to_string(total) +
                  " steps to reach " + at.back().iso_utc(3) + ", more than the limit of " +
                  std::to_string(step_limit) + " steps: take a longer step or adaptive steps (a Tolerance)");
    check_height(who, start);
    const TFORCEMODEL& lib_model = model_for(model.library_model(), start, local_model);
    const long double xend = xs.empty() ? x0 : xs.back();
    // The half steps' trajectory to the end, on the side, for the estimate
    // of the fixed steps' error there (none with no bound to check).
    const bool estimate = !adaptive && direction != 0 && std::isfinite(max_error_m);
    Vec3 half{};
    // The progress function is called through the half steps too (with 0
    // steps done), so that it may stop them.
    const std::function<void()> poll = [this, total] {
      if (progress) progress(0, total);
    };
    const bool have_half =
        estimate && internal::side_position(lib_model, clock, start, x0, xend, h / 2.0L, half, poll);
    error_estimate_m = adaptive || direction == 0 ? 0.0L : std::numeric_limits<long double>::quiet_NaN();
    cache.CLEAR();
    flight.start(start, x0, lib_model, cache, clock);
    flight.bound = error_bound;
    flight.total = total;
    stopped = false;
    sensitivities.clear();
    if (variational) var.start(parameters);
    const TEVERADAPT ctl = control();
    long double next = h * (adaptive ? first_step(start) : 1.0L);
    if (progress) progress(0, total);
    const long double xlast = xs.empty() ? x0 : xs.back();
    const Time tlast = at.empty() ? start.epoch : at.back();
    Handlers hs{0, start.epoch, adaptive || xs.empty() ? -1L : internal::exact_steps(x0, xlast, step_s), x0};
    // Detached from the cache and stopped on every way out of the call.
    const std::unique_ptr<TMOMENTFEED> ahead = feed(clock, x0, xlast, h, total);
    struct Detach {
      TMOMENTCACHE& cache;
      ~Detach() { cache.FEED = nullptr; }
    } detach{cache};
    cache.FEED = ahead.get();
    cache.FEEDREADER = 0;
    intervals_upto(clock, start, direction, xlast, tlast, x0, hs);
    std::vector<State> out;
    if (!each) out.reserve(at.size());
    for (std::size_t k = 0; k < xs.size(); ++k) {
      const long double x = xs[k];
      const long cap = adaptive ? -1L : internal::exact_steps(x0, x, step_s);
      while (!stopped && flight.short_of(x, h, cap)) {
        if (!adaptive) {
          flight.step(h, who);
          if (variational) var.step(flight, h);
        } else {
          if (flight.steps >= step_limit)
            throw error(who + ": " + std::to_string(flight.steps) + " adaptive steps reach only " +
                        clock.time_of(flight.tend).iso_utc(3) + ", the limit of steps (set_step_limit)");
          flight.step_adaptive(ctl, next, who);
          if (variational) var.step(flight, (flight.tend - flight.tbeg) * SECDAY);
          // The steps to go at the step proposed.
          const long double rest = std::ceil(std::fabs(xs.back() - flight.tend) * SECDAY / std::fabs(next));
          total = flight.steps + (flight.short_of(xs.back(), h) && rest < 1.0E15L ? static_cast<long>(rest) : 0L);
        }
        if (progress) progress(flight.steps, total);
        after_step(clock, start, direction, xlast, tlast, hs);
      }
      if (stopped && (direction > 0 ? x > stop_x : x < stop_x)) break;
      if (variational) sensitivities.push_back(var.at(flight, x, at[k]));
      if (each) (*each)(k, flight.state_at(x, at[k], start));
      else out.push_back(flight.state_at(x, at[k], start));
    }
    if (have_half && !stopped) {
      error_estimate_m = internal::distance_m(flight.state_at(xend, tlast, start).position, half);
      if (error_estimate_m > max_error_m)
        throw error(who + ": step_s = " + num(step_s) + " s: the estimated position error at " +
                    tlast.iso_utc(3) + " is " + metres(error_estimate_m) + " m, above max_error_m = " +
                    num(max_error_m) + " m: take a shorter step or adaptive steps (a Tolerance), or raise the "
                    "bound (set_max_error)");
    }
    return out;
  }
};

Propagator::Propagator(ForceModel model, long double step_s) {
  if (!(std::isfinite(step_s) && step_s > 0.0L))
    throw error("Propagator: step_s = " + num(step_s) + " is not a finite number > 0");
  impl_ = std::make_unique<Impl>(std::move(model), step_s, Tolerance{});
}

Propagator::Propagator(ForceModel model, Tolerance t) {
  const std::string who = "Propagator: tolerance.";
  if (!(std::isfinite(t.relative) && t.relative >= 1.0E-18L && t.relative < 1.0L))
    throw error(who + "relative = " + num(t.relative) + " is not a finite number in [1e-18, 1)");
  if (!(std::isfinite(t.min_step_s) && t.min_step_s > 0.0L))
    throw error(who + "min_step_s = " + num(t.min_step_s) + " is not a finite number > 0");
  if (!(std::isfinite(t.max_step_s) && t.max_step_s >= t.min_step_s))
    throw error(who + "max_step_s = " + num(t.max_step_s) + " is not a finite number >= min_step_s = " +
                num(t.min_step_s));
  if (!(std::isfinite(t.first_step_s) && t.first_step_s >= 0.0L))
    throw error(who + "first_step_s = " + num(t.first_step_s) + " is not a finite number >= 0");
  impl_ = std::make_unique<Impl>(std::move(model), 0.0L, t);
}

void detail::moved_from_propagator() {
  throw error("Propagator: this Propagator was moved from and holds no trajectory; use the one it was moved to");
}

Propagator::~Propagator() = default;
Propagator::Propagator(Propagator&&) noexcept = default;
Propagator& Propagator::operator=(Propagator&&) noexcept = default;

State Propagator::propagate(const State& start, const Time& to) {
  std::vector<State> out = impl_->run(start, std::span<const Time>(&to, 1), "Propagator::propagate");
  if (impl_->stopped && impl_->variational)
    impl_->sensitivities = {impl_->var.at(impl_->flight, impl_->stop_x, impl_->stop_state->epoch)};
  return impl_->stopped ? *impl_->stop_state : out.front();
}

std::vector<State> Propagator::ephemeris(const State& start, std::span<const Time> at) {
  return impl_->run(start, at, "Propagator::ephemeris");
}

void Propagator::ephemeris(const State& start, std::span<const Time> at,
                           const std::function<void(std::size_t, const State&)>& each) {
  impl_->run(start, at, "Propagator::ephemeris", &each);
}

long double Propagator::lowest_height_km() const { return impl_->flight.lowest; }
long Propagator::steps_taken() const { return impl_->flight.steps; }
const ForceModel& Propagator::model() const { return impl_->model; }
long double Propagator::step_s() const { return impl_->step_s; }
bool Propagator::adaptive() const { return impl_->step_s == 0.0L; }
Tolerance Propagator::tolerance() const { return impl_->tolerance; }
long Propagator::evaluations() const { return impl_->flight.evals; }
long double Propagator::largest_error_estimate() const { return impl_->flight.largest; }
void Propagator::set_error_bound(long double bound) {
  if (!(bound > 0.0L))
    throw error("Propagator::set_error_bound: bound = " + num(bound) + " is not a number > 0");
  impl_->error_bound = bound;
}
long double Propagator::error_bound() const { return impl_->error_bound; }
void Propagator::set_max_error(long double metres) {
  if (!(metres > 0.0L))
    throw error("Propagator::set_max_error: metres = " + num(metres) + " is not a number > 0");
  impl_->max_error_m = metres;
}
long double Propagator::max_error_m() const { return impl_->max_error_m; }
long double Propagator::error_estimate_m() const { return impl_->error_estimate_m; }

long double fixed_step_error_m(const ForceModel& model, const State& start, const Time& end, long double step_s) {
  const std::string who = "fixed_step_error_m";
  if (!(std::isfinite(step_s) && step_s > 0.0L))
    throw error(who + ": step_s = " + num(step_s) + " is not a finite number > 0");
  const State s = internal::fixed_start(who, start);
  internal::check_table(who, s.epoch, end);
  const Clock clock(s.epoch);
  const long double x0 = clock.x_of(s.epoch), x1 = clock.x_of(end);
  if (x1 == x0) return 0.0L;
  const long double h = x1 < x0 ? -step_s : step_s;
  TFORCEMODEL local;
  const TFORCEMODEL& m = model_for(model.library_model(), s, local);
  Vec3 full{}, half{};
  if (!internal::side_position(m, clock, s, x0, x1, h, full) ||
      !internal::side_position(m, clock, s, x0, x1, h / 2.0L, half))
    return std::numeric_limits<long double>::quiet_NaN();
  return internal::distance_m(full, half);
}

void Propagator::set_step_limit(long steps) {
  if (steps < 1)
    throw error("Propagator::set_step_limit: steps = " + std::to_string(steps) + " is not a number >= 1");
  impl_->step_limit = steps;
}
long Propagator::step_limit() const { return impl_->step_limit; }
void Propagator::set_progress(ProgressFunction progress) { impl_->progress = std::move(progress); }

void Propagator::set_threads(unsigned threads) {
  if (threads == 0) throw error("Propagator::set_threads: threads = 0 is not a positive number");
  impl_->threads = threads;
}

unsigned Propagator::threads() const { return impl_->threads; }

void Propagator::set_step_handler(std::function<bool(const StepView&)> handler) {
  impl_->step_handler = std::move(handler);
}

void Propagator::set_interval_handler(long double every_s, IntervalHandler handler) {
  if (!(std::isfinite(every_s) && every_s > 0.0L))
    throw error("Propagator::set_interval_handler: every_s = " + num(every_s) + " is not a finite number > 0");
  impl_->interval_s = every_s;
  impl_->interval_handler = std::move(handler);
}

bool Propagator::stopped() const { return impl_->stopped; }

void Propagator::set_variational(bool on, std::vector<ForceParameter> parameters) {
  const std::string who = "Propagator::set_variational";
  const TFORCEMODEL& m = impl_->model.library_model();
  for (std::size_t k = 0; k < parameters.size(); ++k) {
    const ForceParameter p = parameters[k];
    const std::string name = "parameters[" + std::to_string(k) + "] = " + force_parameter_name(p);
    if (p == ForceParameter::DragCoefficient) {
      if (!(m.SATBALLPERCD > 0.0L))
        throw error(who + ": " + name + ": the force model has no drag (ForceModel::with_drag or with_bstar)");
    } else if (p == ForceParameter::RadiationCoefficient) {
      if (!(m.SATREFLPERCR > 0.0L))
        throw error(who + ": " + name +
                    ": the force model has no radiation pressure (ForceModel::with_radiation_pressure)");
    } else {
      throw error(who + ": parameters[" + std::to_string(k) + "] = " + std::to_string(static_cast<int>(p)) +
                  " is not a ForceParameter");
    }
    for (std::size_t j = 0; j < k; ++j)
      if (parameters[j] == p) throw error(who + ": " + name + " is given twice");
  }
  if (!on && !parameters.empty()) throw error(who + ": parameters are given with the matrix off");
  impl_->variational = on;
  impl_->parameters = std::move(parameters);
  impl_->sensitivities.clear();
}

bool Propagator::variational() const { return impl_->variational; }
const std::vector<ForceParameter>& Propagator::variational_parameters() const { return impl_->parameters; }
const std::vector<Sensitivity>& Propagator::sensitivities() const { return impl_->sensitivities; }

}  // namespace satastro
