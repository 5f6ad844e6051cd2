#include <satastro/propagator.h>

#include <cmath>
#include <cstdio>
#include <exception>
#include <string>
#include <thread>
#include <utility>

#include <satastro/uncontyp.h>
#include <satastro/unevprog.h>
#include <satastro/uneverim.h>
#include <satastro/unforatm.h>
#include <satastro/unforces.h>
#include <satastro/unforkep.h>
#include <satastro/unforsop.h>
#include <satastro/unharmcs.h>

#include "internal/common.h"

namespace satastro {

namespace {

using internal::from_lib;
using internal::num;
using internal::require_finite;
using internal::to_lib;

// The integrator's clock of one trajectory. It counts uniform days from the
// start's UTC MJD: x = UTC + (TAI - UTC at x  -  TAI - UTC at the start)/86400,
// so that x equals the UTC MJD (bit for bit) wherever no leap second lies
// between the start and x, and runs one second ahead of the UTC labels
// after each leap second (one behind before each, going back). Within a
// leap second the UTC MJD repeats the day's last second and TT runs on.
class Clock {
 public:
  explicit Clock(const Time& start)
      : table_(start.table()), tai0_(table_->tai_minus_utc(start.mjd(Scale::UTC), start.in_leap_second())) {
    // The clock moments of each step, formed once: the right-hand side asks
    // for the UTC and TT of every evaluation.
    const std::vector<LeapSecond>& steps = table_->steps();
    for (std::size_t k = 1; k < steps.size(); ++k) {
      const long double cum = steps[k].tai_minus_utc_s - tai0_;
      const long double before = steps[k - 1].tai_minus_utc_s - tai0_;
      windows_.push_back({steps[k].mjd + before / SECDAY, steps[k].mjd + cum / SECDAY, cum / SECDAY, cum == 0.0L,
                          table_->tt_minus_utc_days(steps[k].mjd)});
    }
    first_offset_ = (steps.front().tai_minus_utc_s - tai0_) / SECDAY;
    first_none_ = steps.front().tai_minus_utc_s == tai0_;
  }

  // The UTC and TT MJDs of clock moment x.
  void at(long double x, long double& utc, long double& tt) const {
    for (std::size_t k = windows_.size(); k-- > 0;) {
      const Window& w = windows_[k];
      if (x >= w.end) {
        utc = w.none ? x : x - w.offset;
        tt = utc + table_->tt_minus_utc_days(utc);
        return;
      }
      if (x >= w.begin) {  // within the leap second: TT - UTC is the new one
        utc = x - w.offset;
        tt = utc + w.delta_after;
        return;
      }
    }
    utc = first_none_ ? x : x - first_offset_;
    tt = utc + table_->tt_minus_utc_days(utc);
  }

  // The clock moment of a Time of the same table.
  long double x_of(const Time& t) const {
    const long double utc = t.mjd(Scale::UTC);
    const long double cum = table_->tai_minus_utc(utc, t.in_leap_second()) - tai0_;
    return cum == 0.0L ? utc : utc + cum / SECDAY;
  }

  // The Time of clock moment x (from its TT, so a leap second is named).
  Time time_of(long double x) const {
    long double utc, tt;
    at(x, utc, tt);
    return Time::from_mjd(tt, Scale::TT, table_);
  }

 private:
  // A step of the table on the clock: its leap second runs from begin to
  // end; from end on, UTC = x - offset (offset = the seconds stepped since
  // the start, in days; none when they are 0, and UTC is x itself).
  struct Window {
    long double begin, end, offset;
    bool none;
    long double delta_after;  // TT - UTC from the step on, days
  };
  std::shared_ptr<const LeapSecondTable> table_;
  long double tai0_;
  std::vector<Window> windows_;
  long double first_offset_ = 0.0L;  // before the first step
  bool first_none_ = true;
};

// One orbit in flight: the integrator's state, the drag diagnostics, the
// step just taken and what the right-hand side saw.
struct Flight {
  TEVERSTATE ever;
  TDRAGSTATE drag;
  long double tbeg = 0.0L, tend = 0.0L;
  TVECT3 rbeg, vbeg, rend, vend;
  long double lowest = 0.0L;   // the lowest height at any evaluation, km
  bool entered = false;        // a height below 0 was met
  long double entered_x = 0.0L, entered_h = 0.0L;
  long steps = 0;
  int call = 0;                // the evaluation of the step under way, 0 to 28
  // The force model, the moment cache and the clock it is evaluated with.
  const TFORCEMODEL* model = nullptr;
  TMOMENTCACHE* cache = nullptr;
  const Clock* clock = nullptr;

  // A new trajectory from s at clock moment x0, on a model, a cache and a
  // clock.
  void start(const State& s, long double x0, const TFORCEMODEL& m, TMOMENTCACHE& c, const Clock& k) {
    model = &m;
    cache = &c;
    clock = &k;
    tend = x0;
    EVERCOEFNULLOX(ever);
    drag = TDRAGSTATE{};
    tbeg = 0.0L;
    rend = to_lib(s.position);
    vend = to_lib(s.velocity);
    lowest = TOGETFLYHEIGHT(rend);
    entered = false;
    steps = 0;
  }

  // The evaluations of a step: the start, then four passes over the seven
  // nodes. The heights are taken at the start and in the last pass, whose
  // node states are the converged ones; the first passes predict the nodes
  // from a rougher polynomial (about 1 km off at a 130 km perigee in 600 s
  // steps), which is not the trajectory.
  static constexpr int FIRSTOFLASTPASS = 1 + 3 * 7;

  static void rhs(void* context, long double x, const TVECT3& rc, const TVECT3& vc, TVECT3& force) {
    Flight& f = *static_cast<Flight*>(context);
    if (f.call == 0 || f.call >= FIRSTOFLASTPASS) {
      const long double h = TOGETFLYHEIGHT(rc);
      if (h < f.lowest) f.lowest = h;
      if (h < 0.0L && !f.entered) {
        f.entered = true;
        f.entered_x = x;
        f.entered_h = h;
      }
    }
    ++f.call;
    long double utc, tt;
    f.clock->at(x, utc, tt);
    CLCRIGHTHANDCOORXTT(*f.model, f.cache, f.drag, utc, tt, rc, vc, force);
  }

  // One step of h seconds; throws when the orbit entered the Earth, the
  // state is no longer finite, or the clock did not advance.
  void step(long double h, const std::string& who) {
    const long double before = tend;
    call = 0;
    POSVELEVERGRATORX(ever, TRIGHTHAND{&Flight::rhs, this}, h, tbeg, rbeg, vbeg, tend, rend, vend);
    ++steps;
    if (entered)
      throw reentry_error(who + ": the orbit enters the Earth at " + clock->time_of(entered_x).iso_utc(3) +
                          " (height " + num(entered_h) + " km)");
    for (int j = 1; j <= 3; ++j)
      if (!std::isfinite(rend[j]) || !std::isfinite(vend[j]))
        throw error(who + ": the state is not finite after the step from " + clock->time_of(tbeg).iso_utc(3));
    if (!(h > 0.0L ? tend > before : tend < before))
      throw error(who + ": step_s = " + num(std::fabs(h)) + " s is too small to advance the moment");
  }

  // Whether the trajectory, stepping by h, has not yet reached clock moment x.
  bool short_of(long double x, long double h) const { return h > 0.0L ? tend < x : tend > x; }

  // The state at clock moment x inside the last step (or the start).
  State state_at(long double x, const Time& t, const State& start) const {
    if (steps == 0) return State{t, start.position, start.velocity};
    TVECT3 r, v;
    CLCVECTFROMPOLINOMX(ever, (x - tbeg) * SECDAY, rbeg, vbeg, r, v);
    return State{t, from_lib(r), from_lib(v)};
  }
};

void check_start(const std::string& who, const State& s) {
  require_finite(who, "start.position", s.position);
  require_finite(who, "start.velocity", s.velocity);
}

void check_table(const std::string& who, const Time& start, const Time& t) {
  if (start.table() != t.table())
    throw error(who + ": the moment " + t.iso_utc(3) + " has another leap-second table (" + t.table()->source() +
                ") than the start (" + start.table()->source() + ")");
}

// The number of steps from x0 until a step's end reaches x1: the moments
// the steps end at, formed as POSVELEVERGRATORX forms them (up to 10^8
// steps; beyond, the quotient).
long planned_steps(long double x0, long double x1, long double step_s) {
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

std::shared_ptr<const TFORCEMODEL> make_model(char selection) {
  auto m = std::make_shared<TFORCEMODEL>();
  m->CHARSELF = selection;
  HARMCSVALUEX(m->HARM);
  return m;
}

}  // namespace

// ---------------------------------------------------------------- elements

State from_elements(const Time& epoch, long double a_km, long double e, long double i_deg, long double node_deg,
                    long double argp_deg, long double mean_anomaly_deg) {
  const std::string who = "from_elements";
  require_finite(who, "a_km", a_km);
  require_finite(who, "e", e);
  require_finite(who, "i_deg", i_deg);
  require_finite(who, "node_deg", node_deg);
  require_finite(who, "argp_deg", argp_deg);
  require_finite(who, "mean_anomaly_deg", mean_anomaly_deg);
  if (!(a_km > 0.0L)) throw error(who + ": a_km = " + num(a_km) + " is not positive");
  if (!(e >= 0.0L && e < 1.0L)) throw error(who + ": e = " + num(e) + " is not in [0, 1)");
  TVECT3 r, v;
  unsigned char iterations = 0;
  FROMKEPLERTOCARTX(TVECT3{{a_km, e, i_deg}}, TVECT3{{node_deg, argp_deg, mean_anomaly_deg}}, r, v, iterations);
  return State{epoch, from_lib(r), from_lib(v)};
}

Elements to_elements(const State& state) {
  const std::string who = "to_elements";
  require_finite(who, "state.position", state.position);
  require_finite(who, "state.velocity", state.velocity);
  TVECT3 pos, ang;
  FROMCARTTOKEPLER(to_lib(state.position), to_lib(state.velocity), pos, ang);
  const Elements el{pos[1], pos[2], pos[3], ang[1], ang[2], ang[3]};
  const char* names[6] = {"a_km", "e", "i_deg", "node_deg", "argp_deg", "mean_anomaly_deg"};
  const long double values[6] = {el.a_km, el.e, el.i_deg, el.node_deg, el.argp_deg, el.mean_anomaly_deg};
  if (!(el.e < 1.0L) && !std::isnan(el.e))
    throw error(who + ": the state is not bound (e = " + num(el.e) + "): no ellipse");
  for (int k = 0; k < 6; ++k)
    if (std::isnan(values[k]))
      throw error(who + ": the element " + names[k] + " does not exist for this state (" +
                  "zero position or velocity, motion along the radius, or an unbound orbit)");
  return el;
}

// ---------------------------------------------------------------- ForceModel

ForceModel ForceModel::central() { return ForceModel(make_model('P')); }
ForceModel ForceModel::geopotential() { return ForceModel(make_model('H')); }
ForceModel ForceModel::all() { return ForceModel(make_model('A')); }

ForceModel ForceModel::with_radiation_pressure(long double reflectivity, long double area_m2,
                                               long double mass_kg) const {
  const std::string who = "ForceModel::with_radiation_pressure";
  if (model_->CHARSELF != 'A')
    throw error(who + ": the model has no radiation pressure (only ForceModel::all() does)");
  if (!(std::isfinite(reflectivity) && reflectivity >= 0.0L))
    throw error(who + ": reflectivity = " + num(reflectivity) + " is not a finite number >= 0");
  if (!(std::isfinite(area_m2) && area_m2 >= 0.0L))
    throw error(who + ": area_m2 = " + num(area_m2) + " is not a finite number >= 0");
  if (!(std::isfinite(mass_kg) && mass_kg > 0.0L))
    throw error(who + ": mass_kg = " + num(mass_kg) + " is not a finite number > 0");
  auto m = std::make_shared<TFORCEMODEL>(*model_);
  m->SATREFLCOEF = TOGETREFLVALUE(reflectivity, area_m2, mass_kg);
  return ForceModel(std::move(m));
}

ForceModel ForceModel::with_drag(long double area_m2, long double mass_kg) const {
  const std::string who = "ForceModel::with_drag";
  if (model_->CHARSELF != 'A') throw error(who + ": the model has no drag (only ForceModel::all() does)");
  if (!(std::isfinite(area_m2) && area_m2 >= 0.0L))
    throw error(who + ": area_m2 = " + num(area_m2) + " is not a finite number >= 0");
  if (!(std::isfinite(mass_kg) && mass_kg > 0.0L))
    throw error(who + ": mass_kg = " + num(mass_kg) + " is not a finite number > 0");
  auto m = std::make_shared<TFORCEMODEL>(*model_);
  m->SATBALLCOEF = TOGETBALLVALUE(area_m2, mass_kg);
  return ForceModel(std::move(m));
}

char ForceModel::selection() const { return model_->CHARSELF; }
long double ForceModel::radiation_coefficient() const { return model_->SATREFLCOEF; }
long double ForceModel::ballistic_coefficient() const { return model_->SATBALLCOEF; }

// ---------------------------------------------------------------- Propagator

struct Propagator::Impl {
  ForceModel model;
  long double step_s;
  ProgressFunction progress;
  TMOMENTCACHE cache;
  Flight flight;
  Impl(ForceModel m, long double s) : model(std::move(m)), step_s(s) {}

  // One trajectory from start through the moments at (one direction).
  std::vector<State> run(const State& start, std::span<const Time> at, const std::string& who) {
    std::vector<State> out;
    out.reserve(at.size());
    run(start, at, who, [&out](std::size_t, const State& s) { out.push_back(s); });
    return out;
  }

  // The same, each state handed to each as it is formed.
  void run(const State& start, std::span<const Time> at, const std::string& who,
           const std::function<void(std::size_t, const State&)>& each) {
    check_start(who, start);
    const Clock clock(start.epoch);
    const long double x0 = clock.x_of(start.epoch);
    std::vector<long double> xs;
    xs.reserve(at.size());
    int direction = 0;
    long double last = x0;
    for (std::size_t k = 0; k < at.size(); ++k) {
      check_table(who, start.epoch, at[k]);
      const long double x = clock.x_of(at[k]);
      const int d = x > last ? 1 : (x < last ? -1 : 0);
      if (d != 0 && direction != 0 && d != direction)
        throw error(who + ": at[" + std::to_string(k) + "] = " + at[k].iso_utc(3) +
                    " runs against the order of the moments before it");
      if (d != 0) direction = d;
      last = x;
      xs.push_back(x);
    }
    cache.CLEAR();
    flight.start(start, x0, model.library_model(), cache, clock);
    const long double h = direction < 0 ? -step_s : step_s;
    const long total = xs.empty() ? 0 : planned_steps(x0, xs.back(), step_s);
    if (progress) progress(0, total);
    for (std::size_t k = 0; k < xs.size(); ++k) {
      const long double x = xs[k];
      while (flight.short_of(x, h)) {
        flight.step(h, who);
        if (progress) progress(flight.steps, total);
      }
      each(k, flight.state_at(x, at[k], start));
    }
  }
};

Propagator::Propagator(ForceModel model, long double step_s) {
  if (!(std::isfinite(step_s) && step_s > 0.0L))
    throw error("Propagator: step_s = " + num(step_s) + " is not a finite number > 0");
  impl_ = std::make_unique<Impl>(std::move(model), step_s);
}

Propagator::~Propagator() = default;
Propagator::Propagator(Propagator&&) noexcept = default;
Propagator& Propagator::operator=(Propagator&&) noexcept = default;

State Propagator::propagate(const State& start, const Time& to) {
  return impl_->run(start, std::span<const Time>(&to, 1), "Propagator::propagate").front();
}

std::vector<State> Propagator::ephemeris(const State& start, std::span<const Time> at) {
  return impl_->run(start, at, "Propagator::ephemeris");
}

void Propagator::ephemeris(const State& start, std::span<const Time> at,
                           const std::function<void(std::size_t, const State&)>& each) {
  impl_->run(start, at, "Propagator::ephemeris", each);
}

long double Propagator::lowest_height_km() const { return impl_->flight.lowest; }
long Propagator::steps_taken() const { return impl_->flight.steps; }
const ForceModel& Propagator::model() const { return impl_->model; }
long double Propagator::step_s() const { return impl_->step_s; }
void Propagator::set_progress(ProgressFunction progress) { impl_->progress = std::move(progress); }

// ---------------------------------------------------------------- many orbits

std::vector<State> propagate_many(const ForceModel& model, std::span<const State> starts, const Time& to,
                                  long double step_s, unsigned threads) {
  const std::string who = "propagate_many";
  if (!(std::isfinite(step_s) && step_s > 0.0L))
    throw error(who + ": step_s = " + num(step_s) + " is not a finite number > 0");
  if (starts.empty()) return {};
  const Time& epoch = starts[0].epoch;
  for (std::size_t k = 0; k < starts.size(); ++k) {
    check_start(who + ": starts[" + std::to_string(k) + "]", starts[k]);
    if (!(starts[k].epoch == epoch) || starts[k].epoch.table() != epoch.table())
      throw error(who + ": starts[" + std::to_string(k) + "].epoch = " + starts[k].epoch.iso_utc(3) +
                  " differs from starts[0].epoch = " + epoch.iso_utc(3) + ": the orbits must share one epoch");
  }
  check_table(who, epoch, to);
  if (threads == 0) threads = std::thread::hardware_concurrency();
  if (threads == 0) threads = 1;
  if (threads > starts.size()) threads = static_cast<unsigned>(starts.size());

  const Clock clock(epoch);
  const long double x0 = clock.x_of(epoch);
  const long double x1 = clock.x_of(to);
  const long double h = x1 < x0 ? -step_s : step_s;
  std::vector<State> out(starts.size(), State{to, {}, {}});
  std::vector<std::exception_ptr> failure(threads);
  const TFORCEMODEL& m = model.library_model();

  // The orbits of one thread, stepped in lock-step: their node moments are
  // the same bits, so each moment's work is formed once for them all, in
  // the thread's cache. (Sharing one cache between the threads, formed
  // ahead of each step behind barriers, was measured slower from 8 threads
  // on: 415 against 531 orbits/s on 14.)
  const auto work = [&](unsigned part) {
    const std::size_t first = starts.size() * part / threads;
    const std::size_t last = starts.size() * (part + 1) / threads;
    try {
      TMOMENTCACHE cache;
      std::vector<Flight> flights(last - first);
      std::vector<std::string> names;  // for the messages, formed once
      for (std::size_t k = first; k < last; ++k) {
        flights[k - first].start(starts[k], x0, m, cache, clock);
        names.push_back(who + ": orbit " + std::to_string(k));
      }
      // Every flight has the same clock, so the first one's decides.
      while (flights.front().short_of(x1, h)) {
        for (std::size_t k = first; k < last; ++k) flights[k - first].step(h, names[k - first]);
      }
      for (std::size_t k = first; k < last; ++k) out[k] = flights[k - first].state_at(x1, to, starts[k]);
    } catch (...) {
      failure[part] = std::current_exception();
    }
  };
  if (threads == 1) {
    work(0);
  } else {
    std::vector<std::thread> pool;
    pool.reserve(threads);
    for (unsigned p = 0; p < threads; ++p) pool.emplace_back(work, p);
    for (std::thread& t : pool) t.join();
  }
  for (const std::exception_ptr& f : failure)
    if (f) std::rethrow_exception(f);
  return out;
}

}  // namespace satastro
