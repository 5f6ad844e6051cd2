// The propagation folder: Keplerian elements and condition vectors,
// ForceModel, Propagator and propagate_many, and the Propagator's step
// handler (a Python callable once per integrator step, with a StepView of
// that step's dense output) and fixed-interval handler. A propagation runs
// with the GIL released; a handler takes it for its call only.
#include <pybind11/functional.h>
#include <pybind11/stl.h>

#include <satastro/astro.h>
#include <satastro/config.h>
#include <satastro/error.h>
#include <satastro/many_orbits.h>
#include <satastro/covariance.h>
#include <satastro/propagator.h>
#include <satastro/time.h>
#include <satastro/tle.h>
#include <satastro/trajectory.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "common.h"
#include "ld.h"

namespace satastro_py {

// Accepts a condition vector in two forms. A plain tuple of six is read by position, in the order
// range, speed, flight path angle, inclination, node, argument of latitude. Anything else is read
// by attribute name, including a tuple that has a range_km attribute. A list of six or a tuple of
// another length therefore ends in an AttributeError for range_km.
satastro::ConditionVector condition_arg(py::handle c) {
  satastro::ConditionVector v;
  const char* what = "ConditionVector";
  if (py::isinstance<py::tuple>(c) && py::len(c) == 6 && !py::hasattr(c, "range_km")) {
    const py::tuple t = py::reinterpret_borrow<py::tuple>(c);
    v = {to_ld(t[0], what), to_ld(t[1], what), to_ld(t[2], what), to_ld(t[3], what), to_ld(t[4], what), to_ld(t[5], what)};
    return v;
  }
  // Reading by name lets each error message say which field was bad, where the positional form can
  // only say "ConditionVector". It also means that any object with these six attributes will do.
  v.range_km = to_ld(c.attr("range_km"), "ConditionVector.range_km");
  v.speed_km_s = to_ld(c.attr("speed_km_s"), "ConditionVector.speed_km_s");
  v.flight_path_rad = to_ld(c.attr("flight_path_rad"), "ConditionVector.flight_path_rad");
  v.inclination_rad = to_ld(c.attr("inclination_rad"), "ConditionVector.inclination_rad");
  v.node_rad = to_ld(c.attr("node_rad"), "ConditionVector.node_rad");
  v.arg_latitude_rad = to_ld(c.attr("arg_latitude_rad"), "ConditionVector.arg_latitude_rad");
  return v;
}

// ------------------------------------------------------------------ module

// The repr of a force model's B*, atmosphere and shadow options.
std::string forces_options_text(const Forces& f) {
  // Builds the tail of ForceModel's repr as the chain of calls that would set these options.
  // Options at their defaults add nothing, so a plain model gets an empty string. With atmosphere
  // 1, rotation on and exponent 0 the text is ".with_atmosphere('harris-priester', True, 0)". All
  // three arguments are written as soon as one of them differs from its default.
  std::string s;
  if (f.bstar) s += ".with_bstar(" + real_text(*f.bstar, false) + ")";
  if (f.atmosphere != 0 || f.rotating || f.exponent != 0)
    s += std::string(".with_atmosphere('") + (f.atmosphere ? "harris-priester" : "exponential") + "', " +
         (f.rotating ? "True" : "False") + ", " + std::to_string(f.exponent) + ")";
  if (f.shadow) s += ".with_shadow()";
  return s;
}

// Runs a propagation, naming Python's argument of adaptive steps in a
// refused step's message (the C++ one names the Tolerance type).
template <class F>
auto pythonic_steps(F&& f) -> decltype(f()) {
  // Calls f and returns its result unchanged; only the text of one kind of error is altered.
  // Nothing in here uses a Python object, so it can run inside a propagation that has released the
  // GIL.
  try {
    return f();
  } catch (const satastro::reentry_error&) {
    // This handler must stand before the one for satastro::error. A re-entry is passed on with its
    // own type and contents, which the rethrow as a plain satastro::error below would not
    // preserve, and Python reports it as a separate exception.
    throw;
  } catch (const satastro::error& e) {
    std::string m = e.what();
    const std::string api = "adaptive steps (a Tolerance)";
    const auto at = m.find(api);
    // An error that does not contain the phrase is rethrown as the original object with a bare
    // throw, so its exact type survives. Only a message with the phrase is rebuilt, which ties
    // this search to the library's wording: if that wording changes, the C++ text passes through
    // to Python.
    if (at == std::string::npos) throw;
    m.replace(at, api.size(), "adaptive steps (tolerance=...)");
    throw satastro::error(m);
  }
}

// The threads of a Propagator: any Python or numpy integer >= 1 (a bool and
// a real refused with a TypeError, 0 and negatives with a ValueError, each
// naming the value), capped at 65536 (the library takes at most 4).
unsigned propagator_threads(py::handle h) {
  const auto text = [&] { return std::string("Propagator: threads = ") + py::repr(h).cast<std::string>(); };
  // Python's bool is a subclass of int and would pass PyNumber_Index as 0 or 1, so both bool types
  // are turned away first. The text lambda formats the repr only when an error is really raised.
  if (PyBool_Check(h.ptr()) || py::isinstance(h, numpy().attr("bool_")))
    type_error(text() + " is a bool, not a number of threads");
  // PyNumber_Index accepts whatever defines __index__, numpy integers included, and refuses
  // floats, even 2.0. On failure it leaves a Python error set, which has to be cleared before the
  // TypeError with the clearer message is thrown. On success it returns a new reference, so the
  // result is stolen and not borrowed.
  PyObject* i = PyNumber_Index(h.ptr());
  if (i == nullptr) {
    PyErr_Clear();
    type_error(text() + " is not an integer");
  }
  const py::int_ n = py::reinterpret_steal<py::int_>(i);
  // The comparisons are made between Python integers, which have no size limit. A value such as
  // 10**30 is therefore compared correctly and capped, and the cast to unsigned below only ever
  // sees numbers from 1 to 65536.
  if (n < py::int_(1)) throw py::value_error(text() + " is not a positive integer");
  if (n > py::int_(65536)) return 65536U;
  return n.cast<unsigned>();
}

// The pickle of a Propagator: its model and settings (a handler or a
// progress function is not part of it).
py::tuple pickle_propagator(const PyPropagator& p) {
  // The tuple's third item decides the kind of steps when it is read back: None for fixed steps,
  // else the relative tolerance. Reals are stored as their 10 bytes by ld_bytes, so they return
  // bit for bit. The order of the items is shared with unpickle_propagator, and the two must be
  // changed together.
  const py::object tol = p.p.adaptive() ? py::object(ld_bytes(p.p.tolerance().relative)) : py::object(py::none());
  return py::make_tuple(pickle_forces(p.forces), ld_bytes(p.p.step_s()), tol, ld_bytes(p.p.error_bound()),
                        p.p.step_limit(), p.p.threads(), ld_bytes(p.p.max_error_m()));
}

std::unique_ptr<PyPropagator> unpickle_propagator(const py::tuple& s) {
  // Tuples of six and of seven items are both accepted. The seventh is the maximum error; without
  // it the new propagator keeps the value it was constructed with. A further setting should be
  // appended at the end, with the size check widened, so that shorter tuples can still be read.
  if (s.size() != 6 && s.size() != 7) throw py::value_error("Propagator: a bad pickle");
  const Forces f = unpickle_forces(s[0].cast<py::tuple>());
  std::unique_ptr<PyPropagator> p;
  // The constructor chosen here fixes the mode: a real makes a fixed-step propagator, a Tolerance
  // an adaptive one. The stored step_s is ignored in the adaptive case, and the settings that
  // follow are applied in either.
  if (s[2].is_none()) {
    p = std::make_unique<PyPropagator>(f, ld_from_bytes(s[1]));
  } else {
    satastro::Tolerance t;
    t.relative = ld_from_bytes(s[2]);
    p = std::make_unique<PyPropagator>(f, t);
  }
  p->p.set_error_bound(ld_from_bytes(s[3]));
  p->p.set_step_limit(s[4].cast<long>());
  p->p.set_threads(s[5].cast<unsigned>());
  if (s.size() == 7) p->p.set_max_error(ld_from_bytes(s[6]));
  return p;
}

// Set once by bind_propagation and used by _ephemeris_many to build its results, so it is valid
// only after the module has been bound.
py::handle OrbitRunRecord;

// Elements, condition vectors, ForceModel, Propagator, propagate_many.
void bind_propagation(py::module_& m) {
  // Registers the functions on elements and condition vectors, then ForceModel, Propagator and the
  // two array functions. It must run before bind_steps and bind_covariance, which fetch the
  // Propagator class from the module in order to add methods to it.
  OrbitRunRecord = make_record(m, "OrbitRun", {"failure", "steps", "largest_error_estimate"},
                               "How one orbit of ephemeris_many ended: failure, None or the exception its own "
                               "Propagator.ephemeris would have raised (ReentryError, ValueError; its states from "
                               "the failure on are NaN); the steps it took; the largest error estimate of a step.");
  m.def("from_elements", [](const Times& epoch, py::handle a, py::handle e, py::handle i, py::handle node,
                            py::handle argp, py::handle ma) {
        // Each real passes through to_ld under a label with the function and argument name, so a
        // wrong type is reported against the argument at fault. It also keeps numpy.longdouble
        // values at full width, which a long double parameter in the lambda's signature would not,
        // since pybind11 converts those through a Python float.
        return satastro::from_elements(epoch.only("from_elements: epoch"), to_ld(a, "from_elements: a_km"),
                                       to_ld(e, "from_elements: e"), to_ld(i, "from_elements: i_deg"),
                                       to_ld(node, "from_elements: node_deg"), to_ld(argp, "from_elements: argp_deg"),
                                       to_ld(ma, "from_elements: mean_anomaly_deg"));
      }, py::arg("epoch"), py::arg("a_km"), py::arg("e"), py::arg("i_deg"), py::arg("node_deg"), py::arg("argp_deg"),
      py::arg("mean_anomaly_deg"), "The state of Keplerian elements at an epoch (km, degrees).");
  m.def("to_elements", [](const State& s) {
        const auto e = satastro::to_elements(s);
        return Elements(ld(e.a_km), ld(e.e), ld(e.i_deg), ld(e.node_deg), ld(e.argp_deg), ld(e.mean_anomaly_deg));
      }, py::arg("state"), "The osculating Keplerian elements of a state.");
  m.def("to_condition_vector", [](py::handle p, py::handle v, bool meridian) {
        const auto c = satastro::to_condition_vector(to_vec(p, "to_condition_vector: position"),
                                                     to_vec(v, "to_condition_vector: velocity"), meridian);
        return ConditionVector(ld(c.range_km), ld(c.speed_km_s), ld(c.flight_path_rad), ld(c.inclination_rad),
                               ld(c.node_rad), ld(c.arg_latitude_rad));
      }, py::arg("position"), py::arg("velocity"), py::arg("meridian") = false,
      "The condition vector of a position and velocity (against the z-x plane with meridian).");
  m.def("from_condition_vector", [](py::handle c, bool meridian) {
        const auto pv = satastro::from_condition_vector(condition_arg(c), meridian);
        return py::make_tuple(vec(pv[0]), vec(pv[1]));
      }, py::arg("c"), py::arg("meridian") = false, "(position, velocity) of a condition vector.");

  // ---- ForceModel
  py::class_<Forces>(m, "ForceModel", "The forces on a satellite (immutable; share one among threads).")
      .def_static("central", [] { return Forces::of_base('P'); }, "The central field alone.")
      .def_static("geopotential", [] { return Forces::of_base('H'); }, "The central field and the harmonics to degree 12.")
      .def_static("all", [] { return Forces::of_base('A'); }, "Harmonics, Moon and Sun; drag and radiation pressure once set.")
      .def("with_drag", [](const Forces& f, py::handle area, py::handle mass, py::handle cd) {
             // The model is not changed: the call returns a new Forces, so a chain such as
             // all().with_drag(...).with_shadow() leaves every earlier model usable. The other
             // with_ methods work the same way.
             return f.with_drag(to_ld(area, "ForceModel.with_drag: area_m2"), to_ld(mass, "ForceModel.with_drag: mass_kg"),
                                to_ld(cd, "ForceModel.with_drag: cd"));
           }, py::arg("area_m2"), py::arg("mass_kg"), py::arg("cd") = 2,
           "This model with atmospheric drag (cd: the drag coefficient, 2 the library's).")
      .def("with_bstar", [](const Forces& f, py::handle b) { return f.with_bstar(to_ld(b, "ForceModel.with_bstar: bstar")); },
           py::arg("bstar"), "This model with the drag of a two-line set's B* (1/ER): cd A/m = 2 B* / 0.156966 kg/m^2/ER.")
      .def("with_atmosphere", [](const Forces& f, const std::string& density, bool rotating, int exponent) {
             // The name is checked here because it is reduced to a number just below, 1 for
             // 'harris-priester' and 0 for anything else. Without the check a misspelt name would
             // quietly select the exponential density.
             if (density != "exponential" && density != "harris-priester")
               throw py::value_error("ForceModel.with_atmosphere: density = '" + density +
                                     "' is not 'exponential' or 'harris-priester'");
             return f.with_atmosphere(density == "harris-priester" ? 1 : 0, rotating, exponent);
           }, py::arg("density") = "exponential", py::arg("rotating") = false, py::arg("exponent") = 0,
           "This model with a drag density ('exponential' or 'harris-priester'), the atmosphere rotating with the "
           "Earth or not, and Harris-Priester's exponent (2 to 6; 0: 2 below 45 degrees of inclination, 6 above).")
      .def("with_shadow", [](const Forces& f, bool on) { return f.with_shadow(on); }, py::arg("shadow") = true,
           "This model with radiation pressure in the Earth's conical shadow.")
      .def_property_readonly("atmosphere", [](const Forces& f) {
             return std::string(f.model.atmosphere() == satastro::Atmosphere::HarrisPriester ? "harris-priester" : "exponential");
           })
      .def_property_readonly("rotating_atmosphere", [](const Forces& f) { return f.model.rotating_atmosphere(); })
      .def_property_readonly("shadow", [](const Forces& f) { return f.model.shadow(); })
      .def("with_radiation_pressure", [](const Forces& f, py::handle r, py::handle area, py::handle mass) {
             return f.with_radiation(to_ld(r, "ForceModel.with_radiation_pressure: reflectivity"),
                                     to_ld(area, "ForceModel.with_radiation_pressure: area_m2"),
                                     to_ld(mass, "ForceModel.with_radiation_pressure: mass_kg"));
           }, py::arg("reflectivity"), py::arg("area_m2"), py::arg("mass_kg"), "This model with solar radiation pressure.")
      .def_property_readonly("selection", [](const Forces& f) { return std::string(1, f.model.selection()); })
      .def_property_readonly("radiation_coefficient", [](const Forces& f) { return ld(f.model.radiation_coefficient()); })
      .def_property_readonly("ballistic_coefficient", [](const Forces& f) { return ld(f.model.ballistic_coefficient()); })
      .def("__repr__", [](const Forces& f) {
             // The repr is a chain of calls that starts from the base and adds only what was set,
             // so it can be read as the Python that builds the model. The base letters are those
             // the three static constructors pass to of_base.
             std::string s = f.base == 'P' ? "ForceModel.central()" : f.base == 'H' ? "ForceModel.geopotential()" : "ForceModel.all()";
             if (f.radiation)
               s += ".with_radiation_pressure(" + real_text((*f.radiation)[0], false) + ", " +
                    real_text((*f.radiation)[1], false) + ", " + real_text((*f.radiation)[2], false) + ")";
             if (f.drag) {
               s += ".with_drag(" + real_text((*f.drag)[0], false) + ", " + real_text((*f.drag)[1], false);
               // The drag coefficient is written only when it differs from 2, the default of
               // with_drag, so the shortened text still describes the same model.
               s += f.cd == 2.0L ? ")" : ", " + real_text(f.cd, false) + ")";
             }
             s += forces_options_text(f);
             return s;
           })
      .def(py::pickle(&pickle_forces, &unpickle_forces));

  // ---- Propagator
  py::class_<PyPropagator>(m, "Propagator",
      "The propagator of one orbit: Everhart's method of order 15 in fixed steps (step_s) or adaptive steps "
      "(tolerance), one per thread. threads: 1 (the default) the calling thread alone; 2 or more adds helper "
      "threads forming the moment work of the coming fixed steps (at most 3), every state the same bits. "
      "A pickle holds the model and the settings, not the handlers.")
      .def(py::init([](const Forces& f, py::object step, py::object tolerance, py::object error_bound,
                       py::object step_limit, py::handle threads, bool stm, py::object max_error) {
             // The two kinds of steps exclude each other, so giving both is an error and not a
             // matter of precedence. Giving neither selects fixed steps of 300 s.
             if (!step.is_none() && !tolerance.is_none())
               throw py::value_error("Propagator: give one of step_s (fixed steps) and tolerance (adaptive steps)");
             std::unique_ptr<PyPropagator> p;
             if (tolerance.is_none()) {
               p = std::make_unique<PyPropagator>(f, step.is_none() ? 300.0L : to_ld(step, "Propagator: step_s"));
             } else {
               satastro::Tolerance t;
               t.relative = to_ld(tolerance, "Propagator: tolerance");
               p = std::make_unique<PyPropagator>(f, t);
             }
             if (!error_bound.is_none()) p->p.set_error_bound(to_ld(error_bound, "Propagator: error_bound"));
             if (!max_error.is_none()) {
               // A maximum error is accepted for fixed steps only, and the combination with
               // tolerance is refused instead of ignored. error_bound has no such restriction and
               // is set for both kinds.
               if (!tolerance.is_none())
                 throw py::value_error("Propagator: max_error_m bounds the estimated error of fixed steps; tolerance "
                                       "sets the adaptive ones");
               p->p.set_max_error(to_ld(max_error, "Propagator: max_error_m"));
             }
             if (!step_limit.is_none()) {
               // Python's bool is a subclass of int, so True would otherwise pass as a limit of 1.
               // A float is refused as well, even one with a whole value, because it is not an
               // int.
               if (!py::isinstance<py::int_>(step_limit) || py::isinstance<py::bool_>(step_limit))
                 type_error("Propagator: step_limit: expected an int");
               p->p.set_step_limit(step_limit.cast<long>());
             }
             p->p.set_threads(propagator_threads(threads));
             if (stm) p->p.set_variational(true);
             return p;
           }), py::arg("model"), py::arg("step_s") = py::none(), py::arg("tolerance") = py::none(),
           py::arg("error_bound") = py::none(), py::arg("step_limit") = py::none(), py::arg("threads") = 1,
           py::arg("stm") = false, py::arg("max_error_m") = py::none())
      .def_property_readonly("stm", [](PyPropagator& p) -> py::object {
             // The state transition matrices of the last call's moments, (n, 6, 6) longdouble,
             // d state(t) / d state(t0) in km and km/s; None without stm=True.
             auto lock = p.lock();
             // None says that the propagator was made without stm=True. With it, the first
             // dimension follows the number of sensitivities held, so an empty set gives an array
             // of shape (0, 6, 6) and not None.
             if (!p.p.variational()) return py::none();
             const std::vector<satastro::Sensitivity>& s = p.p.sensitivities();
             LdArray out = ld_array({static_cast<py::ssize_t>(s.size()), 6, 6});
             LD* d = out.mutable_data();
             // Flattens the matrices into one C-ordered block: element (i, j) of matrix k lies at
             // (k * 6 + i) * 6 + j. For k = 1, i = 2, j = 3 that is (6 + 2) * 6 + 3 = 51.
             for (std::size_t k = 0; k < s.size(); ++k)
               for (std::size_t i = 0; i < 6; ++i)
                 for (std::size_t j = 0; j < 6; ++j) d[(k * 6 + i) * 6 + j] = s[k].stm[i][j];
             return py::object(std::move(out));
           }, "The state transition matrices of the last call's moments, (n, 6, 6) longdouble (row i, column j: "
              "d state_i(t) / d state_j(t0), km and km/s, fixed system); None unless made with stm=True.")
      .def("propagate", [](PyPropagator& p, const State& start, const Times& to) -> py::object {
             auto lock = p.lock();
             // An array of moments is refused even when it holds just one, so that the result is
             // always a single State. The check also guarantees the element that front() reads
             // below.
             if (!to.scalar) type_error("Propagator.propagate: expected one moment; use ephemeris for an array");
             // The argument texts are adapted inside the run, and the State becomes a Python
             // object only after run has returned. Everything within the inner lambda is plain
             // C++, as it must be where the GIL is released; do not add Python calls there.
             const State out = p.run([&] { return pythonic_steps([&] { return p.p.propagate(start, to.v.front()); }); });
             return py::cast(out);
           }, py::arg("start"), py::arg("to"),
           "The state at a moment (position km, velocity km/s, in the frame of start: the fixed system of the "
           "force model). The GIL is released; Ctrl-C stops the call between steps (KeyboardInterrupt).")
      .def("ephemeris", [](PyPropagator& p, const State& start, const Times& at, bool as_arrays) -> py::object {
             auto lock = p.lock();
             // All the moments go to the library in one call, so they share a single trajectory
             // instead of being integrated separately from the start. out[k] belongs to at.v[k],
             // and the arrays below keep that order.
             std::vector<State> out = p.run([&] { return pythonic_steps([&] { return p.p.ephemeris(start, at.v); }); });
             if (!as_arrays) return py::cast(out);
             std::vector<Vec> pos(out.size()), vel(out.size());
             for (std::size_t k = 0; k < out.size(); ++k) {
               pos[k] = out[k].position;
               vel[k] = out[k].velocity;
             }
             return py::make_tuple(vecs(pos), vecs(vel));
           }, py::arg("start"), py::arg("at"), py::arg("as_arrays") = false,
           "The states at the moments of a Time, in one trajectory: a list of States, or (positions, velocities).")
      .def_property_readonly("lowest_height_km", [](PyPropagator& p) { auto l = p.lock(); return ld(p.p.lowest_height_km()); })
      .def_property_readonly("steps_taken", [](PyPropagator& p) { auto l = p.lock(); return p.p.steps_taken(); })
      .def_property_readonly("model", [](const PyPropagator& p) { return p.forces; })
      .def_property_readonly("step_s", [](const PyPropagator& p) { return ld(p.p.step_s()); })
      .def_property_readonly("adaptive", [](const PyPropagator& p) { return p.p.adaptive(); })
      .def_property_readonly("tolerance", [](const PyPropagator& p) -> py::object {
             // None marks a propagator of fixed steps, whose tolerance has no meaning. The
             // constructor takes None for the same case, so the value can be passed back as it is.
             return p.p.adaptive() ? ld(p.p.tolerance().relative) : py::object(py::none());
           })
      .def_property_readonly("evaluations", [](PyPropagator& p) { auto l = p.lock(); return p.p.evaluations(); })
      .def_property_readonly("error_estimate_m", [](PyPropagator& p) {
             // Properties that report on the last call take the propagator's lock, as the calls
             // themselves do, so they are read between calls and not from the middle of one.
             // Properties that only return settings, such as step_s, do without it.
             auto l = p.lock();
             return ld(p.p.error_estimate_m());
           }, "The estimated position error at the last moment of the last fixed-step call, m (its steps against "
              "half steps; 0 for adaptive steps; NaN when not formed). A call above max_error_m (1000 m by "
              "default) raises ValueError instead of returning.")
      .def_property_readonly("max_error_m", [](const PyPropagator& p) { return ld(p.p.max_error_m()); })
      .def_property_readonly("largest_error_estimate", [](PyPropagator& p) {
             auto l = p.lock();
             return ld(p.p.largest_error_estimate());
           })
      .def_property_readonly("error_bound", [](const PyPropagator& p) { return ld(p.p.error_bound()); })
      .def_property_readonly("step_limit", [](const PyPropagator& p) { return p.p.step_limit(); })
      .def_property("threads", [](const PyPropagator& p) { return p.p.threads(); },
                    [](PyPropagator& p, py::handle t) {
                      // The lock is taken as for a propagation, so the number of threads is not
                      // altered in the middle of a call. propagator_threads applies the
                      // constructor's rules and throws before set_threads is reached, hence a bad
                      // value leaves the old setting in place.
                      auto l = p.lock();
                      p.p.set_threads(propagator_threads(t));
                    },
                    "The threads of a trajectory: 1 the calling thread alone, 2 or more with helpers forming "
                    "the moment work of the coming fixed steps (the same bits on any number).")
      .def(py::pickle(&pickle_propagator, &unpickle_propagator))
      .def("set_progress", [](PyPropagator& p, std::optional<py::function> f) {
             auto lock = p.lock();
             // None drops the held function and switches progress calls off. A function replaces
             // whatever was set before, so there is one progress function at a time.
             if (!f) {
               p.progress.reset();
               return;
             }
             p.progress = std::make_shared<py::object>(std::move(*f));
           }, py::arg("progress"), "Calls progress(steps_done, steps_total) after each step (None: off).");

  m.def("_propagate_many", [](const Forces& f, const Times& epoch, py::handle positions, py::handle velocities,
                              const Times& to, py::handle step, unsigned threads, const std::string& frame_name) {
        const satastro::Frame frame = satastro::frame_from_name(frame_name);
        const Time& e = epoch.only("propagate_many: epoch");
        const Time& t = to.only("propagate_many: to");
        // The last argument forbids the shape (3,), so a single orbit must come as (1, 3). This
        // keeps the result at (n, 3) for every n.
        const std::vector<Vec> p = to_vecs(positions, "propagate_many: positions", false);
        const std::vector<Vec> v = to_vecs(velocities, "propagate_many: velocities", false);
        if (p.size() != v.size())
          type_error("propagate_many: " + std::to_string(p.size()) + " positions but " + std::to_string(v.size()) +
                     " velocities");
        const LD h = to_ld(step, "propagate_many: step_s");
        std::vector<State> out;
        std::vector<State> starts;
        starts.reserve(p.size());
        // Row k of positions and velocities becomes start k, all at the one epoch and in the one
        // frame. The starts are complete C++ values before the run begins, so the worker needs
        // nothing from the Python arrays.
        for (std::size_t k = 0; k < p.size(); ++k) starts.push_back(State{e, p[k], v[k], frame});
        // The orbits run on a thread of their own while this one watches for
        // a signal (Ctrl-C): on one the run is cancelled between steps and
        // joined before the KeyboardInterrupt is raised.
        std::atomic<bool> cancel{false};
        // The lambda works through references to locals of this function, among them out, starts
        // and cancel. That is sound only because the run has been joined when watched returns;
        // starting it without waiting would leave those references dangling.
        watched(cancel, [&] {
          out = pythonic_steps([&] { return satastro::propagate_many(f.model, starts, t, h, threads, cancel); });
        });
        // Splits the states into two lists in the order of the starts, so row k of both arrays
        // belongs to row k of the input.
        std::vector<Vec> po(out.size()), vo(out.size());
        for (std::size_t k = 0; k < out.size(); ++k) {
          po[k] = out[k].position;
          vo[k] = out[k].velocity;
        }
        return py::make_tuple(vecs(po), vecs(vo));
      }, py::arg("model"), py::arg("epoch"), py::arg("positions"), py::arg("velocities"), py::arg("to"),
      py::arg("step_s") = 300, py::arg("threads") = 0, py::arg("frame") = "fixed");

  m.def("_ephemeris_many", [](py::handle models, const Times& epoch, py::handle positions, py::handle velocities,
                              const Times& at, py::handle step, unsigned threads, py::handle bound) {
        const char* who = "ephemeris_many";
        const Time& e = epoch.only("ephemeris_many: epoch");
        const std::vector<Vec> p = to_vecs(positions, "ephemeris_many: positions", false);
        const std::vector<Vec> v = to_vecs(velocities, "ephemeris_many: velocities", false);
        if (p.size() != v.size())
          type_error(std::string(who) + ": " + std::to_string(p.size()) + " positions but " +
                     std::to_string(v.size()) + " velocities");
        std::vector<ForceModel> fm;
        // A single ForceModel gives a list of one, and any other argument is iterated as a
        // sequence of models. The counter k exists for the message alone: a wrong third entry is
        // reported as models[2] with the name of its type.
        if (py::isinstance<Forces>(models)) {
          fm.push_back(models.cast<const Forces&>().model);
        } else {
          std::size_t k = 0;
          for (py::handle h : models) {
            if (!py::isinstance<Forces>(h))
              type_error(std::string(who) + ": models[" + std::to_string(k) + "] is a " + type_name(h) +
                         ", not a ForceModel");
            fm.push_back(h.cast<const Forces&>().model);
            ++k;
          }
        }
        const LD h = to_ld(step, "ephemeris_many: step_s");
        const LD error_bound = to_ld(bound, "ephemeris_many: error_bound");
        const std::size_t n = p.size(), nm = at.size();
        // The states of every orbit at every moment, NaN where an orbit
        // ended before the moment; each orbit writes its own rows.
        LdArray po = ld_array({static_cast<py::ssize_t>(n), static_cast<py::ssize_t>(nm), 3});
        LdArray vo = ld_array({static_cast<py::ssize_t>(n), static_cast<py::ssize_t>(nm), 3});
        // The arrays are allocated and their raw pointers taken while the GIL is held. The
        // callback below then writes through these pointers only and needs no Python, which is
        // what allows it to run on the worker threads. po and vo stay alive to the end of the
        // function and keep the memory valid.
        LD* pp = po.mutable_data();
        LD* vp = vo.mutable_data();
        // The fill must come before the run, because the callback only writes the moments an orbit
        // reached. Whatever it never touches stays NaN, so a failed orbit cannot be taken for one
        // with real values at those moments.
        std::fill(pp, pp + n * nm * 3, std::numeric_limits<LD>::quiet_NaN());
        std::fill(vp, vp + n * nm * 3, std::numeric_limits<LD>::quiet_NaN());
        std::vector<State> starts;
        starts.reserve(n);
        for (std::size_t k = 0; k < n; ++k) starts.push_back(State{e, p[k], v[k]});
        std::vector<satastro::OrbitRun> runs;
        std::atomic<bool> cancel{false};
        watched(cancel, [&] {
          runs = pythonic_steps([&] {
            return satastro::ephemeris_many(fm, starts, at.v, h, threads,
                                            [&](std::size_t orbit, std::size_t k, const State& s) {
                                              // Finds the three values of one orbit at one moment
                                              // in the flat (n, nm, 3) block. With nm = 4, orbit 2
                                              // at moment 1 starts at (2 * 4 + 1) * 3 = 27.
                                              // Different pairs of orbit and moment give ranges
                                              // that do not overlap, so orbits on different
                                              // threads can write at the same time without a lock.
                                              LD* a = pp + (orbit * nm + k) * 3;
                                              LD* b = vp + (orbit * nm + k) * 3;
                                              for (std::size_t j = 0; j < 3; ++j) {
                                                a[j] = s.position[j];
                                                b[j] = s.velocity[j];
                                              }
                                            },
                                            error_bound, &cancel);
          });
        });
        // Each orbit's end: the exception its own Propagator would have
        // raised (ReentryError, ValueError), or None.
        py::list out;
        // The exception class is looked up because its instances are built here as values for the
        // record and not raised. One failed orbit therefore does not discard the results of the
        // others.
        const py::object reentry = py::module_::import("satastro._satastro").attr("ReentryError");
        for (const satastro::OrbitRun& r : runs) {
          py::object failure = py::none();
          if (r.failure) {
            // An exception_ptr can only be inspected by throwing it again, so it is rethrown and
            // caught on the spot to learn its type. The re-entry handler stands first, since the
            // general one would report it as a plain ValueError.
            try {
              std::rethrow_exception(r.failure);
            } catch (const satastro::reentry_error& x) {
              failure = reentry(x.what());
            } catch (const std::exception& x) {
              // PyObject_CallFunction returns a new reference, which is why the result is stolen:
              // borrowing it would add a count that nobody releases.
              failure = py::reinterpret_steal<py::object>(PyObject_CallFunction(PyExc_ValueError, "s", x.what()));
            }
          }
          // The records are appended in the order of runs, so their list lines up with the first
          // axis of the two arrays. The argument order follows the field names given to
          // make_record.
          out.append(OrbitRunRecord(failure, r.steps, ld(r.largest_error_estimate)));
        }
        return py::make_tuple(po, vo, out);
      }, py::arg("models"), py::arg("epoch"), py::arg("positions"), py::arg("velocities"), py::arg("at"),
      py::arg("step_s") = 300, py::arg("threads") = 0, py::arg("error_bound") = 1);

}

namespace {

// The view of one step handed to a Python handler: it points at the
// library's view while the handler runs and at nothing once it returns, so
// that a view kept past its call is refused instead of read after its step
// is gone. Read and reset under the GIL only.
struct PyStepView {
  // Null means expired. The pointer does not own the step, which belongs to the library and lasts
  // only as long as the handler's call.
  const satastro::StepView* view = nullptr;

  // The methods that read the step go through here, so a view kept too long gives a ValueError
  // instead of following a dead pointer. A new method on StepView that needs the step should do
  // the same.
  const satastro::StepView& get() const {
    if (view == nullptr)
      throw py::value_error("StepView: used after its step handler returned; read start(), end() and "
                            "state_at() during the call");
    return *view;
  }
};

// Whether a handler's result goes on: None or a true value (its truth by
// Python's rules); a false value stops the propagation. The None of a
// callable without a return goes on, as for an event detector's handler.
bool goes_on(const py::object& r) {
  if (r.is_none()) return true;
  // PyObject_IsTrue answers -1 when taking the truth itself raises, as it does for a numpy array
  // of several elements. The Python error is already set in that case and is passed on, so it is
  // not mistaken for a true value and does not let the propagation continue.
  const int t = PyObject_IsTrue(r.ptr());
  if (t < 0) throw py::error_already_set();
  return t != 0;
}

}  // namespace

// Adds StepView and the handler methods of Propagator. It needs the class that bind_propagation
// has put into the module, so it has to be called after it.
void bind_steps(py::module_& m) {
  // The holder is a shared_ptr so that the C++ side and Python can own the view together. Python
  // code may keep the object for as long as it likes; what ends with the handler's call is the
  // pointer inside it.
  py::class_<PyStepView, std::shared_ptr<PyStepView>>(m, "StepView",
      "One integrator step of a Propagator, handed to its step handler: start() and end() (Times), "
      "duration_s() (uniform seconds, negative backwards) and state_at(offset_s), the step's dense output at "
      "an offset from its start (the same bits as propagate to that moment). Valid only during the handler's "
      "call: a view kept after it raises ValueError.")
      .def("start", [](const PyStepView& v) { return Times::one(v.get().start()); }, "The step's first moment.")
      .def("end", [](const PyStepView& v) { return Times::one(v.get().end()); },
           "The step's last moment (the call's last moment for its last step).")
      .def("duration_s", [](const PyStepView& v) { return ld(v.get().duration_s()); },
           "end - start, uniform seconds (negative on a backward trajectory).")
      .def("state_at", [](const PyStepView& v, py::handle offset) {
             return v.get().state_at(to_ld(offset, "StepView.state_at: offset_s"));
           }, py::arg("offset_s"), "The state at offset_s seconds from the start, in [0, duration_s()].")
      .def_property_readonly("valid", [](const PyStepView& v) { return v.view != nullptr; },
                             "Whether the view's handler call is still running.")
      .def("__repr__", [](const PyStepView& v) {
        // The repr tests the pointer itself instead of calling get(), so printing an expired view
        // in a debugger or a log shows a text and does not raise.
        if (v.view == nullptr) return std::string("StepView(expired)");
        return "StepView('" + v.view->start().iso_utc(3) + "', '" + v.view->end().iso_utc(3) + "')";
      });

  // Borrows the class object already stored in the module and adds methods to it, so nothing is
  // registered a second time.
  auto propagator = py::reinterpret_borrow<py::class_<PyPropagator>>(m.attr("Propagator"));
  propagator
      .def("set_step_handler", [](PyPropagator& p, std::optional<py::function> f) {
             auto lock = p.lock();
             if (!f) {
               // An empty function switches the handler off, after which later calls run without
               // calling into Python for their steps.
               p.p.set_step_handler({});
               return;
             }
             Held h(std::move(*f));
             // The lambda holds its own copy of h and so does not depend on the local variable,
             // which is gone by the time a step is taken. It is called from within a propagation
             // that runs without the GIL, hence the acquire as its very first statement.
             p.p.set_step_handler([h](const satastro::StepView& step) {
               py::gil_scoped_acquire acquire;
               const auto view = std::make_shared<PyStepView>();
               view->view = &step;
               // The destructor clears the pointer on every way out, a handler that raises
               // included, which a plain assignment after the call would miss. Locals are
               // destroyed in reverse order: expire goes first, then view, then acquire. The
               // pointer is thus cleared after goes_on has read the result and while the GIL is
               // still held.
               struct Expire {
                 PyStepView& v;
                 ~Expire() { v.view = nullptr; }
               } expire{*view};
               return goes_on((*h.obj)(view));
             });
           }, py::arg("handler"),
           "Calls handler(view) once per integrator step of later calls, in the trajectory's order, with a "
           "StepView of the step (valid during the call only); a false return stops the call at the step's "
           "end (None or a true value: go on), and its exception passes through the call. None: off.")
      .def("set_interval_handler", [](PyPropagator& p, py::handle every, std::optional<py::function> f) {
             auto lock = p.lock();
             // The interval is converted before the handler is looked at, so every_s must be a
             // valid real number even when None is passed to switch the handler off.
             const LD every_s = to_ld(every, "Propagator.set_interval_handler: every_s");
             if (!f) {
               p.p.set_interval_handler(every_s, {});
               return;
             }
             Held h(std::move(*f));
             // Follows the pattern of the step handler but needs no expiring view: the handler
             // receives a State, not a pointer to a step in progress. Its result goes through
             // goes_on too, so both handlers stop a call by the same rule.
             p.p.set_interval_handler(every_s, [h](const State& s) {
               py::gil_scoped_acquire acquire;
               return goes_on((*h.obj)(s));
             });
           }, py::arg("every_s"), py::arg("handler"),
           "Calls handler(state) at the start and every every_s seconds of uniform time after it (before it, "
           "backwards) up to the call's last moment; a false return stops the call at that moment (None or a "
           "true value: go on). None: off.")
      .def_property_readonly("stopped", [](PyPropagator& p) {
             auto lock = p.lock();
             return p.p.stopped();
           }, "Whether a step or interval handler stopped the last call.");
}

}  // namespace satastro_py

namespace satastro_py {

namespace {

using satastro::Covariance;

// An n x n longdouble array of a row-major matrix.
LdArray square(const std::vector<LD>& m, std::size_t n) {
  // The matrix must hold exactly n * n elements, since the copy runs over all of m into an array
  // of that size. Its one caller passes a covariance's matrix together with its own dimension.
  LdArray out = ld_array({static_cast<py::ssize_t>(n), static_cast<py::ssize_t>(n)});
  std::copy(m.begin(), m.end(), out.mutable_data());
  return out;
}

}  // namespace

// Registers Covariance and adds propagate_covariance to the Propagator class, which must already
// be in the module. The method is defined here and not with the other Propagator methods, beside
// the type it takes and returns.
void bind_covariance(py::module_& m) {
  py::class_<Covariance>(m, "Covariance",
      "The covariance of a state (x, y, z, vx, vy, vz; km, km/s) with the state it is about and its axes: 'fixed' "
      "(the fixed system of J2000.0) or 'rtn' (radial, transverse, normal of the reference state). Checked when "
      "made (symmetric, positive semi-definite), immutable after.")
      .def(py::init([](const State& reference, const std::string& frame, py::handle matrix) {
             const LdArray a = to_ld_array(matrix, "Covariance: matrix");
             // The shape is tested before the data is touched, because the next step reads 36
             // values without further checks. A flat array of 36 is refused too, as it has one
             // dimension. A wrong shape is a ValueError here, whereas a wrong dtype has already
             // raised a TypeError in to_ld_array.
             if (a.ndim() != 2 || a.shape(0) != 6 || a.shape(1) != 6)
               throw py::value_error("Covariance: matrix must be 6 x 6 (km^2, km^2/s, km^2/s^2)");
             // to_ld_array returns a C-contiguous array, so the 36 values lie row by row and can
             // be copied as one run. For a transposed or sliced input this holds as well, since it
             // is the converted array that is read.
             std::vector<LD> v(a.data(), a.data() + 36);
             return Covariance(reference, satastro::covariance_frame_from_name(frame), std::move(v));
           }), py::arg("reference"), py::arg("frame"), py::arg("matrix"),
           "A covariance from its 6 x 6 matrix (km^2, km^2/s, km^2/s^2) in frame ('fixed' or 'rtn').")
      .def_static("from_sigmas", [](const State& reference, const std::string& frame, py::handle sigmas) {
             const LdArray a = to_ld_array(sigmas, "Covariance.from_sigmas: sigmas");
             // Exactly six values in one dimension are required, so a (6, 1) column is refused
             // like a list of five. This protects the fixed copy of six that follows.
             if (a.ndim() != 1 || a.shape(0) != 6)
               throw py::value_error("Covariance.from_sigmas: sigmas must be 6 values (km, km/s)");
             std::array<LD, 6> s{};
             std::copy(a.data(), a.data() + 6, s.begin());
             return Covariance::from_sigmas(reference, satastro::covariance_frame_from_name(frame), s);
           }, py::arg("reference"), py::arg("frame"), py::arg("sigmas"),
           "A diagonal covariance from six standard deviations (km, km/s; R, T, N, RD, TD, ND for 'rtn').")
      .def_property_readonly("matrix", [](const Covariance& c) { return square(c.matrix(), c.dimension()); },
                             "The matrix, (n, n) longdouble, km^2, km^2/s, km^2/s^2.")
      .def_property_readonly("frame", [](const Covariance& c) { return std::string(satastro::covariance_frame_name(c.frame())); },
                             "The axes: 'fixed' or 'rtn'.")
      .def_property_readonly("reference", [](const Covariance& c) { return c.reference(); }, "The state it is about.")
      .def_property_readonly("epoch", [](const Covariance& c) { return Times::one(c.epoch()); }, "Its moment.")
      .def_property_readonly("sigmas", [](const Covariance& c) {
             const std::array<LD, 6> s = c.sigmas();
             LdArray out = ld_array({6});
             std::copy(s.begin(), s.end(), out.mutable_data());
             return out;
           }, "The standard deviations of the six state components, (6,) longdouble.")
      .def("to", [](const Covariance& c, const std::string& frame) {
             return c.to(satastro::covariance_frame_from_name(frame));
           }, py::arg("frame"), "The same covariance in other axes ('fixed' or 'rtn') of the same reference state.")
      .def("__repr__", [](const Covariance& c) {
             // Prints the epoch, the axes and the size but none of the values. The dimension is
             // asked of the covariance and not assumed, and a 6 x 6 one ends in "6 x 6)".
             return "Covariance(" + c.epoch().iso_utc(6) + ", " + satastro::covariance_frame_name(c.frame()) + ", " +
                    std::to_string(c.dimension()) + " x " + std::to_string(c.dimension()) + ")";
           });

  auto propagator = py::reinterpret_borrow<py::class_<PyPropagator>>(m.attr("Propagator"));
  propagator.def("propagate_covariance", [](PyPropagator& p, const Covariance& start, const Times& at) {
        auto lock = p.lock();
        // Runs under the propagator's lock and through run and pythonic_steps like propagate and
        // ephemeris, so it treats errors in the same way. The propagator itself is passed to the
        // library function, so its model and step settings apply to the covariance as well.
        return p.run([&] { return pythonic_steps([&] { return satastro::propagate_covariance(p.p, start, at.v); }); });
      }, py::arg("start"), py::arg("at"),
      "The covariance carried by the state transition matrix to each moment of a Time (a list of Covariance, in "
      "the axes of start, each about its propagated state); start's reference is the start state.");
}

}  // namespace satastro_py
