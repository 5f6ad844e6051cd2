// The time folder: LeapSecondTable and Time (one moment or an array of
// them, every scale, their pickles), and EopTable, the IERS Earth
// orientation series (EOP C04, finals2000A), with frame_matrix of a table
// (UT1 - UTC of the table, the ITRF with polar motion).
#include <pybind11/functional.h>
#include <pybind11/stl.h>

#include <satastro/astro.h>
#include <satastro/config.h>
#include <satastro/data_update.h>
#include <satastro/eop.h>
#include <satastro/error.h>
#include <satastro/propagator.h>
#include <satastro/time.h>
#include <satastro/tle.h>

#include <atomic>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <exception>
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

// ------------------------------------------------------------- leap seconds

// The table of a source name, for unpickling: the built-in table, the
// standard one when it is of that source, or the file.
TablePtr table_of_source(const std::string& source) {
  // Sources are compared by name, and a match hands back the library's shared table instead of a
  // new one. A name that matches neither table is taken as a file path, so a table read from a
  // file needs that file at the same path when it is unpickled.
  if (source == LeapSecondTable::builtin()->source()) return LeapSecondTable::builtin();
  // Held in a local so that the name compared and the table returned belong to the same object.
  const TablePtr standard = LeapSecondTable::standard();
  if (source == standard->source()) return standard;
  return LeapSecondTable::from_file(source);
}

// ---------------------------------------------------------------- moments

// The pickle of one moment: the scale and MJD it is rebuilt from exactly
// (the UTC, TT and TDB MJDs and the leap-second flag all equal), found by
// trying the scales; TT first, the scale of the library's own arithmetic.
py::tuple pickle_moment(const Time& t) {
  // An MJD is a rounded long double, so the trip from moment to MJD and back can miss the moment
  // by a last bit in one scale and hit it in another. The first scale that gives an equal moment
  // wins.
  for (Scale s : {Scale::TT, Scale::UTC, Scale::TDB}) {
    try {
      // The trial uses the moment's own table, so a mismatch comes from the scale and its rounding
      // and not from different leap seconds. A satastro::error here means that this scale cannot
      // express the moment, and the loop goes on to the next; other exceptions pass through.
      if (Time::from_mjd(t.mjd(s), s, t.table()) == t)
        return py::make_tuple(static_cast<int>(s), ld_bytes(t.mjd(s)));
    } catch (const satastro::error&) {
    }
  }
  // Reached when none of the three scales gives the moment back. Raising here keeps a pickle from
  // silently restoring a neighbouring moment.
  throw py::value_error("Time: the moment " + t.iso_utc(9) + " cannot be rebuilt exactly from an MJD; not pickled");
}

// The state is (scalar flag, table source, list of (scale number, MJD bytes)), and unpickle_times
// reads these items by position, so the two functions must change together. The table travels as
// its source name, not as its steps. One moment that pickle_moment refuses fails the whole pickle.
py::tuple pickle_times(const Times& t) {
  py::list moments;
  for (const Time& x : t.v) moments.append(pickle_moment(x));
  return py::make_tuple(t.scalar, t.v.front().table()->source(), moments);
}

// Rebuilds what pickle_times wrote. The table is looked up once, before the loop, so the restored
// moments share one table object and a table file is read at most once per pickle.
Times unpickle_times(const py::tuple& state) {
  if (state.size() != 3) throw py::value_error("Time: a bad pickle");
  const TablePtr table = table_of_source(state[1].cast<std::string>());
  std::vector<Time> v;
  for (py::handle m : state[2].cast<py::list>()) {
    const py::tuple p = py::reinterpret_borrow<py::tuple>(m);
    // The scale is stored as the number of its enumerator, so renumbering Scale would change the
    // meaning of pickles already written. The MJD comes back from its raw bytes and skips any
    // decimal rounding.
    v.push_back(Time::from_mjd(ld_from_bytes(p[1]), static_cast<Scale>(p[0].cast<int>()), table));
  }
  // The stored flag, not the number of moments, decides the kind: an array holding one moment
  // comes back as an array and not as a single moment.
  return Times{std::move(v), state[0].cast<bool>()};
}

// The shape of mjd picks the result: a scalar becomes a 0-d array and gives one moment, shape (n,)
// gives an array of n, even for n = 1, and more dimensions are a TypeError.
Times times_from_mjd(py::handle mjd, const std::string& scale_name, const std::optional<TablePtr>& table) {
  // The scale name is resolved before mjd is converted, so a bad name is reported first and the
  // name is looked up once for the whole array.
  const Scale scale = satastro::scale_from_name(scale_name);
  // No table given means the library's standard one, the same for all moments of the call.
  const TablePtr tab = table ? *table : LeapSecondTable::standard();
  const LdArray a = to_ld_array(mjd, "Time.from_mjd: mjd");
  if (a.ndim() == 0) return Times::one(Time::from_mjd(*a.data(), scale, tab));
  if (a.ndim() != 1)
    type_error("Time.from_mjd: mjd: expected a scalar or shape (n,), got " + py::str(a.attr("shape")).cast<std::string>());
  // An array of moments holds one at least (as Time.stack and a slice).
  if (a.shape(0) == 0) throw py::value_error("Time.from_mjd: mjd: an empty array holds no moment");
  // The moments are converted one by one and the result is built at the end, so a bad element
  // raises and no partial array gets out.
  std::vector<Time> v;
  v.reserve(static_cast<std::size_t>(a.shape(0)));
  for (py::ssize_t k = 0; k < a.shape(0); ++k)
    v.push_back(at_index("mjd", static_cast<std::size_t>(k), [&] { return Time::from_mjd(a.data()[k], scale, tab); }));
  return Times::many(std::move(v));
}

// A single moment prints with 9 decimals, the moments of an array with 3 to keep the line short.
std::string time_repr(const Times& t) {
  if (t.scalar) return "Time('" + t.v.front().iso_utc(9) + "')";
  std::string s = "Time([";
  for (std::size_t k = 0; k < t.size(); ++k) {
    // Arrays of more than six show the first three and the last three. With 10 moments, k = 0, 1,
    // 2 are printed, then k = 3 writes the dots and jumps to 7, so 7, 8 and 9 follow. Six moments
    // are printed in full.
    if (k == 3 && t.size() > 6) {
      s += "..., ";
      // The size is at least 7 here, so the new k is at least 4: the jump goes forward and the
      // test for k == 3 cannot hold a second time.
      k = t.size() - 3;
    }
    s += '\'';
    s += t.v[k].iso_utc(3);
    // Closes the quote opened above and adds the separator unless this was the last moment.
    s += k + 1 < t.size() ? "', " : "'";
  }
  return s + "])";
}

// LeapSecondTable and Time.
void bind_time(py::module_& m) {
  // ---- LeapSecondTable
  py::class_<LeapSecondTable, std::shared_ptr<LeapSecondTable>>(m, "LeapSecondTable",
      "A table of TAI - UTC, the basis of TT - UTC of a Time (immutable).")
      .def_static("builtin", [] { return std::const_pointer_cast<LeapSecondTable>(LeapSecondTable::builtin()); },
                  "The table compiled into the library.")
      .def_static("standard", [] { return std::const_pointer_cast<LeapSecondTable>(LeapSecondTable::standard()); },
                  "The table a Time takes by default.")
      .def_static("from_file",
                  [](const std::string& path) {
                    // The class is registered with a holder of shared_ptr to a non-const table, so
                    // the library's pointer is cast to that type. The cast shares ownership and
                    // copies nothing; since the table may be in use elsewhere, no method bound
                    // here may modify it.
                    return std::const_pointer_cast<LeapSecondTable>(LeapSecondTable::from_file(path));
                  },
                  py::arg("path"), "The built-in table extended by a leap-seconds.list file.")
      .def("tt_minus_utc", [](const LeapSecondTable& t, py::handle mjd) {
             // The argument comes in as a handle and goes through to_ld because pybind11's own
             // float conversion passes through a double, which would drop the extra digits of a
             // longdouble.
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
                        // The lookup by source gives the built-in or standard table back as the
                        // shared object it already is; for another source the file is read again.
                        return std::const_pointer_cast<LeapSecondTable>(table_of_source(s[0].cast<std::string>()));
                      }));

  // ---- Time
  py::class_<Times>(m, "Time",
      "One moment, or an array of moments, in UTC, TT and TDB with the leap-second table it was converted by.")
      .def_static("parse", [](py::handle text, std::optional<TablePtr> table) {
             const TablePtr tab = table_arg(table);
             // The str test comes first because a str is itself a Python sequence and would
             // otherwise be walked character by character in the loop below.
             if (py::isinstance<py::str>(text)) return Times::one(Time::parse(text.cast<std::string>(), tab));
             // bytes and bytearray are sequences too, but of integers, so they are refused here by
             // name instead of failing on their first element with a puzzling message.
             if (py::isinstance<py::bytes>(text) || py::isinstance<py::bytearray>(text) ||
                 !py::isinstance<py::sequence>(text))
               type_error("Time.parse: text: expected a str (or a list of str), got " + type_name(text) +
                          (py::isinstance<py::bytes>(text) ? " (decode it first: text.decode())" : ""));
             std::vector<Time> v;
             // Counted by hand because the loop runs over Python items; the messages use it to say
             // which text was bad.
             std::size_t k = 0;
             for (py::handle s : text) {
               if (!py::isinstance<py::str>(s))
                 type_error("Time.parse: text[" + std::to_string(k) + "]: expected a str, got " + type_name(s));
               v.push_back(at_index("text", k, [&] { return Time::parse(py::cast<std::string>(s), tab); }));
               ++k;
             }
             // Tested after the loop because it covers any empty sequence. It keeps the rule that
             // an array of moments is never empty, which calls such as v.front() on the result
             // depend on.
             if (v.empty()) throw py::value_error("Time.parse: text: an empty list holds no moment");
             return Times::many(std::move(v));
           }, py::arg("text"), py::arg("table") = py::none(),
           "A moment from ISO 8601 UTC text (or an array of moments from a list of texts).")
      .def_static("from_mjd", &times_from_mjd, py::arg("mjd"), py::arg("scale") = "utc", py::arg("table") = py::none(),
                  "A moment (an array of moments) from an MJD (an array of MJDs) in 'utc', 'tt' or 'tdb'.")
      .def_static("from_utc", [](int year, int month, int day, int hour, int minute, py::handle second,
                                 std::optional<TablePtr> table) {
             // The date, hour and minute are plain integers; the second goes through to_ld so that
             // its fraction keeps long double precision.
             return Times::one(Time::from_utc(year, month, day, hour, minute,
                                              to_ld(second, "Time.from_utc: second"), table_arg(table)));
           }, py::arg("year"), py::arg("month"), py::arg("day"), py::arg("hour") = 0, py::arg("minute") = 0,
           py::arg("second") = 0, py::arg("table") = py::none(), "A moment from its UTC calendar date and time of day.")
      .def_static("stack", [](const std::vector<Times>& parts) {
             std::vector<Time> v;
             // Single moments and arrays can be mixed: one moment followed by an array of two
             // gives an array of three.
             for (const Times& p : parts) v.insert(v.end(), p.v.begin(), p.v.end());
             // An empty list converts to an empty vector without an error, so the no-empty-array
             // rule has to be enforced here.
             if (v.empty()) throw py::value_error("Time.stack: no moments");
             return Times::many(std::move(v));
           }, py::arg("times"), "An array of the moments of several Times, in order.")
      .def("mjd", [](const Times& t, const std::string& scale) {
             // Resolved once, before the moments are visited, so that an unknown scale name fails
             // early.
             const Scale s = satastro::scale_from_name(scale);
             return per_moment(t, [s](const Time& x) { return x.mjd(s); });
           }, py::arg("scale") = "utc", "The MJD in a scale (a longdouble, or an array).")
      .def("tt_minus_utc", [](const Times& t) { return per_moment(t, [](const Time& x) { return x.tt_minus_utc(); }); },
           "TT - UTC, s.")
      .def("iso_utc", [](const Times& t, int decimals) -> py::object {
             // A single moment gives a str and an array gives a Python list of str, not a numpy
             // array. The declared py::object return type lets both branches share one lambda.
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
             // Two cases follow. A scalar shifts every moment held and keeps the kind, single or
             // array. An array of seconds fans one moment out into n moments.
             const LdArray s = to_ld_array(seconds, "Time.plus_seconds: seconds");
             if (s.ndim() == 0) {
               std::vector<Time> v;
               for (const Time& x : t.v) v.push_back(x.plus_seconds(*s.data()));
               // Passing t.scalar on keeps an array of one moment an array after the shift.
               return Times{std::move(v), t.scalar};
             }
             // Arrays are not paired element by element: an array of moments plus an array of
             // seconds is refused even when the lengths agree.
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
             // Differences are taken moment by moment against the one reference, so the result has
             // the shape of this Time, not of other.
             return per_moment(t, [&o](const Time& x) { return x.seconds_since(o); });
           }, py::arg("other"), "The uniform time (TT) from another moment, s.")
      .def_property_readonly("in_leap_second", [](const Times& t) -> py::object {
             if (t.scalar) return py::bool_(t.v.front().in_leap_second());
             py::list out;
             for (const Time& x : t.v) out.append(x.in_leap_second());
             // The dtype is stated so that the result is a boolean array that can serve directly
             // as a numpy mask.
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
             // A single moment is not a container, so len() raises TypeError, in line with the
             // refusal to index it.
             if (t.scalar) type_error("len() of a single moment");
             return t.size();
           })
      .def("__getitem__", [](const Times& t, py::object key) -> Times {
             if (t.scalar) type_error("a single moment cannot be indexed");
             if (py::isinstance<py::slice>(key)) {
               std::size_t start, stop, step, n;
               // compute returns false with a Python error already set, as for a step of zero;
               // error_already_set picks up that error and passes it on unchanged.
               if (!py::reinterpret_borrow<py::slice>(key).compute(t.size(), &start, &stop, &step, &n))
                 throw py::error_already_set();
               std::vector<Time> v;
               // A negative step arrives wrapped into an unsigned number, and the wrapping
               // arithmetic still lands on the right index. For t[::-1] of four moments, start is
               // 3 and step is the unsigned form of -1, so k = 1 gives 2 and k = 3 gives 0.
               for (std::size_t k = 0; k < n; ++k) v.push_back(t.v[start + k * step]);
               // Python lists allow an empty slice, but an array of moments must hold at least
               // one, so this one raises IndexError.
               if (v.empty()) throw py::index_error("Time: an empty slice");
               return Times::many(std::move(v));
             }
             // PyNumber_Index takes anything with __index__, so numpy integers work as well as
             // int, while a float is not accepted as an index.
             py::ssize_t k = py::cast<py::ssize_t>(py::reinterpret_steal<py::object>(PyNumber_Index(key.ptr())));
             const auto n = static_cast<py::ssize_t>(t.size());
             // Negative indices count from the end: with five moments, -1 becomes 4, while -6
             // becomes -1 and fails the range test below.
             if (k < 0) k += n;
             // The class binds no __iter__, so a Python for loop falls back to indexing from 0
             // upwards and ends on this IndexError. Another exception type here would break
             // iteration.
             if (k < 0 || k >= n) throw py::index_error("Time index out of range");
             return Times::one(t.v[static_cast<std::size_t>(k)]);
           })
      .def("__eq__", [](const Times& a, const Times& b) {
             // A single moment and an array holding that same moment are not equal; arrays compare
             // by length and then moment by moment.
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
    // Null without a Python error means that this converter does not apply, so pybind11 goes on to
    // other conversions or overloads.
    if (!PyUnicode_Check(obj)) return nullptr;
    // The caller takes ownership of the returned pointer, so release() hands over the reference
    // instead of dropping it when the temporary object dies.
    return py::cast(Times::one(Time::parse(py::reinterpret_borrow<py::str>(obj).cast<std::string>()))).release().ptr();
  });

}

namespace {

using satastro::EopInterpolation;
using satastro::EopOptions;
using satastro::EopOutside;
using satastro::EopTable;
using satastro::EopValues;

// Set by bind_eop, which must have run before values_at is called. A handle owns no reference, so
// destroying this global at exit does not touch an interpreter that may already be gone.
py::handle EopValuesRecord;

// Turns Python's option strings into EopOptions, and a string it does not know raises ValueError
// instead of falling back to a default. Only bulletin is accepted in lower case too. Unpickling
// leaves bulletin at its default because it passes finished records, not a file's text to choose
// values from.
EopOptions options_of(const std::string& interpolation, const std::string& outside, const std::optional<TablePtr>& leap,
                      const std::string& bulletin = "A") {
  EopOptions o;
  if (bulletin == "A" || bulletin == "a")
    o.bulletin_b = false;
  else if (bulletin == "B" || bulletin == "b")
    o.bulletin_b = true;
  else
    throw py::value_error("EopTable: bulletin = '" + bulletin + "' is not one of 'A', 'B'");
  if (interpolation == "lagrange")
    o.interpolation = EopInterpolation::Lagrange4;
  else if (interpolation == "linear")
    o.interpolation = EopInterpolation::Linear;
  else
    throw py::value_error("EopTable: interpolation = '" + interpolation + "' is not one of 'lagrange', 'linear'");
  if (outside == "refuse")
    o.outside = EopOutside::Refuse;
  else if (outside == "hold")
    o.outside = EopOutside::Hold;
  else
    throw py::value_error("EopTable: outside = '" + outside + "' is not one of 'refuse', 'hold'");
  // Set last, so a bad option name is reported before the leap-second argument is looked at.
  o.leap_seconds = table_arg(leap);
  return o;
}

// The reverse of options_of. A pickle stores these names and unpickling feeds them back through
// options_of, so both sides must use the same spelling.
const char* interpolation_name(EopInterpolation i) { return i == EopInterpolation::Linear ? "linear" : "lagrange"; }
const char* outside_name(EopOutside o) { return o == EopOutside::Hold ? "hold" : "refuse"; }

// The values at MJDs (a scalar or an (n,) array): a record of scalars or of arrays.
py::object values_at(const EopTable& e, const std::vector<LD>& mjd, bool scalar) {
  // One result slot per MJD is allocated up front, so the loop without the GIL fills plain C++
  // memory and creates no Python object.
  std::vector<EopValues> v(mjd.size());
  {
    // If e.at throws, as it may for a moment outside a 'refuse' table, the guard's destructor
    // takes the GIL back before pybind11 turns the exception into a Python one. One such moment
    // fails the whole call.
    py::gil_scoped_release release;
    for (std::size_t k = 0; k < mjd.size(); ++k) v[k] = e.at(mjd[k]);
  }
  // The caller's flag decides, not the count: an array of one MJD yields arrays of length 1. With
  // the flag set there must be one value, since v[0] is read unchecked.
  if (scalar)
    return EopValuesRecord(ld(v[0].ut1_minus_utc_s), ld(v[0].x_pole_arcsec), ld(v[0].y_pole_arcsec), v[0].held,
                           v[0].predicted, ld(v[0].dx_mas), ld(v[0].dy_mas));
  // An empty array passed to at_mjd reaches this point with n = 0 and gives a record of empty
  // arrays.
  const auto n = static_cast<py::ssize_t>(v.size());
  LdArray dut = ld_array({n}), x = ld_array({n}), y = ld_array({n}), dx = ld_array({n}), dy = ld_array({n});
  py::array_t<bool> held(n), predicted(n);
  for (std::size_t k = 0; k < v.size(); ++k) {
    dut.mutable_data()[k] = v[k].ut1_minus_utc_s;
    x.mutable_data()[k] = v[k].x_pole_arcsec;
    y.mutable_data()[k] = v[k].y_pole_arcsec;
    held.mutable_data()[k] = v[k].held;
    predicted.mutable_data()[k] = v[k].predicted;
    dx.mutable_data()[k] = v[k].dx_mas;
    dy.mutable_data()[k] = v[k].dy_mas;
  }
  // The values are passed by position, so their order here and in the scalar branch must match the
  // field names given to make_record in bind_eop.
  return EopValuesRecord(dut, x, y, held, predicted, dx, dy);
}

}  // namespace

// The data directory's update and status, as dicts.
void bind_data(py::module_& m) {
  m.def("_data_update", [](const std::string& eop_url, const std::string& leap_url, const std::string& dir,
                           long timeout_s) {
        satastro::DataUpdateOptions o;
        o.eop_url = eop_url;
        o.leap_seconds_url = leap_url;
        o.directory = dir;
        o.timeout_s = timeout_s;
        // Declared outside the inner block so that the results outlive it: the update runs without
        // the GIL, and the dicts are built after it has been taken back.
        std::vector<satastro::DataFileUpdate> done;
        {
          // The update can wait on the network, so other Python threads run meanwhile. The options
          // were copied into C++ strings beforehand, and nothing in this block touches a Python
          // object.
          py::gil_scoped_release release;
          done = satastro::update_data(o);
        }
        py::list out;
        for (const auto& u : done) {
          // A new dict for each file: the list stores references, so a reused dict would make all
          // entries show the last file.
          py::dict d;
          d["file"] = u.name;
          d["url"] = u.url;
          d["path"] = u.path;
          d["updated"] = u.updated;
          d["message"] = u.message;
          out.append(d);
        }
        return out;
      });
  m.def("_data_status", [](const std::string& dir) {
        py::list out;
        // Runs with the GIL held, unlike the update above, as the loop builds Python objects from
        // each entry.
        for (const auto& f : satastro::data_status(dir)) {
          py::dict d;
          d["file"] = f.name;
          d["path"] = f.path;
          d["present"] = f.present;
          d["readable"] = f.readable;
          d["error"] = f.error;
          d["first_mjd"] = ld(f.first_mjd);
          d["last_mjd"] = ld(f.last_mjd);
          d["last_observed_mjd"] = ld(f.last_observed_mjd);
          d["expiry_mjd"] = ld(f.expiry_mjd);
          d["age_days"] = ld(f.age_days);
          out.append(d);
        }
        return out;
      });
  m.def("_data_directory", &satastro::data_directory);
  m.def("_cached_eop", [](const std::string& dir) { return satastro::cached_eop(dir); });
}

void bind_eop(py::module_& m) {
  // Creates the record type that values_at calls; the order of the names is the order of the
  // arguments there.
  EopValuesRecord = make_record(m, "EopValues",
                                {"ut1_minus_utc_s", "x_pole_arcsec", "y_pole_arcsec", "held", "predicted", "dx_mas",
                                 "dy_mas"},
                                "UT1 - UTC (s) and the pole (arcsec) at a moment; held: outside the table, the end "
                                "values held; predicted: a predicted day took part; dx_mas, dy_mas: the celestial "
                                "pole offsets dX, dY (mas) of the IAU 2006/2000A frames.");

  py::class_<EopTable, std::shared_ptr<EopTable>>(m, "EopTable",
      "Earth orientation parameters by day (IERS EOP C04 or finals2000A), immutable. UT1 - UTC is interpolated "
      "with the leap-second steps taken out; interpolation 'linear' (the default) or 'lagrange' (4 points, "
      "IERS Gazette 13); outside the span 'refuse' (ValueError) or 'hold' (the end values, flagged).")
      .def_static("from_file", [](const std::string& path, const std::string& interpolation, const std::string& outside,
                                  std::optional<TablePtr> leap_seconds, const std::string& bulletin) {
             // Cast for the same reason as the leap-second tables: the holder type is non-const,
             // the object is shared, and the bindings offer no way to change it.
             return std::const_pointer_cast<EopTable>(
                 EopTable::from_file(path, options_of(interpolation, outside, leap_seconds, bulletin)));
           }, py::arg("path"), py::arg("interpolation") = "linear", py::arg("outside") = "refuse",
           py::arg("leap_seconds") = py::none(), py::arg("bulletin") = "A",
           "A table from an EOP C04 or finals2000A file; bulletin 'B': finals2000A's Bulletin B values where a day "
           "has them.")
      .def_static("from_text", [](const std::string& text, const std::string& source, const std::string& interpolation,
                                  const std::string& outside, std::optional<TablePtr> leap_seconds,
                                  const std::string& bulletin) {
             return std::const_pointer_cast<EopTable>(
                 EopTable::from_text(text, source, options_of(interpolation, outside, leap_seconds, bulletin)));
           }, py::arg("text"), py::arg("source") = "text", py::arg("interpolation") = "linear",
           py::arg("outside") = "refuse", py::arg("leap_seconds") = py::none(), py::arg("bulletin") = "A",
           "A table from the text of such a file; source names it in messages.")
      .def("at", [](const EopTable& e, const Times& t) {
             std::vector<LD> mjd;
             // The table is indexed by UTC days, so each moment is converted to its UTC MJD first,
             // whatever scale it was made from. After that the path is the same as for at_mjd.
             for (const Time& x : t.v) mjd.push_back(x.mjd(Scale::UTC));
             return values_at(e, mjd, t.scalar);
           }, py::arg("t"), "The values at a moment (or an array of moments).")
      .def("at_mjd", [](const EopTable& e, py::handle mjd) {
             const LdArray a = to_ld_array(mjd, "EopTable.at_mjd: utc_mjd");
             if (a.ndim() > 1) type_error("EopTable.at_mjd: utc_mjd: expected a scalar or shape (n,)");
             // Copied out of the numpy array because values_at works without the GIL, when another
             // thread could be writing to that array. A 0-d array has size 1, so a scalar gives a
             // vector of one.
             const std::vector<LD> v(a.data(), a.data() + a.size());
             return values_at(e, v, a.ndim() == 0);
           }, py::arg("utc_mjd"), "The values at a UTC MJD (or an array of them).")
      .def_property_readonly("first_mjd", [](const EopTable& e) { return ld(e.first_mjd()); })
      .def_property_readonly("last_mjd", [](const EopTable& e) { return ld(e.last_mjd()); })
      .def_property_readonly("source", &EopTable::source)
      .def_property_readonly("format", &EopTable::format)
      .def_property_readonly("interpolation", [](const EopTable& e) { return interpolation_name(e.options().interpolation); })
      .def_property_readonly("outside", [](const EopTable& e) { return outside_name(e.options().outside); })
      .def_property_readonly("mjd", [](const EopTable& e) {
             // A fresh array on each access: writing to it from Python leaves the table as it was.
             LdArray a = ld_array({static_cast<py::ssize_t>(e.records().size())});
             for (std::size_t k = 0; k < e.records().size(); ++k) a.mutable_data()[k] = e.records()[k].mjd;
             return a;
           }, "The days of the table, MJD.")
      .def("__len__", [](const EopTable& e) { return e.records().size(); })
      .def("__repr__", [](const EopTable& e) {
             return "EopTable('" + e.source() + "', " + e.format() + ", " + std::to_string(e.records().size()) + " days)";
           })
      .def(py::pickle(
          [](const EopTable& e) {
            // The days themselves (10 bytes a value), so that a table of a
            // text or of a file since moved unpickles the same; dX, dY
            // after the flag (a pickle of 41 bytes a day has none).
            const std::size_t n = e.records().size();
            // A day takes six values of 10 bytes and one flag byte: MJD at 0, x at 10, y at 20,
            // UT1 - UTC at 30, the flag at 40, dX at 41 and dY at 51, which makes 61. The third
            // day therefore starts at byte 122 and its dX at 163.
            std::string days(n * 61, '\0');
            for (std::size_t k = 0; k < n; ++k) {
              const satastro::EopRecord& r = e.records()[k];
              char* p = days.data() + k * 61;
              // An x87 long double carries its value in its first 10 bytes and the rest is
              // padding. Copying only those keeps every bit of the value and leaves undefined
              // padding out of the pickle.
              std::memcpy(p, &r.mjd, 10);
              std::memcpy(p + 10, &r.x_pole_arcsec, 10);
              std::memcpy(p + 20, &r.y_pole_arcsec, 10);
              std::memcpy(p + 30, &r.ut1_minus_utc_s, 10);
              p[40] = r.predicted ? 1 : 0;
              std::memcpy(p + 41, &r.dx_mas, 10);
              std::memcpy(p + 51, &r.dy_mas, 10);
            }
            // The last item tells the reader how long a day is. The leap-second table is stored by
            // source name only, so, unlike the days, it has to be found again on loading.
            return py::make_tuple(py::bytes(days), e.format(), e.source(), interpolation_name(e.options().interpolation),
                                  outside_name(e.options().outside), e.options().leap_seconds->source(), 61);
          },
          [](const py::tuple& s) {
            // The size is tested before s[6] is read, so a six-item pickle never reaches the
            // missing item. A new day layout needs its own length here, or it is refused.
            if (s.size() != 6 && !(s.size() == 7 && s[6].cast<int>() == 61)) throw py::value_error("EopTable: a bad pickle");
            const std::string days = s[0].cast<py::bytes>();
            // 61 bytes a day (the seventh item); 41 in the pickles of six
            // items, made before dX, dY were read.
            const std::size_t size = s.size() == 7 ? 61 : 41;
            // The bytes must divide into whole days: at 61 a day, 122 bytes are two days and 120
            // are refused. This keeps the copies below inside the string.
            if (days.size() % size != 0) throw py::value_error("EopTable: a bad pickle");
            // The vector initialises its records, so dX and dY of a 41-byte day keep that initial
            // value, as the loop does not write them.
            std::vector<satastro::EopRecord> records(days.size() / size);
            for (std::size_t k = 0; k < records.size(); ++k) {
              const char* p = days.data() + k * size;
              satastro::EopRecord& r = records[k];
              // The offsets mirror those of the writing side. Both layouts agree up to the flag at
              // byte 40, so one set of copies serves both.
              std::memcpy(&r.mjd, p, 10);
              std::memcpy(&r.x_pole_arcsec, p + 10, 10);
              std::memcpy(&r.y_pole_arcsec, p + 20, 10);
              std::memcpy(&r.ut1_minus_utc_s, p + 30, 10);
              r.predicted = p[40] != 0;
              if (size == 61) {
                std::memcpy(&r.dx_mas, p + 41, 10);
                std::memcpy(&r.dy_mas, p + 51, 10);
              }
            }
            // May read a file again if the leap seconds came from one, though the days themselves
            // need no file.
            const TablePtr leap = table_of_source(s[5].cast<std::string>());
            // The tuple holds the format before the source, and the constructor takes them in that
            // order. options_of checks the stored names again, so an unknown one raises here.
            return std::make_shared<EopTable>(std::move(records), s[1].cast<std::string>(), s[2].cast<std::string>(),
                                              options_of(s[3].cast<std::string>(), s[4].cast<std::string>(), leap));
          }));

  // frame_matrix(from, to, t, eop): tried before the form with a constant
  // UT1 - UTC, which takes any object.
  m.def("frame_matrix", [](const std::string& from, const std::string& to, const Times& t, const EopTable& eop,
                           bool pole_offsets) {
        // Both names are resolved before the loop, so a bad frame name fails before any matrix is
        // computed.
        const auto f = satastro::frame_from_name(from), g = satastro::frame_from_name(to);
        std::vector<satastro::Mat33> out(t.size());
        {
          // t and eop belong to Python objects that the running call keeps alive, and the loop
          // writes to a C++ vector, so it needs no GIL.
          py::gil_scoped_release release;
          for (std::size_t k = 0; k < t.size(); ++k) {
            // With the offsets wanted, the library's overload for a table does the lookup itself.
            if (pole_offsets) {
              out[k] = satastro::frame_matrix(f, g, t.v[k], eop);
              continue;
            }
            // Without them the values are looked up here, and only dX and dY are set to zero: UT1
            // - UTC and the pole still come from the table at this moment.
            EopValues v = eop.at(t.v[k]);
            v.dx_mas = v.dy_mas = 0.0L;
            out[k] = satastro::frame_matrix(f, g, t.v[k], v);
          }
        }
        // A single moment gives (3, 3), and an array of one gives (1, 3, 3), so the result's shape
        // follows the kind of t.
        LdArray a = t.scalar ? ld_array({3, 3}) : ld_array({static_cast<py::ssize_t>(t.size()), 3, 3});
        // Copies all matrices in one block, which relies on Mat33 being nine long doubles with
        // nothing else in it, in the element order of the numpy array. A change to that type would
        // break this copy without a compile error.
        std::memcpy(a.mutable_data(), out.data(), out.size() * sizeof(satastro::Mat33));
        return a;
      }, py::arg("from_frame"), py::arg("to_frame"), py::arg("t"), py::arg("eop"), py::arg("pole_offsets") = true,
      py::prepend(),
      "The rotation with UT1 - UTC, the pole and dX, dY from an EopTable ('itrf' with polar motion; 'gcrs', "
      "'cirs', 'tirs', 'itrs', 'eme2000' the IAU 2006/2000A frames; pole_offsets=False leaves dX, dY out, as "
      "astropy does): (3, 3) or (n, 3, 3).");
  m.def("polar_motion_matrix", [](py::handle x, py::handle y) {
        const satastro::Mat33 w = satastro::polar_motion_matrix(to_ld(x, "polar_motion_matrix: x_pole_arcsec"),
                                                                to_ld(y, "polar_motion_matrix: y_pole_arcsec"));
        LdArray a = ld_array({3, 3});
        // The same block copy for one matrix, with the same reliance on Mat33's layout.
        std::memcpy(a.mutable_data(), &w, sizeof w);
        return a;
      }, py::arg("x_pole_arcsec"), py::arg("y_pole_arcsec"),
      "W = R1(-y_p) R2(-x_p), from the terrestrial system of the true pole to the ITRF.");
}

}  // namespace satastro_py
