// One trajectory in flight, shared by the Propagator and the routines of
// many orbits: the integrator's clock (uniform across leap seconds), the
// state of an orbit in flight and the checks of a trajectory's start and
// moments.
#pragma once

#include <cmath>
#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include <satastro/error.h>
#include <satastro/force_model.h>
#include <satastro/momentfeed.h>
#include <satastro/state.h>
#include <satastro/time.h>
#include <satastro/uncontyp.h>
#include <satastro/unevprog.h>
#include <satastro/uneverim.h>
#include <satastro/unforces.h>
#include <satastro/unforsop.h>

#include "../../internal/common.h"

namespace satastro::internal {

// The defaults of a fixed step's checks: the bound of its error estimate
// and the most steps of a call.
inline constexpr long double DEFAULT_ERROR_BOUND = 1.0L;
inline constexpr long DEFAULT_STEP_LIMIT = 10000000L;
// The default bound of a fixed-step call's estimated position error, m.
inline constexpr long double DEFAULT_MAX_ERROR_M = 1000.0L;

// The integrator's clock of one trajectory: uniform days (TT seconds /
// 86400) counted from the start's UTC MJD.
//
// From 1972 on, where TAI - UTC holds whole seconds, it is x = UTC + (TAI -
// UTC at x  -  TAI - UTC at the start)/86400, so that x equals the UTC MJD
// (bit for bit) wherever no leap second lies between the start and x, and
// runs one second ahead of the UTC labels after each leap second (one
// behind before each, going back). Within a leap second the UTC MJD repeats
// the day's last second while TT runs on.
//
// Before 1972 UTC ran at a rate of its own (TT - UTC grew by 1.1 to 2.6 ms a
// day) and stepped by fractions of a second (+0.1 s seven times in
// 1963-1965, -0.1 s on 1968 February 1, +0.107758 s onto 1972): there x is
// TT less the start's TT - UTC, and UTC the table's inverse of the TT.
//
// The UTC the right-hand side is given turns the Earth (the forces' UT1 is
// UTC): within a positive step (a leap second, or a fraction of one) it is
// the count before the step, running on into the step as UT1 does (the
// frames' rule: 23:59:60.5 turns the Earth as 00:00:00.5 of the old count),
// not the repeated UTC MJD, which would turn the Earth back by the step (15"
// for a leap second).
class Clock {
 public:
  explicit Clock(const Time& start) : table_(start.table()) {
    const long double utc0 = start.mjd(Scale::UTC);
    if (utc0 >= NEWUTCMJD) {
      tai0_ = table_->tai_minus_utc(utc0, start.in_leap_second());
      d0_ = (tai0_ + TTMINUSTAI) / SECDAY;
    } else {
      d0_ = start.mjd(Scale::TT) - utc0;  // x0 = TT - d0 is the UTC MJD itself
      tai0_ = d0_ * SECDAY - TTMINUSTAI;
    }
    // The clock moments of each step, formed once: the right-hand side asks
    // for the UTC and TT of every evaluation.
    const std::vector<LeapSecond>& steps = table_->steps();
    for (std::size_t k = 1; k < steps.size(); ++k) {
      const long double cum = steps[k].tai_minus_utc_s - tai0_;
      const long double before = steps[k - 1].tai_minus_utc_s - tai0_;
      windows_.push_back({steps[k].mjd + before / SECDAY, steps[k].mjd + cum / SECDAY, cum / SECDAY, cum == 0.0L,
                          table_->tt_minus_utc_days(steps[k].mjd), before / SECDAY, before == 0.0L});
    }
    first_offset_ = (steps.front().tai_minus_utc_s - tai0_) / SECDAY;
    first_none_ = steps.front().tai_minus_utc_s == tai0_;
    new_utc_x_ = steps.front().mjd + first_offset_;
  }

  // The UTC and TT MJDs of clock moment x; utc is the one that turns the
  // Earth: within a leap second (or a fractional step before 1972) the
  // count before the step, running on.
  void at(long double x, long double& utc, long double& tt) const {
    for (std::size_t k = windows_.size(); k-- > 0;) {
      const Window& w = windows_[k];
      if (x >= w.end) {
        utc = w.none ? x : x - w.offset;
        tt = utc + table_->tt_minus_utc_days(utc);
        return;
      }
      if (x >= w.begin) {  // within the leap second: TT - UTC is the new one
        tt = (x - w.offset) + w.delta_after;
        utc = w.none_before ? x : x - w.offset_before;
        return;
      }
    }
    if (x >= new_utc_x_) {
      utc = first_none_ ? x : x - first_offset_;
      tt = utc + table_->tt_minus_utc_days(utc);
      return;
    }
    tt = x + d0_;
    utc = old_utc(tt);
  }

  // The clock moment of a Time of the same table.
  long double x_of(const Time& t) const {
    const long double utc = t.mjd(Scale::UTC);
    if (utc < NEWUTCMJD) return t.mjd(Scale::TT) - d0_;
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
  // 1972 January 1, the first day of whole seconds of TAI - UTC, and TT -
  // TAI, s.
  static constexpr long double NEWUTCMJD = 41317.0L;
  static constexpr long double TTMINUSTAI = 32.184L;

  // The UTC MJD of a TT before 1972: the fixed point of UTC = TT - (TT -
  // UTC at UTC) (TT - UTC changes by under 3e-8 s a second, so it settles
  // in a few substitutions). Inside a positive step it has none (the
  // substitution swings between the two sides): there it is the count
  // before the step, running on; inside a negative one it has two, and the
  // one after the step is the moment.
  long double old_utc(long double tt) const {
    long double d = table_->tt_minus_utc_days(tt - 40.0L / SECDAY);
    long double utc = tt - d;
    for (int k = 0; k < 8; ++k) {
      const long double dn = table_->tt_minus_utc_days(utc);
      const long double un = tt - dn;
      if (un == utc) break;
      if (dn != d && table_->tt_minus_utc_days(un) == d) {  // swinging across a step
        utc = tt - (d < dn ? d : dn);
        break;
      }
      d = dn;
      utc = un;
    }
    // A negative step at the next midnight: the UTC MJDs of its last
    // fraction of a second name no time; the moment is the one after it.
    const long double next = std::floor(utc) + 1.0L;
    const long double dnext = table_->tt_minus_utc_days(next);
    const long double step = dnext - table_->tt_minus_utc_days(std::nextafter(next, 0.0L));
    if (step < -1.0E-6L / SECDAY && utc >= next + step) utc = tt - dnext;
    return utc;
  }

  // A step of the table on the clock: its leap second runs from begin to
  // end; from end on, UTC = x - offset (offset = the seconds stepped since
  // the start, in days; none when they are 0, and UTC is x itself), and
  // before begin UTC = x - offset_before.
  struct Window {
    long double begin, end, offset;
    bool none;
    long double delta_after;  // TT - UTC from the step on, days
    long double offset_before;
    bool none_before;
  };
  std::shared_ptr<const LeapSecondTable> table_;
  long double tai0_ = 0.0L;  // TAI - UTC at the start, s (before 1972: TT - UTC less 32.184 s)
  long double d0_ = 0.0L;    // TT - x, days
  std::vector<Window> windows_;
  long double first_offset_ = 0.0L;  // from 1972 to the first leap second
  bool first_none_ = true;
  long double new_utc_x_ = 0.0L;     // the clock moment of 1972 January 1, 0 h UTC
};

// One orbit in flight: the integrator's state, the drag diagnostics, the
// step just taken and what the right-hand side saw.
//
// Every evaluation of the right-hand side writes into it, and many orbits'
// flights stand side by side in one vector, each taken by its own thread:
// each flight has cache lines of its own (two lines of 64 bytes: the
// adjacent-line prefetch of x86 pairs them), so that no thread's writes
// evict another orbit's lines.
inline constexpr std::size_t FLIGHTALIGN = 128;
struct alignas(FLIGHTALIGN) Flight {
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

  // Whether the trajectory, stepping by h, has not yet reached clock moment
  // x: its last step ends before x and, when x is a whole number cap of
  // steps from the start (cap >= 0, exact_steps), fewer than cap steps were
  // taken (the sum of the steps' ends may fall an ulp or a few short of x).
  bool short_of(long double x, long double h, long cap = -1) const {
    return (h > 0.0L ? tend < x : tend > x) && (cap < 0 || steps < cap);
  }

  // The state at clock moment x inside the last step (or the start).
  State state_at(long double x, const Time& t, const State& start) const {
    if (steps == 0) return State{t, start.position, start.velocity};
    TVECT3 r, v;
    CLCVECTFROMPOLINOMX(ever, (x - tbeg) * SECDAY, rbeg, vbeg, r, v);
    return State{t, from_lib(r), from_lib(v)};
  }
};

// Throws satastro::error naming who for a start that is not finite.
void check_start(const std::string& who, const State& s);
// A start checked and carried into the fixed system (an inertial frame's
// converted, an Earth-fixed one's refused naming its frame).
State fixed_start(const std::string& who, const State& s);
// Starts in the fixed system: starts itself when all are, else a copy in
// store with the inertial ones converted.
std::span<const State> fixed_starts(std::span<const State> starts, std::vector<State>& store);

// A start below the reference ellipsoid is refused as the first step would
// refuse it, also when no step is taken.
void check_height(const std::string& who, const State& s);

// Throws satastro::error when t has another leap-second table than start.
void check_table(const std::string& who, const Time& start, const Time& t);

// The moments at on the clock of a trajectory from epoch, into xs; their
// direction from the epoch (1, -1, or 0 when all are the epoch). Throws when
// a moment has another leap-second table or runs against the order of the
// ones before it.
int clock_moments(const std::string& who, const Clock& clock, const Time& epoch, std::span<const Time> at,
                  std::vector<long double>& xs);

// The number of steps from x0 until a step's end reaches x1: the moments
// the steps end at, formed as POSVELEVERGRATORX forms them (up to 10^8
// steps; beyond, the quotient).
long planned_steps(long double x0, long double x1, long double step_s);

// The number of fixed steps of step_s seconds from x0 to x1 when the span
// is a whole number of them, to the rounding of the clock moments (a few
// ulps of x, about 1e-9 s): the moment is reached at the end of that step,
// and no further step is taken for the ulps that the sum of the steps' ends
// may lack. -1 when the span is not a whole number of steps, or the steps
// are too short for the rounding to be told from a part of a step.
long exact_steps(long double x0, long double x1, long double step_s);

// The library's model of a trajectory from start: the model's own, or,
// for Harris-Priester with its exponent by inclination, a copy in local
// with the exponent of the start's orbit plane (2 below 45 degrees or above
// 135, 6 between).
bool model_by_start(const TFORCEMODEL& m);
const TFORCEMODEL& model_for(const TFORCEMODEL& m, const State& start, TFORCEMODEL& local);

static_assert(alignof(Flight) == FLIGHTALIGN && sizeof(Flight) % FLIGHTALIGN == 0,
              "a flight must own its cache lines: no two orbits' flights may share one");

}  // namespace satastro::internal
