// EopTable: the IERS Earth orientation series (EOP C04, finals2000A) and
// frame_matrix with a table (UT1 - UTC of the table, the ITRF with polar
// motion).
#include <satastro/astro.h>
#include <satastro/eop.h>

#include <cstring>
#include <string>

#include <pybind11/stl.h>

#include "common.h"

namespace satastro_py {

namespace {

using satastro::EopInterpolation;
using satastro::EopOptions;
using satastro::EopOutside;
using satastro::EopTable;
using satastro::EopValues;

// Exposes a table of Earth orientation values by day to Python: lookups at moments or MJDs, the
// table's properties, its pickle, and rotation matrices that use it. Option words from Python
// become library options in one place, which both constructors and unpickling go through. Both
// lookups reduce their argument to a list of UTC MJDs and share one evaluator, which fills the
// record type held in this handle. The binder has to set the handle before a lookup runs. Lookups
// and matrices over moments are computed with the GIL released, and Python objects are built only
// once it is held again.
py::handle EopValuesRecord;

// Turns the option words into library options, and throws ValueError for a word it does not know.
// Matching is exact, so 'Linear' is refused; only the bulletin letter is accepted in either case.
// Unpickling calls this too, so a word written by the two name functions below must stay readable
// here.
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
  // None from Python arrives as an empty optional and becomes a null pointer here.
  o.leap_seconds = table_arg(leap);
  return o;
}

// The inverse of the word matching in options_of. The result is stored in pickles as well as shown
// to the user, so changing a word here alone would break unpickling. Any enumerator other than
// Linear is reported as 'lagrange', so a new method needs its own case.
const char* interpolation_name(EopInterpolation i) { return i == EopInterpolation::Linear ? "linear" : "lagrange"; }
const char* outside_name(EopOutside o) { return o == EopOutside::Hold ? "hold" : "refuse"; }

// The values at MJDs (a scalar or an (n,) array): a record of scalars or of arrays.
py::object values_at(const EopTable& e, const std::vector<LD>& mjd, bool scalar) {
  // Results are gathered in plain C++ values first, because the loop runs without the GIL and must
  // not touch Python objects. If a lookup throws, unwinding takes the GIL back before the
  // exception reaches Python.
  std::vector<EopValues> v(mjd.size());
  {
    py::gil_scoped_release release;
    for (std::size_t k = 0; k < mjd.size(); ++k) v[k] = e.at(mjd[k]);
  }
  // The scalar form reads v[0], so a caller that passes scalar = true must supply exactly one MJD.
  if (scalar)
    return EopValuesRecord(ld(v[0].ut1_minus_utc_s), ld(v[0].x_pole_arcsec), ld(v[0].y_pole_arcsec), v[0].held,
                           v[0].predicted);
  const auto n = static_cast<py::ssize_t>(v.size());
  LdArray dut = ld_array({n}), x = ld_array({n}), y = ld_array({n});
  py::array_t<bool> held(n), predicted(n);
  for (std::size_t k = 0; k < v.size(); ++k) {
    dut.mutable_data()[k] = v[k].ut1_minus_utc_s;
    x.mutable_data()[k] = v[k].x_pole_arcsec;
    y.mutable_data()[k] = v[k].y_pole_arcsec;
    held.mutable_data()[k] = v[k].held;
    predicted.mutable_data()[k] = v[k].predicted;
  }
  // The arguments are positional and must keep the field order given to make_record. An empty
  // input gives a record of five arrays of length 0.
  return EopValuesRecord(dut, x, y, held, predicted);
}

}  // namespace

// Registers the record type, the table class and the two matrix functions. The signatures use
// Times, so that type has to be bound earlier.
void bind_eop(py::module_& m) {
  EopValuesRecord = make_record(m, "EopValues", {"ut1_minus_utc_s", "x_pole_arcsec", "y_pole_arcsec", "held", "predicted"},
                                "UT1 - UTC (s) and the pole (arcsec) at a moment; held: outside the table, the end "
                                "values held; predicted: a predicted day took part.");

  py::class_<EopTable, std::shared_ptr<EopTable>>(m, "EopTable",
      "Earth orientation parameters by day (IERS EOP C04 or finals2000A), immutable. UT1 - UTC is interpolated "
      "with the leap-second steps taken out; interpolation 'linear' (the default) or 'lagrange' (4 points, "
      "IERS Gazette 13); outside the span 'refuse' (ValueError) or 'hold' (the end values, flagged).")
      .def_static("from_file", [](const std::string& path, const std::string& interpolation, const std::string& outside,
                                  std::optional<TablePtr> leap_seconds, const std::string& bulletin) {
             // The class is held by a shared_ptr to a non-const table, while the factory's pointer
             // is to a const one, hence the cast. The bindings below take the table by const
             // reference, which keeps it immutable from Python.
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
             // Moments of any scale are converted to UTC here, since the evaluator takes UTC MJDs.
             for (const Time& x : t.v) mjd.push_back(x.mjd(Scale::UTC));
             return values_at(e, mjd, t.scalar);
           }, py::arg("t"), "The values at a moment (or an array of moments).")
      .def("at_mjd", [](const EopTable& e, py::handle mjd) {
             const LdArray a = to_ld_array(mjd, "EopTable.at_mjd: utc_mjd");
             if (a.ndim() > 1) type_error("EopTable.at_mjd: utc_mjd: expected a scalar or shape (n,)");
             const std::vector<LD> v(a.data(), a.data() + a.size());
             // The number of dimensions decides the form of the answer, not the number of values:
             // 60000 gives a record of scalars, [60000] a record of arrays of length 1.
             return values_at(e, v, a.ndim() == 0);
           }, py::arg("utc_mjd"), "The values at a UTC MJD (or an array of them).")
      .def_property_readonly("first_mjd", [](const EopTable& e) { return ld(e.first_mjd()); })
      .def_property_readonly("last_mjd", [](const EopTable& e) { return ld(e.last_mjd()); })
      .def_property_readonly("source", &EopTable::source)
      .def_property_readonly("format", &EopTable::format)
      .def_property_readonly("interpolation", [](const EopTable& e) { return interpolation_name(e.options().interpolation); })
      .def_property_readonly("outside", [](const EopTable& e) { return outside_name(e.options().outside); })
      .def_property_readonly("mjd", [](const EopTable& e) {
             // A new array is filled on each access, so writing to it does not alter the table.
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
            // text or of a file since moved unpickles the same.
            const std::size_t n = e.records().size();
            // Each day takes 41 bytes: four values of 10 bytes and one flag byte. With two days
            // the string has 82 bytes, the second day starts at byte 41 and its flag is byte 81.
            // The 10 bytes are the significant part of an x87 extended long double, whose
            // remaining storage is padding, so the layout is tied to that format.
            std::string days(n * 41, '\0');
            for (std::size_t k = 0; k < n; ++k) {
              const satastro::EopRecord& r = e.records()[k];
              char* p = days.data() + k * 41;
              std::memcpy(p, &r.mjd, 10);
              std::memcpy(p + 10, &r.x_pole_arcsec, 10);
              std::memcpy(p + 20, &r.y_pole_arcsec, 10);
              std::memcpy(p + 30, &r.ut1_minus_utc_s, 10);
              p[40] = r.predicted ? 1 : 0;
            }
            // The tuple order is read back by index below, and the leap-second table travels only
            // as its source name.
            return py::make_tuple(py::bytes(days), e.format(), e.source(), interpolation_name(e.options().interpolation),
                                  outside_name(e.options().outside), e.options().leap_seconds->source());
          },
          [](const py::tuple& s) {
            if (s.size() != 6) throw py::value_error("EopTable: a bad pickle");
            const std::string days = s[0].cast<py::bytes>();
            // A length that is not a whole number of days is refused, for example 100 bytes, which
            // leaves 18 over. This also keeps the copies below inside the string.
            if (days.size() % 41 != 0) throw py::value_error("EopTable: a bad pickle");
            std::vector<satastro::EopRecord> records(days.size() / 41);
            for (std::size_t k = 0; k < records.size(); ++k) {
              const char* p = days.data() + k * 41;
              satastro::EopRecord& r = records[k];
              // Offsets and order must mirror the writer above: MJD, x pole, y pole, UT1 - UTC,
              // flag.
              std::memcpy(&r.mjd, p, 10);
              std::memcpy(&r.x_pole_arcsec, p + 10, 10);
              std::memcpy(&r.y_pole_arcsec, p + 20, 10);
              std::memcpy(&r.ut1_minus_utc_s, p + 30, 10);
              r.predicted = p[40] != 0;
            }
            const TablePtr leap = table_of_source(s[5].cast<std::string>());
            return std::make_shared<EopTable>(std::move(records), s[1].cast<std::string>(), s[2].cast<std::string>(),
                                              options_of(s[3].cast<std::string>(), s[4].cast<std::string>(), leap));
          }));

  // frame_matrix(from, to, t, eop): tried before the form with a constant
  // UT1 - UTC, which takes any object.
  m.def("frame_matrix", [](const std::string& from, const std::string& to, const Times& t, const EopTable& eop) {
        // Frame names are resolved once, before the loop, so a bad name fails even for an empty
        // array of moments.
        const auto f = satastro::frame_from_name(from), g = satastro::frame_from_name(to);
        std::vector<satastro::Mat33> out(t.size());
        {
          py::gil_scoped_release release;
          for (std::size_t k = 0; k < t.size(); ++k) out[k] = satastro::frame_matrix(f, g, t.v[k], eop);
        }
        // The shape follows the scalar flag, so an array of one moment gives (1, 3, 3) and not (3,
        // 3).
        LdArray a = t.scalar ? ld_array({3, 3}) : ld_array({static_cast<py::ssize_t>(t.size()), 3, 3});
        // A block copy works only while Mat33 is nine contiguous long doubles in row order,
        // matching the array's layout.
        std::memcpy(a.mutable_data(), out.data(), out.size() * sizeof(satastro::Mat33));
        return a;
      }, py::arg("from_frame"), py::arg("to_frame"), py::arg("t"), py::arg("eop"), py::prepend(),
      "The rotation with UT1 - UTC and the pole from an EopTable ('itrf' with polar motion): (3, 3) or (n, 3, 3).");
  // Takes one pair of pole coordinates in arcseconds and returns a single matrix; unlike
  // frame_matrix it does not map over arrays.
  m.def("polar_motion_matrix", [](py::handle x, py::handle y) {
        const satastro::Mat33 w = satastro::polar_motion_matrix(to_ld(x, "polar_motion_matrix: x_pole_arcsec"),
                                                                to_ld(y, "polar_motion_matrix: y_pole_arcsec"));
        LdArray a = ld_array({3, 3});
        std::memcpy(a.mutable_data(), &w, sizeof w);
        return a;
      }, py::arg("x_pole_arcsec"), py::arg("y_pole_arcsec"),
      "W = R1(-y_p) R2(-x_p), from the terrestrial system of the true pole to the ITRF.");
}

}  // namespace satastro_py
