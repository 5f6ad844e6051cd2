#include <satastro/propagator.h>
#include <satastro/trajectory.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

#include <satastro/momentfeed.h>
#include <satastro/uncontyp.h>
#include <satastro/unevprog.h>
#include <satastro/uneverim.h>
#include <satastro/unforatm.h>
#include <satastro/unforces.h>
#include <satastro/unforkep.h>
#include <satastro/unforsop.h>
#include <satastro/unharmcs.h>
#include <satastro/unmathfn.h>

#include "internal/common.h"
#include "internal/elements.h"

namespace satastro {

namespace {

using internal::from_lib;
using internal::num;
using internal::require_finite;
using internal::to_lib;

// The defaults of a fixed step's checks: the bound of its error estimate
// and the most steps of a call.
constexpr long double DEFAULT_ERROR_BOUND = 1.0L;
constexpr long DEFAULT_STEP_LIMIT = 10000000L;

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
  long evals = 0;              // right-hand-side evaluations of the trajectory
  long double largest = 0.0L;  // the largest error estimate of a step
  long double bound = 0.0L;    // the bound of a fixed step's estimate
  long total = 0;              // the fixed steps the trajectory takes, for the messages
  int call = 0;                // the evaluation of the step under way, 0 to 28 (fixed steps)
  bool adaptive = false;       // heights from the accepted polynomial, not in the passes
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
    evals = 0;
    largest = 0.0L;
    bound = DEFAULT_ERROR_BOUND;
    total = 0;
  }

  // The evaluations of a step: the start, then four passes over the seven
  // nodes. The heights are taken at the start and in the last pass, whose
  // node states are the converged ones; the first passes predict the nodes
  // from a rougher polynomial (about 1 km off at a 130 km perigee in 600 s
  // steps), which is not the trajectory.
  static constexpr int FIRSTOFLASTPASS = 1 + 3 * 7;

  static void rhs(void* context, long double x, const TVECT3& rc, const TVECT3& vc, TVECT3& force) {
    Flight& f = *static_cast<Flight*>(context);
    ++f.evals;
    if (!f.adaptive && (f.call == 0 || f.call >= FIRSTOFLASTPASS)) {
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

  void height(long double x, const TVECT3& r) {
    const long double h = TOGETFLYHEIGHT(r);
    if (h < lowest) lowest = h;
    if (h < 0.0L && !entered) {
      entered = true;
      entered_x = x;
      entered_h = h;
    }
  }

  // One step of h seconds; throws when the orbit entered the Earth, the
  // state is no longer finite, the clock did not advance, or the step's
  // error estimate exceeds bound.
  void step(long double h, const std::string& who) {
    const long double before = tend;
    call = 0;
    adaptive = false;
    POSVELEVERGRATORX(ever, TRIGHTHAND{&Flight::rhs, this}, h, tbeg, rbeg, vbeg, tend, rend, vend);
    ++steps;
    // The estimate first: a step far too long gives wild nodes, below the
    // ground or not finite, whose messages would hide the cause.
    const long double e = EVERSTEPERROR(ever, h);
    if (e > largest || std::isnan(e)) largest = e;
    if (e > bound || std::isnan(e))
      throw error(who + ": step " + std::to_string(steps) + " of " + std::to_string(total) + " (from " +
                  clock->time_of(tbeg).iso_utc(3) + ", step_s = " + num(std::fabs(h)) +
                  " s) has an error estimate of " + num(e) + ", above the bound " + num(bound) +
                  ": the step is too long for the orbit; take a shorter step or adaptive steps (a Tolerance)");
    checked(h, before, who);
  }

  // One adaptive step, trying next seconds (the step proposed after it on
  // return); throws as step, and when the step was held at the smallest
  // one with its estimate above the tolerance.
  void step_adaptive(const TEVERADAPT& control, long double& next, const std::string& who) {
    const long double before = tend;
    adaptive = true;
    TEVERADAPTINFO info;
    POSVELEVERADAPTX(ever, TRIGHTHAND{&Flight::rhs, this}, control, next, tbeg, rbeg, vbeg, tend, rend, vend,
                     info);
    ++steps;
    // The heights at the converged nodes and the end.
    TVECT3 r, v;
    for (int i = 2; i <= 8; ++i) {
      CLCVECTFROMPOLINOMX(ever, ever.DIFT[i], rbeg, vbeg, r, v);
      height(tbeg + ever.DIFD[i], r);
    }
    height(tend, rend);
    const long double h = (tend - tbeg) * SECDAY;
    checked(h, before, who);
    if (info.ERROR > largest || std::isnan(info.ERROR)) largest = info.ERROR;
    if (info.ATMIN)
      throw error(who + ": the step from " + clock->time_of(tbeg).iso_utc(3) + " has an error estimate of " +
                  num(info.ERROR) + " at the smallest step, min_step_s = " + num(control.HMIN) +
                  " s, above the tolerance " + num(control.TOL));
  }

  void checked(long double h, long double before, const std::string& who) {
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

// The moments of the fixed steps of h seconds from clock moment x0 towards
// x1 on clock, as the integrator forms them, for helpers or a table that
// form their work ahead (the clock copied: the function reads only its own).
TFEEDSTEPFUNC clock_step_moments(const TEVERTABLES& tables, const Clock& clock, long double x0, long double x1,
                                 long double h) {
  return EVERSTEPMOMENTS(tables, x0, x1, h, [clock](long double x) {
    TFEEDMOMENT m;
    clock.at(x, m.UTC, m.TDT);
    m.WITHTT = true;
    return m;
  });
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
  if (state.position == Vec3{0.0L, 0.0L, 0.0L})
    throw error(who + ": the position is (0, 0, 0): the state has no elements");
  if (std::isnan(pos[3])) {  // no orbital plane: at rest, or moving along the radius
    const Vec3& r = state.position;
    const Vec3& v = state.velocity;
    if (r[1] * v[2] - r[2] * v[1] != 0.0L || r[2] * v[0] - r[0] * v[2] != 0.0L || r[0] * v[1] - r[1] * v[0] != 0.0L)
      throw error(who + ": the elements of this state are not finite numbers (its values overflow)");
    if (!(pos[1] > 0.0L))
      throw error(who + ": the state is not bound (e = 1: it moves along the radius at or above the escape "
                        "speed): no ellipse");
    throw error(who + ": the angular momentum is zero (zero velocity, or motion along the radius below the escape "
                      "speed): the state falls straight, with no orbital plane");
  }
  if (!(pos[1] > 0.0L && pos[2] < 1.0L))
    throw error(who + ": the state is not bound (e = " + num(pos[2]) + "): no ellipse");
  // Near the reference plane (and in it) and on a circle the library's
  // routine divides by sin i or finds no perigee; the plane's own axes give
  // the elements there.
  if (internal::sin_inclination(state.position, state.velocity) < 1.0E-3L || pos[2] == 0.0L) {
    const auto el = internal::plane_elements(state.position, state.velocity);
    return Elements{el[0], el[1], el[2], el[3], el[4], el[5]};
  }
  const Elements el{pos[1], pos[2], pos[3], ang[1], ang[2], ang[3]};
  for (const long double x : {el.a_km, el.e, el.i_deg, el.node_deg, el.argp_deg, el.mean_anomaly_deg})
    if (!std::isfinite(x)) throw error(who + ": the elements of this state are not finite numbers (its values overflow)");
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
  if (!(area_m2 / mass_kg <= 1000.0L))
    throw error(who + ": area_m2 / mass_kg = " + num(area_m2 / mass_kg) +
                " m^2/kg is above 1000 m^2/kg (a solar sail has about 100)");
  if (!(reflectivity <= 10.0L)) throw error(who + ": reflectivity = " + num(reflectivity) + " is above 10");
  auto m = std::make_shared<TFORCEMODEL>(*model_);
  m->SATREFLCOEF = TOGETREFLVALUE(reflectivity, area_m2, mass_kg);
  return ForceModel(std::move(m));
}

namespace {

// The most area per mass of drag or radiation pressure, m^2/kg.
constexpr long double MOST_AREA_PER_MASS = 1000.0L;

}  // namespace

ForceModel ForceModel::with_drag(long double area_m2, long double mass_kg, long double cd) const {
  const std::string who = "ForceModel::with_drag";
  if (model_->CHARSELF != 'A') throw error(who + ": the model has no drag (only ForceModel::all() does)");
  if (!(std::isfinite(area_m2) && area_m2 >= 0.0L))
    throw error(who + ": area_m2 = " + num(area_m2) + " is not a finite number >= 0");
  if (!(std::isfinite(mass_kg) && mass_kg > 0.0L))
    throw error(who + ": mass_kg = " + num(mass_kg) + " is not a finite number > 0");
  if (!(std::isfinite(cd) && cd >= 0.0L && cd <= 10.0L))
    throw error(who + ": cd = " + num(cd) + " is not a drag coefficient in [0, 10]");
  const long double ratio = cd * area_m2 / mass_kg;
  if (!(ratio <= MOST_AREA_PER_MASS))
    throw error(who + ": cd area_m2 / mass_kg = " + num(ratio) + " m^2/kg is above " + num(MOST_AREA_PER_MASS) +
                " m^2/kg (a solar sail has about 100)");
  auto m = std::make_shared<TFORCEMODEL>(*model_);
  // cd/2 is 1 for the library's cd = 2: the same bits.
  m->SATBALLCOEF = TOGETBALLVALUE(area_m2, mass_kg) * (cd / 2.0L);
  return ForceModel(std::move(m));
}

ForceModel ForceModel::with_bstar(long double bstar) const {
  const std::string who = "ForceModel::with_bstar";
  if (model_->CHARSELF != 'A') throw error(who + ": the model has no drag (only ForceModel::all() does)");
  if (!(std::isfinite(bstar) && bstar >= 0.0L))
    throw error(who + ": bstar = " + num(bstar) +
                " 1/ER is not a finite number >= 0 (a negative B* has no ballistic coefficient)");
  const long double ratio = 2.0L * bstar / BSTAR_RHO0;  // cd A/m, m^2/kg
  if (!(ratio <= MOST_AREA_PER_MASS))
    throw error(who + ": bstar = " + num(bstar) + " 1/ER gives cd A/m = " + num(ratio) + " m^2/kg, above " +
                num(MOST_AREA_PER_MASS) + " m^2/kg");
  auto m = std::make_shared<TFORCEMODEL>(*model_);
  m->SATBALLCOEF = TOGETBALLVALUE(ratio, 1.0L) / 2.0L;
  return ForceModel(std::move(m));
}

ForceModel ForceModel::with_atmosphere(Atmosphere density, bool rotating, int exponent) const {
  const std::string who = "ForceModel::with_atmosphere";
  if (model_->CHARSELF != 'A') throw error(who + ": the model has no drag (only ForceModel::all() does)");
  if (density != Atmosphere::Exponential && density != Atmosphere::HarrisPriester)
    throw error(who + ": density = " + std::to_string(static_cast<int>(density)) + " is not an Atmosphere");
  if (exponent != 0 && (exponent < 2 || exponent > 6))
    throw error(who + ": exponent = " + std::to_string(exponent) + " is not 0 (by inclination) or 2 to 6");
  auto m = std::make_shared<TFORCEMODEL>(*model_);
  m->ATMMODEL = density == Atmosphere::HarrisPriester ? 'H' : 'E';
  m->ATMROTATES = rotating;
  m->HPEXPONENT = exponent;
  return ForceModel(std::move(m));
}

ForceModel ForceModel::with_shadow(bool shadow) const {
  if (model_->CHARSELF != 'A')
    throw error("ForceModel::with_shadow: the model has no radiation pressure (only ForceModel::all() does)");
  auto m = std::make_shared<TFORCEMODEL>(*model_);
  m->SHADOW = shadow;
  return ForceModel(std::move(m));
}

Atmosphere ForceModel::atmosphere() const {
  return model_->ATMMODEL == 'H' ? Atmosphere::HarrisPriester : Atmosphere::Exponential;
}
bool ForceModel::rotating_atmosphere() const { return model_->ATMROTATES; }
int ForceModel::bulge_exponent() const { return model_->HPEXPONENT; }
bool ForceModel::shadow() const { return model_->SHADOW; }

char ForceModel::selection() const { return model_->CHARSELF; }
long double ForceModel::radiation_coefficient() const { return model_->SATREFLCOEF; }
long double ForceModel::ballistic_coefficient() const { return model_->SATBALLCOEF; }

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

struct Propagator::Impl {
  ForceModel model;
  long double step_s;         // the fixed step (0: adaptive)
  Tolerance tolerance;        // the adaptive steps' settings
  long double error_bound = DEFAULT_ERROR_BOUND;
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
      if (hs.k > 0 && (d > 0 ? x > xupto : (d < 0 ? x < xupto : true))) return true;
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
    const bool clipped = d > 0 ? flight.tend > xlast : flight.tend < xlast;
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
  std::vector<State> run(const State& start, std::span<const Time> at, const std::string& who,
                         const std::function<void(std::size_t, const State&)>* each = nullptr) {
    check_start(who, start);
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
    cache.CLEAR();
    flight.start(start, x0, model_for(model.library_model(), start, local_model), cache, clock);
    flight.bound = error_bound;
    flight.total = total;
    stopped = false;
    const TEVERADAPT ctl = control();
    long double next = h * (adaptive ? first_step(start) : 1.0L);
    if (progress) progress(0, total);
    const long double xlast = xs.empty() ? x0 : xs.back();
    const Time tlast = at.empty() ? start.epoch : at.back();
    Handlers hs{0, start.epoch};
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
      while (!stopped && flight.short_of(x, h)) {
        if (!adaptive) {
          flight.step(h, who);
        } else {
          if (flight.steps >= step_limit)
            throw error(who + ": " + std::to_string(flight.steps) + " adaptive steps reach only " +
                        clock.time_of(flight.tend).iso_utc(3) + ", the limit of steps (set_step_limit)");
          flight.step_adaptive(ctl, next, who);
          // The steps to go at the step proposed.
          const long double rest = std::ceil(std::fabs(xs.back() - flight.tend) * SECDAY / std::fabs(next));
          total = flight.steps + (flight.short_of(xs.back(), h) && rest < 1.0E15L ? static_cast<long>(rest) : 0L);
        }
        if (progress) progress(flight.steps, total);
        after_step(clock, start, direction, xlast, tlast, hs);
      }
      if (stopped && (direction > 0 ? x > stop_x : x < stop_x)) break;
      if (each) (*each)(k, flight.state_at(x, at[k], start));
      else out.push_back(flight.state_at(x, at[k], start));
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

// ---------------------------------------------------------------- many orbits

namespace {

std::vector<State> many(const ForceModel& model, std::span<const State> starts, const Time& to, long double step_s,
                        unsigned threads, const std::atomic<bool>* cancel);

}  // namespace

std::vector<State> propagate_many(const ForceModel& model, std::span<const State> starts, const Time& to,
                                  long double step_s, unsigned threads) {
  return many(model, starts, to, step_s, threads, nullptr);
}

std::vector<State> propagate_many(const ForceModel& model, std::span<const State> starts, const Time& to,
                                  long double step_s, unsigned threads, const std::atomic<bool>& cancel) {
  return many(model, starts, to, step_s, threads, &cancel);
}

namespace {

// Runs work(p) for p = 0 .. parts - 1 on threads of their own; the parts
// whose thread the system does not start run on this thread, by here(p)
// (work(p) when null).
template <class WORK>
void on_threads(unsigned parts, const WORK& work, const std::function<void(unsigned)>& here) {
  if (parts == 1) {
    work(0U);
    return;
  }
  std::vector<std::thread> pool;
  pool.reserve(parts);
  unsigned started = 0;
  try {
    for (; started < parts; ++started) pool.emplace_back(work, started);
  } catch (const std::system_error&) {
  }
  for (unsigned p = started; p < parts; ++p) here ? here(p) : work(p);
  for (std::thread& t : pool) t.join();
}

// n orbits of one clock and one step, taken one at a time by up to threads
// threads, a window of steps after another (total steps in all). Each
// window's moment work is formed first, by all the threads, into a table
// that every orbit reads (with_table): a moment's work is formed once for
// all the orbits, as in lock-step, while no thread waits for another
// orbit's step, as with an orbit at a time (on 15 threads, 16 orbits 1.62
// times the threads of one orbit each, where lock-stepped parts gave 0.92;
// 1024 orbits 1.45 to 1.71 times, as the lock-stepped batches within the
// noise). The orbits are held CHUNK at a time, so that memory does not
// grow with their number.
//   window(k, flight, cache, w0, count): orbit k's steps w0 .. w0 + count - 1
//     on the thread's cache (the flight started by it when w0 = 0); false
//     when the orbit is done (ended or failed);
//   stopped(k): whether orbit k is not to be taken further; when
//     stopped(c0), no orbit from c0 on is, and the windows end;
//   chunk(c0, flights): after the last window of orbits c0 .. .
template <class WINDOWF, class STOPPEDF, class CHUNKF>
void run_windows(std::size_t n, unsigned threads, long total, bool with_table, const std::function<TFEEDSTEPFUNC()>& step_moments,
                 const WINDOWF& window, const STOPPEDF& stopped, const CHUNKF& chunk) {
  constexpr long WINDOW = 256;         // steps: the table of a window, 2048 moments
  constexpr std::size_t CHUNK = 4096;  // orbits
  TMOMENTTABLE table;
  for (std::size_t c0 = 0; c0 < n && !stopped(c0); c0 += CHUNK) {
    const std::size_t c1 = std::min(n, c0 + CHUNK);
    std::vector<Flight> flights(c1 - c0);
    std::vector<char> ended(c1 - c0, 0);
    TFEEDSTEPFUNC steps = with_table ? step_moments() : TFEEDSTEPFUNC{};
    for (long w0 = 0; w0 < total && !stopped(c0); w0 += WINDOW) {
      const long count = std::min(WINDOW, total - w0);
      if (with_table) {
        table.SETSTEPS(steps, w0, count);
        const long moments = table.MOMENTS();
        const unsigned parts = static_cast<unsigned>(std::clamp<long>(moments / NFEEDNODES, 1, threads));
        on_threads(parts, [&](unsigned p) { table.FORM(moments * p / parts, moments * (p + 1) / parts); }, nullptr);
      }
      std::atomic<std::size_t> next{c0};
      on_threads(static_cast<unsigned>(std::min<std::size_t>(threads, c1 - c0)), [&](unsigned) {
        TMOMENTCACHE cache;
        cache.TABLE = with_table ? &table : nullptr;
        for (std::size_t k = next++; k < c1; k = next++) {
          if (ended[k - c0] || stopped(k)) continue;
          cache.TABLEAT = w0;
          if (!window(k, flights[k - c0], cache, w0, count)) ended[k - c0] = 1;
        }
      }, nullptr);
    }
    chunk(c0, flights);
  }
}

std::vector<State> many(const ForceModel& model, std::span<const State> starts, const Time& to, long double step_s,
                        unsigned threads, const std::atomic<bool>* cancel) {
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
  for (std::size_t k = 0; k < starts.size(); ++k) check_height(who + ": orbit " + std::to_string(k), starts[k]);
  if (threads == 0) threads = std::thread::hardware_concurrency();
  if (threads == 0) threads = 1;
  threads = std::min(threads, std::max(256U, std::thread::hardware_concurrency()));
  const std::size_t n = starts.size();

  const Clock clock(epoch);
  const long double x0 = clock.x_of(epoch);
  const long double x1 = clock.x_of(to);
  const long double h = x1 < x0 ? -step_s : step_s;
  const long total = planned_steps(x0, x1, step_s);
  if (total > DEFAULT_STEP_LIMIT)
    throw error(who + ": step_s = " + num(step_s) + " s would take " + std::to_string(total) + " steps to reach " +
                to.iso_utc(3) + ", more than the limit of " + std::to_string(DEFAULT_STEP_LIMIT) + " steps");
  std::vector<State> out(n, State{to, {}, {}});
  const TFORCEMODEL& m = model.library_model();

  // The first failure by the orbits' order (each batch's first orbit).
  std::mutex failing;
  std::atomic<std::size_t> first_failed{n};
  std::exception_ptr failure;
  const auto fail = [&](std::size_t first) {
    const std::lock_guard<std::mutex> hold(failing);
    if (first < first_failed.load()) {
      first_failed.store(first);
      failure = std::current_exception();
    }
  };
  const auto step_moments = [&] { return clock_step_moments(EVERTABLES, clock, x0, x1, h); };

  // The orbits [first, last) stepped in lock-step on one cache: their node
  // moments are the same bits, so each moment's work is formed once for
  // them all (or taken from a feed, as reader `reader`).
  const auto batch = [&](std::size_t first, std::size_t last, TMOMENTFEED* feed, int reader) {
    try {
      TMOMENTCACHE cache;
      cache.FEED = feed;
      cache.FEEDREADER = reader;
      std::vector<Flight> flights(last - first);
      std::vector<TFORCEMODEL> local(last - first);  // a model per orbit where its start decides
      std::vector<std::string> names;  // for the messages, formed once
      for (std::size_t k = first; k < last; ++k) {
        flights[k - first].start(starts[k], x0, model_for(m, starts[k], local[k - first]), cache, clock);
        flights[k - first].total = total;
        names.push_back(who + ": orbit " + std::to_string(k));
      }
      // Every flight has the same clock, so the first one's decides.
      while (flights.front().short_of(x1, h)) {
        if (cancel != nullptr && cancel->load(std::memory_order_relaxed)) throw cancelled_error(who + ": cancelled");
        for (std::size_t k = first; k < last; ++k) flights[k - first].step(h, names[k - first]);
      }
      for (std::size_t k = first; k < last; ++k) out[k] = flights[k - first].state_at(x1, to, starts[k]);
    } catch (...) {
      fail(first);
    }
    if (feed != nullptr) feed->LEAVE(reader);
  };

  if (n < threads && m.CHARSELF != 'P' && total >= 16) {
    // Fewer orbits than threads: an orbit a thread, and the spare threads
    // (up to three) form the moment work of the steps for all of them.
    TMOMENTFEED feed(step_moments(), 8, static_cast<int>(n), static_cast<int>(std::min<std::size_t>(3, threads - n)));
    // An orbit whose thread is not started leaves the feed at once (the
    // others must not wait for it) and runs here on its own.
    on_threads(static_cast<unsigned>(n), [&](unsigned k) { batch(k, k + 1, &feed, static_cast<int>(k)); },
               [&](unsigned k) {
                 feed.LEAVE(static_cast<int>(k));
                 batch(k, k + 1, nullptr, 0);
               });
  } else {
    // As many orbits as threads or more: the orbits in turn, window by
    // window, on a table of each window's moment work (run_windows).
    std::vector<std::unique_ptr<TFORCEMODEL>> local(n);
    run_windows(
        n, threads, total, m.CHARSELF != 'P', step_moments,
        [&](std::size_t k, Flight& f, TMOMENTCACHE& cache, long w0, long count) {
          try {
            if (w0 == 0) {
              if (model_by_start(m)) local[k] = std::make_unique<TFORCEMODEL>();
              f.start(starts[k], x0, local[k] ? model_for(m, starts[k], *local[k]) : m, cache, clock);
              f.total = total;
            }
            f.cache = &cache;
            const std::string name = who + ": orbit " + std::to_string(k);
            for (long j = 0; j < count && f.short_of(x1, h); ++j) {
              if (cancel != nullptr && cancel->load(std::memory_order_relaxed))
                throw cancelled_error(who + ": cancelled");
              f.step(h, name);
            }
            return true;
          } catch (...) {
            fail(k);
            return false;
          }
        },
        // An orbit after one that failed is not taken further (that one
        // has ended): the call reports the first failure by the orbits'
        // order.
        [&](std::size_t k) { return k >= first_failed.load(); },
        [&](std::size_t c0, std::vector<Flight>& flights) {
          if (c0 >= first_failed.load()) return;
          for (std::size_t k = c0; k < c0 + flights.size(); ++k) out[k] = flights[k - c0].state_at(x1, to, starts[k]);
        });
  }
  if (failure) std::rethrow_exception(failure);
  return out;
}

}  // namespace

std::vector<OrbitRun> ephemeris_many(std::span<const ForceModel> models, std::span<const State> starts,
                                     std::span<const Time> at, long double step_s, unsigned threads,
                                     const std::function<void(std::size_t, std::size_t, const State&)>& each,
                                     long double error_bound) {
  const std::string who = "ephemeris_many";
  // The messages of an orbit's failure are those of its own Propagator.
  const std::string orbit_who = "Propagator::ephemeris";
  if (!(std::isfinite(step_s) && step_s > 0.0L))
    throw error(who + ": step_s = " + num(step_s) + " is not a finite number > 0");
  if (!(error_bound > 0.0L))
    throw error(who + ": error_bound = " + num(error_bound) + " is not a number > 0");
  const std::size_t n = starts.size();
  if (models.size() != 1 && models.size() != n)
    throw error(who + ": " + std::to_string(models.size()) + " models for " + std::to_string(n) +
                " orbits: give one model, or one for each orbit");
  if (n == 0) return {};
  const Time& epoch = starts[0].epoch;
  for (std::size_t k = 0; k < n; ++k)
    if (!(starts[k].epoch == epoch) || starts[k].epoch.table() != epoch.table())
      throw error(who + ": starts[" + std::to_string(k) + "].epoch = " + starts[k].epoch.iso_utc(3) +
                  " differs from starts[0].epoch = " + epoch.iso_utc(3) + ": the orbits must share one epoch");
  if (threads == 0) threads = std::thread::hardware_concurrency();
  if (threads == 0) threads = 1;
  threads = std::min(threads, std::max(256U, std::thread::hardware_concurrency()));
  std::vector<OrbitRun> runs(n);

  // What every orbit's Propagator would refuse alike: the moments and the
  // steps, checked as Propagator::ephemeris checks them.
  const Clock clock(epoch);
  const long double x0 = clock.x_of(epoch);
  std::vector<long double> xs;
  long double h = step_s;
  long total = 0;
  try {
    const int direction = clock_moments(orbit_who, clock, epoch, at, xs);
    h = direction < 0 ? -step_s : step_s;
    if (direction != 0 && x0 + h / SECDAY == x0)
      throw error(orbit_who + ": step_s = " + num(step_s) + " s is too small to advance the moment");
    total = xs.empty() ? 0 : planned_steps(x0, xs.back(), step_s);
    if (total > DEFAULT_STEP_LIMIT)
      throw error(orbit_who + ": step_s = " + num(step_s) + " s would take " + std::to_string(total) +
                  " steps to reach " + at.back().iso_utc(3) + ", more than the limit of " +
                  std::to_string(DEFAULT_STEP_LIMIT) + " steps: take a longer step or adaptive steps (a Tolerance)");
  } catch (const std::exception&) {
    for (OrbitRun& r : runs) r.failure = std::current_exception();
    return runs;
  }

  // Each orbit's own start checks, and the model it is integrated with.
  std::vector<const TFORCEMODEL*> model_of(n);
  std::vector<std::unique_ptr<TFORCEMODEL>> local(n);
  bool with_table = false;
  for (std::size_t k = 0; k < n; ++k) {
    const TFORCEMODEL& m = models[models.size() == 1 ? 0 : k].library_model();
    try {
      check_start(orbit_who, starts[k]);
      check_height(orbit_who, starts[k]);
    } catch (const std::exception&) {
      runs[k].failure = std::current_exception();
      continue;
    }
    if (model_by_start(m)) local[k] = std::make_unique<TFORCEMODEL>();
    model_of[k] = local[k] ? &model_for(m, starts[k], *local[k]) : &m;
    if (m.CHARSELF != 'P') with_table = true;
  }

  std::vector<std::size_t> next_out(n, 0);  // each orbit's next moment
  std::mutex failing;
  std::exception_ptr callback_failure;  // thrown by each: ends the call
  std::atomic<bool> abort{false};
  // The states of the moments reached, then a step, until the window's
  // steps are taken (true) or the orbit is done (false), as
  // Propagator::ephemeris takes them.
  const auto advance = [&](std::size_t k, Flight& f, long count) {
    for (long j = 0;; ++j) {
      for (std::size_t& o = next_out[k]; o < xs.size() && !f.short_of(xs[o], h); ++o) {
        const State st = f.state_at(xs[o], at[o], starts[k]);
        try {
          each(k, o, st);
        } catch (...) {
          const std::lock_guard<std::mutex> hold(failing);
          if (!callback_failure) callback_failure = std::current_exception();
          abort = true;
          return false;
        }
      }
      if (next_out[k] == xs.size()) return false;
      if (j == count) return true;
      f.step(h, orbit_who);
    }
  };
  const auto finish = [&](std::size_t k, const Flight& f) {
    runs[k].steps = f.steps;
    runs[k].largest_error_estimate = f.largest;
  };
  run_windows(
      n, threads, total, with_table,
      [&] { return clock_step_moments(EVERTABLES, clock, x0, xs.empty() ? x0 : xs.back(), h); },
      [&](std::size_t k, Flight& f, TMOMENTCACHE& cache, long w0, long count) {
        if (runs[k].failure) return false;
        try {
          if (w0 == 0) {
            f.start(starts[k], x0, *model_of[k], cache, clock);
            f.bound = error_bound;
            f.total = total;
          }
          f.cache = &cache;
          return advance(k, f, count);
        } catch (...) {
          runs[k].failure = std::current_exception();
          return false;
        }
      },
      [&](std::size_t) { return abort.load(); },
      [&](std::size_t c0, std::vector<Flight>& flights) {
        // An orbit the planned steps left short of its last moment (none,
        // as the steps are counted as the integrator forms them) goes on
        // here on a cache of its own.
        TMOMENTCACHE own;
        for (std::size_t k = c0; k < c0 + flights.size(); ++k) {
          Flight& f = flights[k - c0];
          if (!abort.load() && !runs[k].failure && next_out[k] < xs.size()) {
            try {
              if (total == 0) {
                f.start(starts[k], x0, *model_of[k], own, clock);
                f.bound = error_bound;
              }
              f.cache = &own;
              while (advance(k, f, 1)) {
              }
            } catch (...) {
              runs[k].failure = std::current_exception();
            }
          }
          finish(k, f);
        }
      });
  if (callback_failure) std::rethrow_exception(callback_failure);
  return runs;
}

}  // namespace satastro
