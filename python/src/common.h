// What the rooms of the compiled module share: the moments (one Time or an
// array of them), their pickles, the force model as it was made and the
// propagator behind its lock, the record types, and each room's binder.
// Every folder of the typed layer is one source file python/src/FOLDER.cpp
// with the binders of its rooms (bind_NAME), called from the module
// definition in bindings.cpp in the order of the types they need.
#pragma once

#include <satastro/astro.h>
#include <satastro/error.h>
#include <satastro/propagator.h>
#include <satastro/sgp4.h>
#include <satastro/time.h>
#include <satastro/tle.h>

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "ld.h"

namespace satastro_py {

using satastro::ForceModel;
using satastro::LeapSecondTable;
using satastro::Scale;
using satastro::State;
using satastro::Time;
using TablePtr = std::shared_ptr<const LeapSecondTable>;

// ---------------------------------------------------------------- moments

/// One moment or an array of them. The library's Time is one moment; an
/// array of moments is a vector of them, and every function of a Time maps
/// over it.
struct Times {
  std::vector<Time> v;
  bool scalar = true;

  static Times one(Time t) { return Times{{std::move(t)}, true}; }
  static Times many(std::vector<Time> v) { return Times{std::move(v), false}; }
  const Time& only(const char* what) const {
    if (!scalar) type_error(std::string(what) + ": expected one moment, got a Time of " + std::to_string(v.size()));
    return v.front();
  }
  std::size_t size() const { return v.size(); }
};

inline TablePtr table_arg(const std::optional<TablePtr>& table) { return table ? *table : nullptr; }

// A real result per moment: a longdouble scalar or an (n,) array.
template <class F>
py::object per_moment(const Times& t, F&& f) {
  if (t.scalar) return ld(f(t.v.front()));
  LdArray out = ld_array({static_cast<py::ssize_t>(t.size())});
  LD* p = out.mutable_data();
  {
    py::gil_scoped_release release;
    for (std::size_t k = 0; k < t.size(); ++k) p[k] = f(t.v[k]);
  }
  return py::object(std::move(out));
}

// A vector per moment: (3,) or (n, 3).
template <class F>
py::object vec_per_moment(const Times& t, F&& f) {
  if (t.scalar) return vec(f(t.v.front()));
  std::vector<Vec> out(t.size());
  {
    py::gil_scoped_release release;
    for (std::size_t k = 0; k < t.size(); ++k) out[k] = f(t.v[k]);
  }
  return vecs(out);
}


/// The table of a source name, for unpickling.
TablePtr table_of_source(const std::string& source);
/// The pickle of moments, and back.
py::tuple pickle_times(const Times& t);
Times unpickle_times(const py::tuple& state);
/// The pickle of a state.
py::tuple pickle_state(const State& s);


/// A force model with the way it was made, so that a pickle rebuilds the
/// same coefficients: the base model, then radiation pressure, then drag.
struct Forces {
  ForceModel model;
  char base;
  std::optional<std::array<LD, 3>> radiation;  // reflectivity, area, mass
  std::optional<std::array<LD, 2>> drag;       // area, mass

  static Forces of_base(char base) {
    switch (base) {
      case 'P': return Forces{ForceModel::central(), 'P', {}, {}, 2.0L, {}, 0, 0, false, false};
      case 'H': return Forces{ForceModel::geopotential(), 'H', {}, {}, 2.0L, {}, 0, 0, false, false};
      case 'A': return Forces{ForceModel::all(), 'A', {}, {}, 2.0L, {}, 0, 0, false, false};
    }
    throw py::value_error(std::string("ForceModel: no base model '") + base + "'");
  }
  Forces with_radiation(LD r, LD area, LD mass) const {
    Forces f = *this;
    f.model = model.with_radiation_pressure(r, area, mass);
    f.radiation = std::array<LD, 3>{r, area, mass};
    return f;
  }
  Forces with_drag(LD area, LD mass, LD cd = 2.0L) const {
    Forces f = *this;
    f.model = model.with_drag(area, mass, cd);
    f.drag = std::array<LD, 2>{area, mass};
    f.cd = cd;
    f.bstar.reset();
    return f;
  }
  Forces with_bstar(LD b) const {
    Forces f = *this;
    f.model = model.with_bstar(b);
    f.bstar = b;
    f.drag.reset();
    return f;
  }
  Forces with_atmosphere(int density, bool rotating, int exponent) const {
    Forces f = *this;
    f.model = model.with_atmosphere(static_cast<satastro::Atmosphere>(density), rotating, exponent);
    f.atmosphere = density;
    f.rotating = rotating;
    f.exponent = exponent;
    return f;
  }
  Forces with_shadow(bool on) const {
    Forces f = *this;
    f.model = model.with_shadow(on);
    f.shadow = on;
    return f;
  }
  // The drag coefficient, the B* drag, the atmosphere and the shadow as
  // set (for the pickle and the repr).
  LD cd = 2.0L;
  std::optional<LD> bstar;
  int atmosphere = 0, exponent = 0;
  bool rotating = false, shadow = false;
};

inline py::tuple pickle_forces(const Forces& f) {
  py::object r = py::none(), d = py::none(), b = py::none();
  if (f.radiation) r = py::make_tuple(ld_bytes((*f.radiation)[0]), ld_bytes((*f.radiation)[1]), ld_bytes((*f.radiation)[2]));
  if (f.drag) d = py::make_tuple(ld_bytes((*f.drag)[0]), ld_bytes((*f.drag)[1]), ld_bytes(f.cd));
  if (f.bstar) b = ld_bytes(*f.bstar);
  return py::make_tuple(std::string(1, f.base), r, d, py::make_tuple(b, f.atmosphere, f.rotating, f.exponent, f.shadow));
}

inline Forces unpickle_forces(const py::tuple& s) {
  if (s.size() != 3 && s.size() != 4) throw py::value_error("ForceModel: a bad pickle");
  Forces f = Forces::of_base(s[0].cast<std::string>().at(0));
  if (!s[1].is_none()) {
    const py::tuple r = s[1].cast<py::tuple>();
    f = f.with_radiation(ld_from_bytes(r[0]), ld_from_bytes(r[1]), ld_from_bytes(r[2]));
  }
  if (!s[2].is_none()) {
    const py::tuple d = s[2].cast<py::tuple>();
    f = f.with_drag(ld_from_bytes(d[0]), ld_from_bytes(d[1]), d.size() > 2 ? ld_from_bytes(d[2]) : 2.0L);
  }
  if (s.size() == 4) {
    const py::tuple o = s[3].cast<py::tuple>();
    if (o.size() != 5) throw py::value_error("ForceModel: a bad pickle");
    if (!o[0].is_none()) f = f.with_bstar(ld_from_bytes(o[0]));
    if (o[1].cast<int>() != 0 || o[2].cast<bool>() || o[3].cast<int>() != 0)
      f = f.with_atmosphere(o[1].cast<int>(), o[2].cast<bool>(), o[3].cast<int>());
    if (o[4].cast<bool>()) f = f.with_shadow(true);
  }
  return f;
}

// ------------------------------------------------------------- signals

/// Thrown from inside a long call when a Python signal handler raised (its
/// exception is then set in the calling thread's state). Not a
/// std::exception, so that no catch of the library turns it into a message.
struct Interrupted {};

/// Python's signal handlers (Ctrl-C's KeyboardInterrupt) run from a long
/// call on the calling thread while the GIL is released: poll() takes the
/// GIL at most once every 50 ms to run them, and throws Interrupted once
/// one raised. Off the main thread the handlers never run (Python runs them
/// on its main thread only) and poll costs a clock reading.
class SignalPoll {
 public:
  void poll() {
    const auto now = std::chrono::steady_clock::now();
    if (now < next_) return;
    next_ = now + std::chrono::milliseconds(50);
    bool raised = false;
    {
      py::gil_scoped_acquire acquire;
      raised = PyErr_CheckSignals() != 0;
    }
    if (raised) throw Interrupted{};
  }

 private:
  std::chrono::steady_clock::time_point next_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(50);
};

/// Runs f() with the GIL released (f polls a SignalPoll); the exception of
/// a signal handler that raised is raised from here.
template <class F>
auto interruptible(F&& f) -> decltype(f()) {
  try {
    py::gil_scoped_release release;
    return f();
  } catch (const Interrupted&) {
    throw py::error_already_set();
  }
}

/// Runs f() on a thread of its own with the GIL released while the calling
/// thread watches for a signal, taking the GIL for a moment every 50 ms; on
/// one, cancel is set (f stops between its steps: it throws
/// satastro::cancelled_error or returns early), the thread is joined and the
/// handler's exception is raised. An exception of f is thrown from here.
/// Where no thread can be started, f runs here without the watch.
inline void watched(std::atomic<bool>& cancel, const std::function<void()>& f) {
  std::exception_ptr failure;
  bool interrupted = false;
  {
    py::gil_scoped_release release;
    std::mutex m;
    std::condition_variable cv;
    bool done = false;
    const auto run = [&] {
      try {
        f();
      } catch (...) {
        failure = std::current_exception();
      }
      std::lock_guard<std::mutex> l(m);
      done = true;
      cv.notify_all();
    };
    std::thread worker;
    try {
      worker = std::thread(run);
    } catch (const std::system_error&) {
    }
    if (!worker.joinable()) {
      run();
    } else {
      std::unique_lock<std::mutex> l(m);
      while (!cv.wait_for(l, std::chrono::milliseconds(50), [&] { return done; })) {
        l.unlock();
        {
          py::gil_scoped_acquire acquire;
          interrupted = PyErr_CheckSignals() != 0;
        }
        l.lock();
        if (interrupted) {
          cancel = true;
          break;
        }
      }
      cv.wait(l, [&] { return done; });
      l.unlock();
      worker.join();
    }
  }
  if (interrupted) throw py::error_already_set();
  if (failure) std::rethrow_exception(failure);
}

/// A propagator and its lock: one trajectory at a time, whichever Python
/// thread calls (the GIL is released while it runs); a handler of the call
/// that reaches the propagator again (a call, a new handler) is refused too.
struct PyPropagator {
  PyPropagator(const Forces& f, LD step) : forces(f), p(f.model, step) { install_progress(); }
  PyPropagator(const Forces& f, satastro::Tolerance t) : forces(f), p(f.model, t) { install_progress(); }
  Forces forces;
  satastro::Propagator p;
  std::mutex busy;
  /// The user's progress function (set_progress), called under the GIL.
  std::shared_ptr<py::object> progress;
  /// The signal poll of the running call (null between calls).
  SignalPoll* poll = nullptr;

  /// The progress function of every call: the signal poll, then the user's.
  void install_progress() {
    p.set_progress([this](long done, long total) {
      if (poll != nullptr) poll->poll();
      if (progress) {
        py::gil_scoped_acquire acquire;
        (*progress)(done, total);
      }
    });
  }

  /// Runs f() (a call of p) with the GIL released and signals polled after
  /// each step; a signal handler's exception is raised from here.
  template <class F>
  auto run(F&& f) -> decltype(f()) {
    SignalPoll sp;
    poll = &sp;
    struct Reset {
      SignalPoll*& p;
      ~Reset() { p = nullptr; }
    } reset{poll};
    return interruptible(f);
  }

  std::unique_lock<std::mutex> lock() {
    std::unique_lock<std::mutex> l(busy, std::try_to_lock);
    if (!l.owns_lock()) throw py::value_error("Propagator: in use by another thread (or by a handler of its own call); make one per thread");
    return l;
  }
};

/// A Python object held by C++ code that runs without the GIL: copies share
/// it without touching its reference count, and the last one lets it go
/// under the GIL.
struct Held {
  std::shared_ptr<py::object> obj;
  explicit Held(py::object o)
      : obj(new py::object(std::move(o)), [](py::object* p) {
          py::gil_scoped_acquire acquire;
          delete p;
        }) {}
};

/// The record types (namedtuples made once at import).
extern py::handle Ecliptic, RaDec, Elements, ConditionVector;
py::handle make_record(py::module_& m, const char* name, std::vector<std::string> fields, const char* doc);

/// The sets of a sequence of Sgp4 and TwoLineElements (sgp4.cpp): errors
/// name the first bad item and how many there are.
std::vector<satastro::Sgp4> sgp4_sets(py::handle given, const std::string& who);

/// The pickle of a two-line set, and back.
py::tuple pickle_tle(const satastro::TwoLineElements& e);
satastro::TwoLineElements unpickle_tle(const py::tuple& s);

/// An error of the element k of an array argument: the library's message
/// with the index.
template <class F>
auto at_index(const char* what, std::size_t k, F&& f) -> decltype(f()) {
  try {
    return f();
  } catch (const satastro::error& e) {
    throw py::value_error(std::string(e.what()) + " (" + what + "[" + std::to_string(k) + "])");
  }
}

/// A real as text with a point whatever the C locale: fixed with 6
/// decimals, or the shortest general form of 6 digits (frames.cpp).
std::string real_text(LD x, bool fixed);
/// A vector as "[x, y, z]", each fixed with 6 decimals (frames.cpp).
std::string vec_text(const Vec& v);

// ------------------------------------------------------------ the folders
// One source per folder of the typed layer (python/src/FOLDER.cpp), each
// with the binders of its rooms, called from bind() in bindings.cpp in the
// order of the types they use.

/// LeapSecondTable and Time (time.cpp).
void bind_time(py::module_& m);
/// The astrometry of a Time and State (frames.cpp).
void bind_frames(py::module_& m);
/// Elements, condition vectors, ForceModel, Propagator and propagate_many
/// (propagation.cpp).
void bind_propagation(py::module_& m);
/// TwoLineElements, parse_tle and tle_from_state (sgp4.cpp).
void bind_tle(py::module_& m);
/// SGP4/SDP4: Sgp4, sgp4_catalogue, sgp4_error_message (sgp4.cpp).
void bind_sgp4(py::module_& m);
/// EopTable and frame_matrix with a table (time.cpp).
void bind_eop(py::module_& m);
void bind_data(py::module_& m);
/// Ellipsoids, geodetic coordinates, stations and look angles (ground.cpp).
void bind_station(py::module_& m);
/// Shadow, event detectors, find_events, passes (ground.cpp).
void bind_events(py::module_& m);
/// The Propagator's step and interval handlers and StepView (propagation.cpp).
void bind_steps(py::module_& m);
/// Covariance and Propagator.propagate_covariance (propagation.cpp).
void bind_covariance(py::module_& m);
/// The orbit data messages: OEM, OPM (messages.cpp).
void bind_odm(py::module_& m);
/// Catalogues and OMM: read_catalogue, read_omm, parse_omm, omm_json,
/// Catalogue, CatalogueError (messages.cpp).
void bind_omm(py::module_& m);
/// Conjunction data messages: Cdm, CdmObject, read_cdm, parse_cdm,
/// cdm_kvn, cdm_xml (conjunction.cpp, beside their one user).
void bind_cdm(py::module_& m);
/// Conjunctions: pc, PcResult, make_cdm (conjunction.cpp).
void bind_conjunction(py::module_& m);
/// Measurements, the simulator, the batch estimator and two-line fits (estimation.cpp).
void bind_estimation(py::module_& m);

}  // namespace satastro_py
