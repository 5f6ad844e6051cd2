// The compiled module satastro._satastro: the typed API of the library
// (Time, the astrometry, State, ForceModel, Propagator, two-line sets) with
// every real in 80 bits (see ld.h).
#include <pybind11/functional.h>
#include <pybind11/stl.h>

#include <satastro/astro.h>
#include <satastro/config.h>
#include <satastro/error.h>
#include <satastro/propagator.h>
#include <satastro/time.h>
#include <satastro/tle.h>

#include <atomic>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common.h"
#include "ld.h"

namespace satastro_py {

// An error of the element k of an array argument: the library's message
// with the index.
template <class F>
auto at_index(const char* what, std::size_t k, F&& f) -> decltype(f()) {
  try {
    return f();
  } catch (const satastro::error& e) {
    throw py::value_error(std::string(e.what()) + " (" + what + "[" + std::to_string(k) + "])");
  }
}

// ------------------------------------------------------------- leap seconds

// The table of a source name, for unpickling: the built-in table, the
// standard one when it is of that source, or the file.
TablePtr table_of_source(const std::string& source) {
  if (source == LeapSecondTable::builtin()->source()) return LeapSecondTable::builtin();
  const TablePtr standard = LeapSecondTable::standard();
  if (source == standard->source()) return standard;
  return LeapSecondTable::from_file(source);
}

// ---------------------------------------------------------------- moments

// The pickle of one moment: the scale and MJD it is rebuilt from exactly
// (the UTC, TT and TDB MJDs and the leap-second flag all equal), found by
// trying the scales; TT first, the scale of the library's own arithmetic.
py::tuple pickle_moment(const Time& t) {
  for (Scale s : {Scale::TT, Scale::UTC, Scale::TDB}) {
    try {
      if (Time::from_mjd(t.mjd(s), s, t.table()) == t)
        return py::make_tuple(static_cast<int>(s), ld_bytes(t.mjd(s)));
    } catch (const satastro::error&) {
    }
  }
  throw py::value_error("Time: the moment " + t.iso_utc(9) + " cannot be rebuilt exactly from an MJD; not pickled");
}

py::tuple pickle_times(const Times& t) {
  py::list moments;
  for (const Time& x : t.v) moments.append(pickle_moment(x));
  return py::make_tuple(t.scalar, t.v.front().table()->source(), moments);
}

Times unpickle_times(const py::tuple& state) {
  if (state.size() != 3) throw py::value_error("Time: a bad pickle");
  const TablePtr table = table_of_source(state[1].cast<std::string>());
  std::vector<Time> v;
  for (py::handle m : state[2].cast<py::list>()) {
    const py::tuple p = py::reinterpret_borrow<py::tuple>(m);
    v.push_back(Time::from_mjd(ld_from_bytes(p[1]), static_cast<Scale>(p[0].cast<int>()), table));
  }
  return Times{std::move(v), state[0].cast<bool>()};
}

Times times_from_mjd(py::handle mjd, const std::string& scale_name, const std::optional<TablePtr>& table) {
  const Scale scale = satastro::scale_from_name(scale_name);
  const TablePtr tab = table ? *table : LeapSecondTable::standard();
  const LdArray a = to_ld_array(mjd, "Time.from_mjd: mjd");
  if (a.ndim() == 0) return Times::one(Time::from_mjd(*a.data(), scale, tab));
  if (a.ndim() != 1)
    type_error("Time.from_mjd: mjd: expected a scalar or shape (n,), got " + py::str(a.attr("shape")).cast<std::string>());
  // An array of moments holds one at least (as Time.stack and a slice).
  if (a.shape(0) == 0) throw py::value_error("Time.from_mjd: mjd: an empty array holds no moment");
  std::vector<Time> v;
  v.reserve(static_cast<std::size_t>(a.shape(0)));
  for (py::ssize_t k = 0; k < a.shape(0); ++k)
    v.push_back(at_index("mjd", static_cast<std::size_t>(k), [&] { return Time::from_mjd(a.data()[k], scale, tab); }));
  return Times::many(std::move(v));
}

std::string time_repr(const Times& t) {
  if (t.scalar) return "Time('" + t.v.front().iso_utc(9) + "')";
  std::string s = "Time([";
  for (std::size_t k = 0; k < t.size(); ++k) {
    if (k == 3 && t.size() > 6) {
      s += "..., ";
      k = t.size() - 3;
    }
    s += '\'';
    s += t.v[k].iso_utc(3);
    s += k + 1 < t.size() ? "', " : "'";
  }
  return s + "])";
}

// -------------------------------------------------------------- the forces

py::tuple pickle_state(const State& s) {
  return py::make_tuple(pickle_times(Times::one(s.epoch)), vec(s.position), vec(s.velocity));
}

// A real as text with a point whatever the C locale: fixed with 6
// decimals, or the shortest general form of 6 digits.
std::string real_text(LD x, bool fixed) {
  char b[128];
  const auto r = fixed ? std::to_chars(b, b + sizeof b, x, std::chars_format::fixed, 6)
                       : std::to_chars(b, b + sizeof b, x, std::chars_format::general, 6);
  return r.ec == std::errc() ? std::string(b, r.ptr) : std::string("?");
}

std::string vec_text(const Vec& v) {
  return "[" + real_text(v[0], true) + ", " + real_text(v[1], true) + ", " + real_text(v[2], true) + "]";
}


// ------------------------------------------------------------ record types

// Results with named fields: namedtuples made once at import (and kept for
// the life of the process), picklable as satastro._satastro.<Name>.
py::handle Ecliptic, RaDec, Elements, ConditionVector;

py::handle make_record(py::module_& m, const char* name, std::vector<std::string> fields, const char* doc) {
  py::object nt = py::module_::import("collections").attr("namedtuple");
  py::object type = nt(name, fields, py::arg("module") = "satastro._satastro");
  type.attr("__doc__") = doc;
  m.attr(name) = type;
  return type.release();
}

satastro::ConditionVector condition_arg(py::handle c) {
  satastro::ConditionVector v;
  const char* what = "ConditionVector";
  if (py::isinstance<py::tuple>(c) && py::len(c) == 6 && !py::hasattr(c, "range_km")) {
    const py::tuple t = py::reinterpret_borrow<py::tuple>(c);
    v = {to_ld(t[0], what), to_ld(t[1], what), to_ld(t[2], what), to_ld(t[3], what), to_ld(t[4], what), to_ld(t[5], what)};
    return v;
  }
  v.range_km = to_ld(c.attr("range_km"), "ConditionVector.range_km");
  v.speed_km_s = to_ld(c.attr("speed_km_s"), "ConditionVector.speed_km_s");
  v.flight_path_rad = to_ld(c.attr("flight_path_rad"), "ConditionVector.flight_path_rad");
  v.inclination_rad = to_ld(c.attr("inclination_rad"), "ConditionVector.inclination_rad");
  v.node_rad = to_ld(c.attr("node_rad"), "ConditionVector.node_rad");
  v.arg_latitude_rad = to_ld(c.attr("arg_latitude_rad"), "ConditionVector.arg_latitude_rad");
  return v;
}

// ------------------------------------------------------------ two-line sets

using satastro::TwoLineElements;

#define SATASTRO_TLE_REALS(X)                                                                       \
  X(epoch_day) X(mean_motion_dot) X(mean_motion_ddot) X(bstar) X(inclination_deg) X(node_deg) \
      X(eccentricity) X(arg_perigee_deg) X(mean_anomaly_deg) X(mean_motion)

py::tuple pickle_tle(const TwoLineElements& e) {
  py::list reals;
#define X(f) reals.append(ld_bytes(e.f));
  SATASTRO_TLE_REALS(X)
#undef X
  return py::make_tuple(e.name, e.satellite_number, std::string(1, e.classification), e.international_designator,
                        e.epoch_year, e.ephemeris_type, e.element_number, e.revolution_number, reals);
}

TwoLineElements unpickle_tle(const py::tuple& s) {
  if (s.size() != 9) throw py::value_error("TwoLineElements: a bad pickle");
  TwoLineElements e;
  e.name = s[0].cast<std::string>();
  e.satellite_number = s[1].cast<long>();
  e.classification = s[2].cast<std::string>().at(0);
  e.international_designator = s[3].cast<std::string>();
  e.epoch_year = s[4].cast<int>();
  e.ephemeris_type = s[5].cast<int>();
  e.element_number = s[6].cast<int>();
  e.revolution_number = s[7].cast<long>();
  const py::list reals = s[8].cast<py::list>();
  std::size_t k = 0;
#define X(f) e.f = ld_from_bytes(reals[k++]);
  SATASTRO_TLE_REALS(X)
#undef X
  return e;
}

// ------------------------------------------------------------------ module

// The repr of a force model's B*, atmosphere and shadow options.
std::string forces_options_text(const Forces& f) {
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
  try {
    return f();
  } catch (const satastro::reentry_error&) {
    throw;
  } catch (const satastro::error& e) {
    std::string m = e.what();
    const std::string api = "adaptive steps (a Tolerance)";
    const auto at = m.find(api);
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
  if (PyBool_Check(h.ptr()) || py::isinstance(h, numpy().attr("bool_")))
    type_error(text() + " is a bool, not a number of threads");
  PyObject* i = PyNumber_Index(h.ptr());
  if (i == nullptr) {
    PyErr_Clear();
    type_error(text() + " is not an integer");
  }
  const py::int_ n = py::reinterpret_steal<py::int_>(i);
  if (n < py::int_(1)) throw py::value_error(text() + " is not a positive integer");
  if (n > py::int_(65536)) return 65536U;
  return n.cast<unsigned>();
}

// The pickle of a Propagator: its model and settings (a handler or a
// progress function is not part of it).
py::tuple pickle_propagator(const PyPropagator& p) {
  const py::object tol = p.p.adaptive() ? py::object(ld_bytes(p.p.tolerance().relative)) : py::object(py::none());
  return py::make_tuple(pickle_forces(p.forces), ld_bytes(p.p.step_s()), tol, ld_bytes(p.p.error_bound()),
                        p.p.step_limit(), p.p.threads());
}

std::unique_ptr<PyPropagator> unpickle_propagator(const py::tuple& s) {
  if (s.size() != 6) throw py::value_error("Propagator: a bad pickle");
  const Forces f = unpickle_forces(s[0].cast<py::tuple>());
  std::unique_ptr<PyPropagator> p;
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
  return p;
}

void bind(py::module_& m) {
  m.doc() = "satastro: satellite orbits and fundamental astrometry in 80-bit arithmetic";
  m.attr("__version__") = satastro::VERSION;
  py::register_exception<satastro::reentry_error>(m, "ReentryError", PyExc_ValueError);

  Ecliptic = make_record(m, "Ecliptic", {"longitude_rad", "latitude_rad", "distance_km"},
                         "Geocentric ecliptic coordinates of date.");
  RaDec = make_record(m, "RaDec", {"ra_rad", "dec_rad", "distance_km"},
                      "Right ascension [0, 2pi), declination and distance.");
  Elements = make_record(m, "Elements", {"a_km", "e", "i_deg", "node_deg", "argp_deg", "mean_anomaly_deg"},
                         "Osculating Keplerian elements (km, degrees).");
  ConditionVector = make_record(
      m, "ConditionVector",
      {"range_km", "speed_km_s", "flight_path_rad", "inclination_rad", "node_rad", "arg_latitude_rad"},
      "An equator (or meridian) condition vector.");

  // ---- LeapSecondTable
  py::class_<LeapSecondTable, std::shared_ptr<LeapSecondTable>>(m, "LeapSecondTable",
      "A table of TAI - UTC, the basis of TT - UTC of a Time (immutable).")
      .def_static("builtin", [] { return std::const_pointer_cast<LeapSecondTable>(LeapSecondTable::builtin()); },
                  "The table compiled into the library.")
      .def_static("standard", [] { return std::const_pointer_cast<LeapSecondTable>(LeapSecondTable::standard()); },
                  "The table a Time takes by default.")
      .def_static("from_file",
                  [](const std::string& path) {
                    return std::const_pointer_cast<LeapSecondTable>(LeapSecondTable::from_file(path));
                  },
                  py::arg("path"), "The built-in table extended by a leap-seconds.list file.")
      .def("tt_minus_utc", [](const LeapSecondTable& t, py::handle mjd) {
             return ld(t.tt_minus_utc(to_ld(mjd, "LeapSecondTable.tt_minus_utc: utc_mjd")));
           }, py::arg("utc_mjd"), "TT - UTC at a UTC MJD, s.")
      .def_property_readonly("steps", [](const LeapSecondTable& t) {
             py::list out;
             for (const auto& s : t.steps()) out.append(py::make_tuple(ld(s.mjd), ld(s.tai_minus_utc_s)));
             return out;
           }, "The steps (mjd, TAI - UTC in s) from 1972 on.")
      .def_property_readonly("expiry_mjd", [](const LeapSecondTable& t) { return ld(t.expiry_mjd()); })
      .def_property_readonly("source", &LeapSecondTable::source)
      .def("__repr__", [](const LeapSecondTable& t) { return "LeapSecondTable('" + t.source() + "')"; })
      .def(py::pickle([](const LeapSecondTable& t) { return py::make_tuple(t.source()); },
                      [](const py::tuple& s) {
                        return std::const_pointer_cast<LeapSecondTable>(table_of_source(s[0].cast<std::string>()));
                      }));

  // ---- Time
  py::class_<Times>(m, "Time",
      "One moment, or an array of moments, in UTC, TT and TDB with the leap-second table it was converted by.")
      .def_static("parse", [](py::handle text, std::optional<TablePtr> table) {
             const TablePtr tab = table_arg(table);
             if (py::isinstance<py::str>(text)) return Times::one(Time::parse(text.cast<std::string>(), tab));
             if (py::isinstance<py::bytes>(text) || py::isinstance<py::bytearray>(text) ||
                 !py::isinstance<py::sequence>(text))
               type_error("Time.parse: text: expected a str (or a list of str), got " + type_name(text) +
                          (py::isinstance<py::bytes>(text) ? " (decode it first: text.decode())" : ""));
             std::vector<Time> v;
             std::size_t k = 0;
             for (py::handle s : text) {
               if (!py::isinstance<py::str>(s))
                 type_error("Time.parse: text[" + std::to_string(k) + "]: expected a str, got " + type_name(s));
               v.push_back(at_index("text", k, [&] { return Time::parse(py::cast<std::string>(s), tab); }));
               ++k;
             }
             if (v.empty()) throw py::value_error("Time.parse: text: an empty list holds no moment");
             return Times::many(std::move(v));
           }, py::arg("text"), py::arg("table") = py::none(),
           "A moment from ISO 8601 UTC text (or an array of moments from a list of texts).")
      .def_static("from_mjd", &times_from_mjd, py::arg("mjd"), py::arg("scale") = "utc", py::arg("table") = py::none(),
                  "A moment (an array of moments) from an MJD (an array of MJDs) in 'utc', 'tt' or 'tdb'.")
      .def_static("from_utc", [](int year, int month, int day, int hour, int minute, py::handle second,
                                 std::optional<TablePtr> table) {
             return Times::one(Time::from_utc(year, month, day, hour, minute,
                                              to_ld(second, "Time.from_utc: second"), table_arg(table)));
           }, py::arg("year"), py::arg("month"), py::arg("day"), py::arg("hour") = 0, py::arg("minute") = 0,
           py::arg("second") = 0, py::arg("table") = py::none(), "A moment from its UTC calendar date and time of day.")
      .def_static("stack", [](const std::vector<Times>& parts) {
             std::vector<Time> v;
             for (const Times& p : parts) v.insert(v.end(), p.v.begin(), p.v.end());
             if (v.empty()) throw py::value_error("Time.stack: no moments");
             return Times::many(std::move(v));
           }, py::arg("times"), "An array of the moments of several Times, in order.")
      .def("mjd", [](const Times& t, const std::string& scale) {
             const Scale s = satastro::scale_from_name(scale);
             return per_moment(t, [s](const Time& x) { return x.mjd(s); });
           }, py::arg("scale") = "utc", "The MJD in a scale (a longdouble, or an array).")
      .def("tt_minus_utc", [](const Times& t) { return per_moment(t, [](const Time& x) { return x.tt_minus_utc(); }); },
           "TT - UTC, s.")
      .def("iso_utc", [](const Times& t, int decimals) -> py::object {
             if (t.scalar) return py::str(t.v.front().iso_utc(decimals));
             py::list out;
             for (const Time& x : t.v) out.append(x.iso_utc(decimals));
             return py::object(std::move(out));
           }, py::arg("decimals") = 3, "ISO 8601 UTC text, 'YYYY-MM-DDTHH:MM:SS.fffZ'.")
      .def("iso", [](const Times& t, const std::string& scale, int decimals) -> py::object {
             const Scale s = satastro::scale_from_name(scale);
             if (t.scalar) return py::str(t.v.front().iso(s, decimals));
             py::list out;
             for (const Time& x : t.v) out.append(x.iso(s, decimals));
             return py::object(std::move(out));
           }, py::arg("scale"), py::arg("decimals") = 3, "The calendar moment in a scale.")
      .def("plus_seconds", [](const Times& t, py::handle seconds) {
             const LdArray s = to_ld_array(seconds, "Time.plus_seconds: seconds");
             if (s.ndim() == 0) {
               std::vector<Time> v;
               for (const Time& x : t.v) v.push_back(x.plus_seconds(*s.data()));
               return Times{std::move(v), t.scalar};
             }
             if (!t.scalar || s.ndim() != 1)
               type_error("Time.plus_seconds: an array of seconds needs one moment and shape (n,)");
             if (s.shape(0) == 0) throw py::value_error("Time.plus_seconds: seconds: an empty array holds no moment");
             std::vector<Time> v;
             for (py::ssize_t k = 0; k < s.shape(0); ++k)
               v.push_back(at_index("seconds", static_cast<std::size_t>(k),
                                    [&] { return t.v.front().plus_seconds(s.data()[k]); }));
             return Times::many(std::move(v));
           }, py::arg("seconds"), "This moment plus seconds of uniform time (TT): a scalar, or an array from one moment.")
      .def("seconds_since", [](const Times& t, const Times& other) {
             const Time& o = other.only("Time.seconds_since: other");
             return per_moment(t, [&o](const Time& x) { return x.seconds_since(o); });
           }, py::arg("other"), "The uniform time (TT) from another moment, s.")
      .def_property_readonly("in_leap_second", [](const Times& t) -> py::object {
             if (t.scalar) return py::bool_(t.v.front().in_leap_second());
             py::list out;
             for (const Time& x : t.v) out.append(x.in_leap_second());
             return numpy().attr("array")(out, py::arg("dtype") = "bool");
           })
      .def_property_readonly("past_expiry", [](const Times& t) -> py::object {
             if (t.scalar) return py::bool_(t.v.front().past_expiry());
             py::list out;
             for (const Time& x : t.v) out.append(x.past_expiry());
             return numpy().attr("array")(out, py::arg("dtype") = "bool");
           }, "Whether the moment lies after the expiry of its leap-second table (an array for an array).")
      .def_property_readonly("leap_table", [](const Times& t) {
             return std::const_pointer_cast<LeapSecondTable>(t.v.front().table());
           })
      .def_property_readonly("leap_table_source", [](const Times& t) { return t.v.front().table()->source(); })
      .def_property_readonly("leap_table_expiry_mjd", [](const Times& t) { return ld(t.v.front().table()->expiry_mjd()); })
      .def_property_readonly("is_scalar", [](const Times& t) { return t.scalar; })
      .def("__len__", [](const Times& t) {
             if (t.scalar) type_error("len() of a single moment");
             return t.size();
           })
      .def("__getitem__", [](const Times& t, py::object key) -> Times {
             if (t.scalar) type_error("a single moment cannot be indexed");
             if (py::isinstance<py::slice>(key)) {
               std::size_t start, stop, step, n;
               if (!py::reinterpret_borrow<py::slice>(key).compute(t.size(), &start, &stop, &step, &n))
                 throw py::error_already_set();
               std::vector<Time> v;
               for (std::size_t k = 0; k < n; ++k) v.push_back(t.v[start + k * step]);
               if (v.empty()) throw py::index_error("Time: an empty slice");
               return Times::many(std::move(v));
             }
             py::ssize_t k = py::cast<py::ssize_t>(py::reinterpret_steal<py::object>(PyNumber_Index(key.ptr())));
             const auto n = static_cast<py::ssize_t>(t.size());
             if (k < 0) k += n;
             if (k < 0 || k >= n) throw py::index_error("Time index out of range");
             return Times::one(t.v[static_cast<std::size_t>(k)]);
           })
      .def("__eq__", [](const Times& a, const Times& b) {
             return a.scalar == b.scalar && a.v == b.v;
           })
      .def(py::init([](const std::string& text) { return Times::one(Time::parse(text)); }), py::arg("text"),
           "A moment from ISO 8601 UTC text (Time.parse with the standard table); a str is taken so wherever a "
           "Time is expected.")
      .def("__repr__", &time_repr)
      .def(py::pickle(&pickle_times, &unpickle_times));
  // A str wherever a Time is expected: parsed as Time.parse does, and a text
  // that is no moment raises Time.parse's ValueError (pybind11's own
  // implicit conversion would drop it for "incompatible function
  // arguments").
  py::detail::get_type_info(typeid(Times))->implicit_conversions.push_back([](PyObject* obj, PyTypeObject*) -> PyObject* {
    if (!PyUnicode_Check(obj)) return nullptr;
    return py::cast(Times::one(Time::parse(py::reinterpret_borrow<py::str>(obj).cast<std::string>()))).release().ptr();
  });

  // ---- astrometry
  auto frame = [](const std::string& name) { return satastro::frame_from_name(name); };
  m.def("frame_matrix", [frame](const std::string& from, const std::string& to, const Times& t, py::handle dut1) -> py::object {
        const auto f = frame(from), g = frame(to);
        const LD d = to_ld(dut1, "frame_matrix: ut1_minus_utc_s");
        std::vector<satastro::Mat33> out(t.size());
        {
          py::gil_scoped_release release;
          for (std::size_t k = 0; k < t.size(); ++k) out[k] = satastro::frame_matrix(f, g, t.v[k], d);
        }
        LdArray a = t.scalar ? ld_array({3, 3}) : ld_array({static_cast<py::ssize_t>(t.size()), 3, 3});
        if (!out.empty()) std::memcpy(a.mutable_data(), out.data(), out.size() * sizeof(satastro::Mat33));
        return py::object(std::move(a));
      }, py::arg("from_frame"), py::arg("to_frame"), py::arg("t"), py::arg("ut1_minus_utc_s") = 0,
      "The rotation M (target = M @ source) between 'fixed', 'mean', 'true' and 'terrestrial': (3, 3) or (n, 3, 3).");
  m.def("apply", [](py::handle mat, py::handle v) {
        const LdArray a = to_ld_array(mat, "apply: m");
        if (a.ndim() != 2 || a.shape(0) != 3 || a.shape(1) != 3) type_error("apply: m: expected shape (3, 3)");
        satastro::Mat33 mm;
        std::memcpy(&mm, a.data(), sizeof mm);
        return vec(satastro::apply(mm, to_vec(v, "apply: v")));
      }, py::arg("m"), py::arg("v"), "m @ v with the library's arithmetic.");
  m.def("gmst", [](const Times& t, py::handle dut1) {
        const LD d = to_ld(dut1, "gmst: ut1_minus_utc_s");
        return per_moment(t, [d](const Time& x) { return satastro::gmst(x, d); });
      }, py::arg("t"), py::arg("ut1_minus_utc_s") = 0, "Greenwich mean sidereal time, rad in [0, 2pi).");
  m.def("gast", [](const Times& t, py::handle dut1) {
        const LD d = to_ld(dut1, "gast: ut1_minus_utc_s");
        return per_moment(t, [d](const Time& x) { return satastro::gast(x, d); });
      }, py::arg("t"), py::arg("ut1_minus_utc_s") = 0, "Greenwich apparent sidereal time, rad.");
  m.def("sun", [frame](const Times& t, bool low, const std::string& in) {
        const auto f = frame(in);
        return vec_per_moment(t, [low, f](const Time& x) { return satastro::sun_position(x, low, f); });
      }, py::arg("t"), py::arg("low") = false, py::arg("frame") = "fixed",
      "The Sun, geocentric, km: (3,) or (n, 3); Newcomb's theory, or the low-accuracy one with low.");
  m.def("moon", [frame](const Times& t, bool low, const std::string& in) {
        const auto f = frame(in);
        return vec_per_moment(t, [low, f](const Time& x) { return satastro::moon_position(x, low, f); });
      }, py::arg("t"), py::arg("low") = false, py::arg("frame") = "fixed",
      "The Moon, geocentric, km: (3,) or (n, 3); the full series, or the low-accuracy one with low.");
  auto ecliptic = [](const Times& t, bool low, satastro::Ecliptic (*fn)(const Time&, bool)) {
    const py::object lon = vec_per_moment(t, [&](const Time& x) {
      const auto e = fn(x, low);
      return Vec{e.longitude_rad, e.latitude_rad, e.distance_km};
    });
    if (t.scalar) {
      const LdArray a = py::reinterpret_borrow<LdArray>(lon);
      return Ecliptic(ld(a.data()[0]), ld(a.data()[1]), ld(a.data()[2]));
    }
    py::object T = lon.attr("T");
    return Ecliptic(T[py::int_(0)], T[py::int_(1)], T[py::int_(2)]);
  };
  m.def("sun_ecliptic", [ecliptic](const Times& t, bool low) { return ecliptic(t, low, &satastro::sun_ecliptic); },
        py::arg("t"), py::arg("low") = false, "The Sun's ecliptic coordinates of date (distance in km).");
  m.def("moon_ecliptic", [ecliptic](const Times& t, bool low) { return ecliptic(t, low, &satastro::moon_ecliptic); },
        py::arg("t"), py::arg("low") = false, "The Moon's ecliptic coordinates of date.");
  m.def("ra_dec", [](py::handle v) {
        bool one = false;
        const std::vector<Vec> in = to_vecs(v, "ra_dec: v", true, &one);
        std::vector<Vec> out(in.size());
        for (std::size_t k = 0; k < in.size(); ++k) {
          const auto r = one ? satastro::ra_dec(in[k]) : at_index("v", k, [&] { return satastro::ra_dec(in[k]); });
          out[k] = {r.ra_rad, r.dec_rad, r.distance_km};
        }
        if (one) return RaDec(ld(out[0][0]), ld(out[0][1]), ld(out[0][2]));
        py::object T = vecs(out).attr("T");
        return RaDec(T[py::int_(0)], T[py::int_(1)], T[py::int_(2)]);
      }, py::arg("v"), "Right ascension, declination and distance of a vector (3,) or of vectors (n, 3).");
  m.def("from_ra_dec", [](py::handle ra, py::handle dec, py::handle distance) -> py::object {
        const LdArray a = to_ld_array(ra, "from_ra_dec: ra_rad"), b = to_ld_array(dec, "from_ra_dec: dec_rad"),
                      c = to_ld_array(distance, "from_ra_dec: distance_km");
        if (a.ndim() == 0 && b.ndim() == 0 && c.ndim() == 0)
          return vec(satastro::from_ra_dec({*a.data(), *b.data(), *c.data()}));
        if (a.ndim() != 1 || b.ndim() != 1 || c.ndim() != 1 || a.shape(0) != b.shape(0) || a.shape(0) != c.shape(0))
          type_error("from_ra_dec: expected three scalars or three arrays of one shape (n,)");
        std::vector<Vec> out(static_cast<std::size_t>(a.shape(0)));
        for (std::size_t k = 0; k < out.size(); ++k)
          out[k] = at_index("ra_rad, dec_rad, distance_km", k,
                            [&] { return satastro::from_ra_dec({a.data()[k], b.data()[k], c.data()[k]}); });
        return vecs(out);
      }, py::arg("ra_rad"), py::arg("dec_rad"), py::arg("distance_km"), "The vector(s) of RA, Dec and distance.");

  // ---- State
  py::class_<State>(m, "State", "A satellite's state: epoch, position (km) and velocity (km/s), fixed system of J2000.0.")
      .def(py::init([](const Times& epoch, py::handle p, py::handle v) {
             return State{epoch.only("State: epoch"), to_vec(p, "State: position"), to_vec(v, "State: velocity")};
           }), py::arg("epoch"), py::arg("position"), py::arg("velocity"))
      .def_property("epoch", [](const State& s) { return Times::one(s.epoch); },
                    [](State& s, const Times& t) { s.epoch = t.only("State.epoch"); })
      .def_property("position", [](const State& s) { return vec(s.position); },
                    [](State& s, py::handle v) { s.position = to_vec(v, "State.position"); })
      .def_property("velocity", [](const State& s) { return vec(s.velocity); },
                    [](State& s, py::handle v) { s.velocity = to_vec(v, "State.velocity"); })
      .def("__eq__", [](const State& a, const State& b) {
             return a.epoch == b.epoch && a.position == b.position && a.velocity == b.velocity;
           })
      .def("__repr__", [](const State& s) {
             return "State(" + s.epoch.iso_utc(6) + ", position=" + vec_text(s.position) +
                    ", velocity=" + vec_text(s.velocity) + ")";
           })
      .def(py::pickle(&pickle_state, [](const py::tuple& t) {
             if (t.size() != 3) throw py::value_error("State: a bad pickle");
             return State{unpickle_times(t[0].cast<py::tuple>()).only("State"), to_vec(t[1], "State"), to_vec(t[2], "State")};
           }));

  m.def("from_elements", [](const Times& epoch, py::handle a, py::handle e, py::handle i, py::handle node,
                            py::handle argp, py::handle ma) {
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
             return f.with_drag(to_ld(area, "ForceModel.with_drag: area_m2"), to_ld(mass, "ForceModel.with_drag: mass_kg"),
                                to_ld(cd, "ForceModel.with_drag: cd"));
           }, py::arg("area_m2"), py::arg("mass_kg"), py::arg("cd") = 2,
           "This model with atmospheric drag (cd: the drag coefficient, 2 the library's).")
      .def("with_bstar", [](const Forces& f, py::handle b) { return f.with_bstar(to_ld(b, "ForceModel.with_bstar: bstar")); },
           py::arg("bstar"), "This model with the drag of a two-line set's B* (1/ER): cd A/m = 2 B* / 0.156966 kg/m^2/ER.")
      .def("with_atmosphere", [](const Forces& f, const std::string& density, bool rotating, int exponent) {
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
             std::string s = f.base == 'P' ? "ForceModel.central()" : f.base == 'H' ? "ForceModel.geopotential()" : "ForceModel.all()";
             if (f.radiation)
               s += ".with_radiation_pressure(" + real_text((*f.radiation)[0], false) + ", " +
                    real_text((*f.radiation)[1], false) + ", " + real_text((*f.radiation)[2], false) + ")";
             if (f.drag) {
               s += ".with_drag(" + real_text((*f.drag)[0], false) + ", " + real_text((*f.drag)[1], false);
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
                       py::object step_limit, py::handle threads) {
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
             if (!step_limit.is_none()) {
               if (!py::isinstance<py::int_>(step_limit) || py::isinstance<py::bool_>(step_limit))
                 type_error("Propagator: step_limit: expected an int");
               p->p.set_step_limit(step_limit.cast<long>());
             }
             p->p.set_threads(propagator_threads(threads));
             return p;
           }), py::arg("model"), py::arg("step_s") = py::none(), py::arg("tolerance") = py::none(),
           py::arg("error_bound") = py::none(), py::arg("step_limit") = py::none(), py::arg("threads") = 1)
      .def("propagate", [](PyPropagator& p, const State& start, const Times& to) -> py::object {
             auto lock = p.lock();
             if (!to.scalar) type_error("Propagator.propagate: expected one moment; use ephemeris for an array");
             std::optional<State> out;
             {
               py::gil_scoped_release release;
               out = pythonic_steps([&] { return p.p.propagate(start, to.v.front()); });
             }
             return py::cast(*out);
           }, py::arg("start"), py::arg("to"), "The state at a moment.")
      .def("ephemeris", [](PyPropagator& p, const State& start, const Times& at, bool as_arrays) -> py::object {
             auto lock = p.lock();
             std::vector<State> out;
             {
               py::gil_scoped_release release;
               out = pythonic_steps([&] { return p.p.ephemeris(start, at.v); });
             }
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
             return p.p.adaptive() ? ld(p.p.tolerance().relative) : py::object(py::none());
           })
      .def_property_readonly("evaluations", [](PyPropagator& p) { auto l = p.lock(); return p.p.evaluations(); })
      .def_property_readonly("largest_error_estimate", [](PyPropagator& p) {
             auto l = p.lock();
             return ld(p.p.largest_error_estimate());
           })
      .def_property_readonly("error_bound", [](const PyPropagator& p) { return ld(p.p.error_bound()); })
      .def_property_readonly("step_limit", [](const PyPropagator& p) { return p.p.step_limit(); })
      .def_property("threads", [](const PyPropagator& p) { return p.p.threads(); },
                    [](PyPropagator& p, py::handle t) {
                      auto l = p.lock();
                      p.p.set_threads(propagator_threads(t));
                    },
                    "The threads of a trajectory: 1 the calling thread alone, 2 or more with helpers forming "
                    "the moment work of the coming fixed steps (the same bits on any number).")
      .def(py::pickle(&pickle_propagator, &unpickle_propagator))
      .def("set_progress", [](PyPropagator& p, std::optional<py::function> f) {
             auto lock = p.lock();
             if (!f) {
               p.p.set_progress({});
               return;
             }
             p.p.set_progress([fn = *f](long done, long total) {
               py::gil_scoped_acquire acquire;
               fn(done, total);
             });
           }, py::arg("progress"), "Calls progress(steps_done, steps_total) after each step (None: off).");

  m.def("_propagate_many", [](const Forces& f, const Times& epoch, py::handle positions, py::handle velocities,
                              const Times& to, py::handle step, unsigned threads) {
        const Time& e = epoch.only("propagate_many: epoch");
        const Time& t = to.only("propagate_many: to");
        const std::vector<Vec> p = to_vecs(positions, "propagate_many: positions", false);
        const std::vector<Vec> v = to_vecs(velocities, "propagate_many: velocities", false);
        if (p.size() != v.size())
          type_error("propagate_many: " + std::to_string(p.size()) + " positions but " + std::to_string(v.size()) +
                     " velocities");
        const LD h = to_ld(step, "propagate_many: step_s");
        std::vector<State> out;
        std::exception_ptr failure;
        bool interrupted = false;
        {
          py::gil_scoped_release release;
          std::vector<State> starts;
          starts.reserve(p.size());
          for (std::size_t k = 0; k < p.size(); ++k) starts.push_back(State{e, p[k], v[k]});
          // The orbits run on a thread of their own while this one watches
          // for a signal (Ctrl-C), taking the GIL for a moment every 50 ms;
          // on one the run is cancelled between steps and joined before the
          // KeyboardInterrupt (or the handler's exception) is raised.
          std::atomic<bool> cancel{false};
          std::mutex m;
          std::condition_variable cv;
          bool done = false;
          const auto run = [&] {
            try {
              out = pythonic_steps([&] { return satastro::propagate_many(f.model, starts, t, h, threads, cancel); });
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
            run();  // no thread to be had: run here, without the watch
          } else {
            std::unique_lock<std::mutex> l(m);
            while (!done) {
              if (cv.wait_for(l, std::chrono::milliseconds(50), [&] { return done; })) break;
              l.unlock();
              {
                py::gil_scoped_acquire acquire;
                if (PyErr_CheckSignals() != 0) interrupted = true;
              }
              if (interrupted) {
                cancel = true;
                l.lock();
                break;
              }
              l.lock();
            }
            cv.wait(l, [&] { return done; });
            l.unlock();
            worker.join();
          }
        }
        if (interrupted) throw py::error_already_set();
        if (failure) std::rethrow_exception(failure);
        std::vector<Vec> po(out.size()), vo(out.size());
        for (std::size_t k = 0; k < out.size(); ++k) {
          po[k] = out[k].position;
          vo[k] = out[k].velocity;
        }
        return py::make_tuple(vecs(po), vecs(vo));
      }, py::arg("model"), py::arg("epoch"), py::arg("positions"), py::arg("velocities"), py::arg("to"),
      py::arg("step_s") = 300, py::arg("threads") = 0);

  // ---- two-line sets
  py::class_<TwoLineElements> tle(m, "TwoLineElements", "The mean elements of one NORAD two-line element set.");
  tle.def(py::init<>())
      .def_readwrite("name", &TwoLineElements::name)
      .def_readwrite("satellite_number", &TwoLineElements::satellite_number)
      .def_property("classification", [](const TwoLineElements& e) { return std::string(1, e.classification); },
                    [](TwoLineElements& e, const std::string& c) {
                      if (c.size() != 1) throw py::value_error("TwoLineElements.classification: one character");
                      e.classification = c[0];
                    })
      .def_readwrite("international_designator", &TwoLineElements::international_designator)
      .def_readwrite("epoch_year", &TwoLineElements::epoch_year)
      .def_readwrite("ephemeris_type", &TwoLineElements::ephemeris_type)
      .def_readwrite("element_number", &TwoLineElements::element_number)
      .def_readwrite("revolution_number", &TwoLineElements::revolution_number);
#define X(f)                                                                           \
  tle.def_property(#f, [](const TwoLineElements& e) { return ld(e.f); },               \
                   [](TwoLineElements& e, py::handle v) { e.f = to_ld(v, "TwoLineElements." #f); });
  SATASTRO_TLE_REALS(X)
#undef X
  tle.def("epoch", [](const TwoLineElements& e) { return Times::one(e.epoch()); }, "The epoch (UTC).")
      .def("state_at", [](const TwoLineElements& e, const Times& t) -> py::object {
             if (t.scalar) return py::cast(e.state_at(t.v.front()));
             std::vector<State> out;
             for (const Time& x : t.v) out.push_back(e.state_at(x));
             return py::cast(out);
           }, py::arg("t"), "The position and velocity at a moment (TEME for a NORAD set); a list for an array.")
      .def("lines", [](const TwoLineElements& e) {
             const auto l = e.lines();
             return py::make_tuple(l[0], l[1]);
           }, "The two lines (69 characters each), without the name.")
      .def("__repr__", [](const TwoLineElements& e) {
             return "TwoLineElements(" + std::to_string(e.satellite_number) + (e.name.empty() ? "" : " '" + e.name + "'") + ")";
           })
      .def(py::pickle(&pickle_tle, &unpickle_tle));
  m.def("parse_tle", [](const std::string& text) { return satastro::parse_tle(text); }, py::arg("text"),
        "The two-line element sets of a text (name lines optional); checksums verified; ValueError naming the "
        "line of the first bad set, or for a text without a set (read_catalogue keeps going past bad sets).");
  m.def("tle_from_state", [](const State& s, long number, std::string name) {
        return satastro::tle_from_state(s, number, std::move(name));
      }, py::arg("state"), py::arg("satellite_number") = 99999, py::arg("name") = "",
      "The mean elements of a state as a two-line set.");

  // ---- the rooms, one source file each (common.h), after the types they use
  bind_sgp4(m);
  bind_eop(m);
  bind_station(m);
  bind_events(m);
  bind_steps(m);
  bind_omm(m);
  bind_conjunction(m);
}

}  // namespace satastro_py

PYBIND11_MODULE(_satastro, m) { satastro_py::bind(m); }
