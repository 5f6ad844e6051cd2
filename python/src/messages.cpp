// Catalogues: the two-line reader that keeps going past a bad set
// (read_catalogue), the OMM forms of the same elements (parse_omm,
// read_omm), and OMM JSON written (omm_json).
#include <satastro/oem.h>
#include <satastro/omm.h>
#include <satastro/opm.h>

#include <string>
#include <vector>

#include <pybind11/stl.h>

#include "common.h"

namespace satastro_py {

namespace {

using satastro::Catalogue;
using satastro::CatalogueError;
using satastro::TwoLineElements;

// OMM format names go straight to the library's own lookup, so the set of names OMM functions
// accept is the library's. The OEM and OPM functions use odm_format below instead, which has its
// own fixed list of three.
satastro::OmmFormat format_of(const std::string& name) { return satastro::omm_format_from_name(name); }

// A text as the readers take it: str (UTF-8) or bytes.
std::string text_of(const py::handle& text, const char* who) {
  // Bytes pass through as they are and a str arrives as its UTF-8 bytes, so both give the reader
  // the same kind of std::string. Any other object, a bytearray or an open file for instance, gets
  // a TypeError that begins with who, the Python function's name, and ends with the type of the
  // object. The result is a copy that no longer depends on the Python object, which is what lets
  // the callers below release the GIL.
  if (py::isinstance<py::bytes>(text)) return text.cast<std::string>();
  if (py::isinstance<py::str>(text)) return text.cast<std::string>();
  throw py::type_error(std::string(who) + ": text must be str or bytes, not " +
                       std::string(py::str(py::type::of(text).attr("__name__"))));
}

}  // namespace

// Registers the result types and the functions that yield them. The readers copy their arguments
// into C++ values first, release the GIL for the parsing alone, and hand back a C++ value that
// pybind11 converts once the lambda has returned and the GIL is held again. Keep that order:
// nothing between the release and the return may touch a Python object.
void bind_omm(py::module_& m) {
  py::class_<CatalogueError>(m, "CatalogueError", "A set of a catalogue that could not be read.")
      .def_readonly("line", &CatalogueError::line, "the number (from 1) of the line at fault")
      .def_readonly("satellite_number", &CatalogueError::satellite_number,
                    "the set's catalogue number where it could be read, else -1")
      .def_readonly("name", &CatalogueError::name, "the set's name line or OBJECT_NAME ('' without one)")
      .def_readonly("what", &CatalogueError::what, "what is wrong")
      .def("__repr__", [](const CatalogueError& e) {
        return "CatalogueError(line " + std::to_string(e.line) + ", " + std::to_string(e.satellite_number) + ": " +
               e.what + ")";
      });

  // The length of a Catalogue counts the sets read and not the errors. Python takes the truth of
  // an object from its length, so a catalogue in which every set failed is false in an if although
  // errors is not empty. Callers that want to know whether anything went wrong must look at
  // errors.
  py::class_<Catalogue>(m, "Catalogue",
                        "The sets of a catalogue that could be read (sets, with lines and extras) and an error "
                        "for each that could not (errors).")
      .def_property_readonly("sets", [](const Catalogue& c) {
        // The three properties sets, lines and extras each walk c.sets from front to back, so
        // index k means the same set in all of them. Every access copies into a new list: changing
        // that list leaves the Catalogue as it was, and a loop should fetch the property once
        // rather than at each index.
        std::vector<TwoLineElements> out;
        out.reserve(c.sets.size());
        for (const auto& e : c.sets) out.push_back(e.elements);
        return out;
      }, "the sets read, a list of TwoLineElements")
      .def_property_readonly("lines", [](const Catalogue& c) {
        std::vector<int> out;
        for (const auto& e : c.sets) out.push_back(e.line);
        return out;
      }, "the line on which each set begins")
      .def_property_readonly("extras", [](const Catalogue& c) {
        std::vector<std::string> out;
        for (const auto& e : c.sets) out.push_back(e.extra);
        return out;
      }, "two-line sets: the text after column 69 of each line 2")
      .def_readonly("errors", &Catalogue::errors, "a CatalogueError for each set that could not be read")
      .def("__len__", [](const Catalogue& c) { return c.sets.size(); })
      .def("__repr__", [](const Catalogue& c) {
        // The counts are printed without regard to singular or plural: two sets read and one
        // failure give "Catalogue(2 sets, 1 errors)".
        return "Catalogue(" + std::to_string(c.sets.size()) + " sets, " + std::to_string(c.errors.size()) + " errors)";
      });

  m.def("read_catalogue", [](const py::handle& text, bool verify_checksums) {
        // The text is copied out of its Python object before the GIL is released, because text_of
        // reads that object and may raise a TypeError. The release object then covers the parsing,
        // and its destructor takes the GIL back on a normal return and also when the reader
        // throws, so an exception is translated with the GIL held.
        const std::string t = text_of(text, "read_catalogue");
        py::gil_scoped_release release;
        return satastro::read_catalogue(t, satastro::TleReadOptions{verify_checksums});
      }, py::arg("text"), py::arg("verify_checksums") = true,
      "The two-line sets of a catalogue, keeping on past a bad set: a Catalogue of the sets read and an error "
      "(line, object, cause) for each that could not be; '#' comments, blank lines, a byte-order mark, blanks "
      "before a line and text after column 69 are read as catalogues are written.");
  m.def("read_omm", [](const py::handle& text, const std::string& format) {
        const std::string t = text_of(text, "read_omm");
        // The format name is resolved before the GIL is released and before any of the text is
        // parsed, so a failure over the name comes first and does not depend on what the text
        // holds.
        const auto f = format_of(format);
        py::gil_scoped_release release;
        return satastro::read_omm(t, f);
      }, py::arg("text"), py::arg("format") = "auto",
      "The OMMs of a text (format 'auto', 'xml', 'kvn', 'csv' or 'json'), keeping on past a bad one: a "
      "Catalogue of TwoLineElements and errors.");
  m.def("parse_omm", [](const py::handle& text, const std::string& format) {
        // Takes the same path as read_omm but returns a plain list with no place for errors: the
        // first bad message raises and the messages before it are not returned. Use read_omm where
        // the good part of a mixed text is wanted.
        const std::string t = text_of(text, "parse_omm");
        const auto f = format_of(format);
        py::gil_scoped_release release;
        return satastro::parse_omm(t, f);
      }, py::arg("text"), py::arg("format") = "auto",
      "The OMMs of a text (CCSDS XML or KVN, or the CSV or JSON of the same keywords) as a list of "
      "TwoLineElements; ValueError naming the line and the keyword of the first bad one.");
  // Two overloads share the name omm_json, and pybind11 tries them in the order they are
  // registered. A list is taken by this one, the empty list included, and gives an array; a lone
  // TwoLineElements does not convert to a vector and falls through to the next, which writes a
  // bare object.
  m.def("omm_json", [](const std::vector<TwoLineElements>& sets) { return satastro::omm_json(sets); }, py::arg("sets"),
        "Sets as an OMM JSON array in CelesTrak's keywords, one object a line.");
  m.def("omm_json", [](const TwoLineElements& set) { return satastro::omm_json(set); }, py::arg("set"),
        "One set as an OMM JSON object in CelesTrak's keywords.");
}

}  // namespace satastro_py

// ---- orbit data messages: OEM, OPM ------------------------------------------------

namespace satastro_py {

namespace {

using satastro::OdmCovariance;
using satastro::Oem;
using satastro::OemSegment;
using satastro::OemState;
using satastro::Opm;

// The comparison is exact, so "KVN" in capitals is refused like any unknown name, and so are "csv"
// and "json", which exist for OMMs only. The ValueError quotes the name given and lists the three
// allowed.
satastro::OdmFormat odm_format(const std::string& name) {
  if (name == "auto") return satastro::OdmFormat::Auto;
  if (name == "kvn") return satastro::OdmFormat::Kvn;
  if (name == "xml") return satastro::OdmFormat::Xml;
  throw py::value_error("format = '" + name + "' is not one of auto, kvn, xml");
}

// Copies the stored elements in their own order into a new C-ordered array, where the column index
// runs fastest. The copy is as long as c.matrix, so that matrix must hold exactly the 36 elements
// the array has room for. Python gets its own array, and writing to it does not alter the block.
LdArray matrix_of(const OdmCovariance& c) {
  LdArray out = ld_array({6, 6});
  std::copy(c.matrix.begin(), c.matrix.end(), out.mutable_data());
  return out;
}

// Both arms of the conditional must have one type, hence None is wrapped as a py::object like the
// result of ld. An absent value thus reaches Python as None and is never confused with a real
// zero.
py::object optional_ld(const std::optional<LD>& v) { return v ? ld(*v) : py::object(py::none()); }

}  // namespace

// Registers the message types first and then, for each message, functions that parse a text, read
// a file, write KVN or XML and build a message from states. The types are read-only in Python, so
// a message comes either from a reader or from oem_of_states and opm_of_state.
void bind_odm(py::module_& m) {
  py::class_<OdmCovariance>(m, "OdmCovariance",
                            "A covariance block of an OEM or OPM: epoch ('' in an OPM), ref_frame ('' the message's) "
                            "and the 6 x 6 matrix (km^2, km^2/s, km^2/s^2).")
      .def_readonly("epoch", &OdmCovariance::epoch, "EPOCH as given")
      .def_readonly("ref_frame", &OdmCovariance::ref_frame, "COV_REF_FRAME ('' none given)")
      .def_readonly("comments", &OdmCovariance::comments, "its COMMENT lines")
      .def_property_readonly("matrix", &matrix_of, "the matrix, (6, 6) longdouble")
      .def("covariance", [](const OdmCovariance& c, const State& reference, const std::string& metadata_frame) {
             return satastro::odm_covariance(c, reference, metadata_frame);
           }, py::arg("reference"), py::arg("metadata_frame") = "EME2000",
           "The block as a Covariance about a reference state (EME2000: 'fixed'; RTN, RSW: 'rtn').");

  py::class_<OemState>(m, "OemState", "A state of an ephemeris: its epoch's text and position (km), velocity (km/s).")
      .def_readonly("epoch", &OemState::epoch, "the epoch as given, in the segment's time system")
      .def_property_readonly("position", [](const OemState& s) { return vec(s.position_km); }, "X, Y, Z, km")
      .def_property_readonly("velocity", [](const OemState& s) { return vec(s.velocity_kms); }, "X_DOT, Y_DOT, Z_DOT, km/s")
      .def_property_readonly("acceleration", [](const OemState& s) -> py::object {
             // The acceleration is optional in each state, so a caller must test for None before
             // using it as an array. Both arms are wrapped as py::object to give the conditional a
             // single type.
             return s.acceleration_kms2 ? py::object(vec(*s.acceleration_kms2)) : py::object(py::none());
           }, "X_DDOT, Y_DDOT, Z_DDOT, km/s^2, or None");

  // The metadata struct is not exposed as an object of its own: its fields appear directly on the
  // segment, so Python writes segment.ref_frame. A field added to the metadata stays invisible to
  // Python until it gets a property here.
  py::class_<OemSegment>(m, "OemSegment", "A segment of an ephemeris: its metadata, states and covariance blocks.")
      .def_property_readonly("object_name", [](const OemSegment& s) { return s.metadata.object_name; })
      .def_property_readonly("object_id", [](const OemSegment& s) { return s.metadata.object_id; })
      .def_property_readonly("center_name", [](const OemSegment& s) { return s.metadata.center_name; })
      .def_property_readonly("ref_frame", [](const OemSegment& s) { return s.metadata.ref_frame; })
      .def_property_readonly("time_system", [](const OemSegment& s) { return s.metadata.time_system; })
      .def_property_readonly("start_time", [](const OemSegment& s) { return s.metadata.start_time; })
      .def_property_readonly("stop_time", [](const OemSegment& s) { return s.metadata.stop_time; })
      .def_property_readonly("interpolation", [](const OemSegment& s) { return s.metadata.interpolation; })
      .def_property_readonly("interpolation_degree", [](const OemSegment& s) { return s.metadata.interpolation_degree; })
      .def_readonly("comments", &OemSegment::comments, "the data's COMMENT lines")
      .def_readonly("states", &OemSegment::states, "the states, a list of OemState")
      .def_readonly("covariances", &OemSegment::covariances, "the covariance blocks, a list of OdmCovariance");

  py::class_<Oem>(m, "Oem", "An Orbit Ephemeris Message (CCSDS OEM): a header and segments.")
      .def_readonly("version", &Oem::version)
      .def_readonly("creation_date", &Oem::creation_date)
      .def_readonly("originator", &Oem::originator)
      .def_readonly("comments", &Oem::comments)
      .def_readonly("segments", &Oem::segments, "the segments, a list of OemSegment")
      .def("trajectory", [](const Oem& o) { return satastro::OemTrajectory(o); },
           "The trajectory interpolated between the states (Lagrange or Hermite of the stated degree).");

  py::class_<satastro::OemTrajectory>(m, "OemTrajectory",
                                      "The trajectory of an OEM: call it with a Time for the State (fixed system, km, "
                                      "km/s) interpolated within its segments.")
      .def(py::init<const Oem&>(), py::arg("oem"))
      .def("__call__", [](const satastro::OemTrajectory& t, const Times& at) -> py::object {
             // The kind of result follows the kind of argument and not its length. A scalar Time
             // gives one State, while an array gives a list even if it holds one moment, and an
             // empty array gives an empty list.
             if (at.scalar) return py::cast(t(at.v.front()));
             std::vector<State> out;
             for (const satastro::Time& x : at.v) out.push_back(t(x));
             return py::cast(out);
           }, py::arg("at"), "The State at a moment (a list of them for an array of moments).")
      .def_property_readonly("start", [](const satastro::OemTrajectory& t) { return Times::one(t.start()); })
      .def_property_readonly("end", [](const satastro::OemTrajectory& t) { return Times::one(t.end()); });

  m.def("parse_oem", [](py::handle text, const std::string& format) {
        return satastro::parse_oem(text_of(text, "parse_oem"), odm_format(format));
      }, py::arg("text"), py::arg("format") = "auto",
      "The OEM of a text (KVN or XML: format 'auto', 'kvn' or 'xml'); ValueError naming the line and keyword of a fault.");
  // The first argument is a path here and the content itself in parse_oem. The format name is
  // checked while the arguments are formed, so a bad name raises its ValueError before the file is
  // opened.
  m.def("read_oem", [](const std::string& path, const std::string& format) { return satastro::read_oem_file(path, odm_format(format)); },
        py::arg("path"), py::arg("format") = "auto", "The OEM of a file.");
  m.def("oem_kvn", &satastro::oem_kvn, py::arg("oem"), "The message as KVN, every real to the digits of its 80 bits.");
  m.def("oem_xml", &satastro::oem_xml, py::arg("oem"), "The message as XML.");
  m.def("oem_of_states", [](const std::vector<State>& states, const std::string& object_name, const std::string& object_id,
                            std::optional<std::vector<satastro::Covariance>> covariances, const std::string& interpolation,
                            int degree) {
        // An empty list must stop here, because front() and back() are called on the states below
        // and are undefined on an empty vector.
        if (states.empty()) throw py::value_error("oem_of_states: no state");
        // Covariances go with states by index, so the counts must agree: 3 covariances for 4
        // states are refused. An empty list is not the same as None, since it counts as 0 and
        // fails for any number of states.
        if (covariances && covariances->size() != states.size())
          throw py::value_error("oem_of_states: " + std::to_string(covariances->size()) + " covariances for " +
                                std::to_string(states.size()) + " states");
        Oem o;
        // The creation date is taken from the first state's epoch and not from the clock, so the
        // same states always give the same message.
        o.creation_date = satastro::odm_epoch(states.front().epoch, 3);
        o.originator = "SATASTRO";
        OemSegment s;
        s.metadata.object_name = object_name;
        s.metadata.object_id = object_id;
        s.metadata.interpolation = interpolation;
        s.metadata.interpolation_degree = degree;
        for (std::size_t k = 0; k < states.size(); ++k) {
          // The epoch is turned into text once and used for both the state and its covariance
          // block. A reader that pairs them by epoch therefore finds identical strings.
          const std::string e = satastro::odm_epoch(states[k].epoch, 9);
          s.states.push_back({e, states[k].position, states[k].velocity, std::nullopt});
          if (covariances) s.covariances.push_back(satastro::odm_covariance_block((*covariances)[k], e));
        }
        // Start and stop are the texts of the first and last states as given. Nothing here sorts
        // or checks the order, so states out of time order would give a span that does not enclose
        // them all; the caller must pass them ordered.
        s.metadata.start_time = s.states.front().epoch;
        s.metadata.stop_time = s.states.back().epoch;
        o.segments.push_back(std::move(s));
        return o;
      }, py::arg("states"), py::arg("object_name") = "UNKNOWN", py::arg("object_id") = "UNKNOWN",
      py::arg("covariances") = py::none(), py::arg("interpolation") = "HERMITE", py::arg("degree") = 7,
      "An OEM of one segment (EARTH, EME2000, UTC) of states in the order of time, with a covariance block for "
      "each where given (epochs to the nanosecond).");

  py::class_<Opm>(m, "Opm", "An Orbit Parameter Message (CCSDS OPM): one state with its metadata and optional "
                            "Keplerian elements, spacecraft parameters, covariance and manoeuvres.")
      .def_readonly("version", &Opm::version)
      .def_readonly("creation_date", &Opm::creation_date)
      .def_readonly("originator", &Opm::originator)
      .def_readonly("object_name", &Opm::object_name)
      .def_readonly("object_id", &Opm::object_id)
      .def_readonly("center_name", &Opm::center_name)
      .def_readonly("ref_frame", &Opm::ref_frame)
      .def_readonly("time_system", &Opm::time_system)
      .def_readonly("epoch", &Opm::epoch, "EPOCH as given")
      .def_property_readonly("position", [](const Opm& o) { return vec(o.position_km); }, "X, Y, Z, km")
      .def_property_readonly("velocity", [](const Opm& o) { return vec(o.velocity_kms); }, "X_DOT, Y_DOT, Z_DOT, km/s")
      .def_property_readonly("keplerian", [](const Opm& o) -> py::object {
             // None means that the message has no Keplerian block at all. With a block the dict
             // holds all eight keys, and only the two anomalies can be None inside it, so callers
             // may index any key without testing for its presence.
             if (!o.keplerian) return py::none();
             const auto& k = *o.keplerian;
             py::dict d;
             d["semi_major_axis_km"] = ld(k.semi_major_axis_km);
             d["eccentricity"] = ld(k.eccentricity);
             d["inclination_deg"] = ld(k.inclination_deg);
             d["ra_of_asc_node_deg"] = ld(k.ra_of_asc_node_deg);
             d["arg_of_pericenter_deg"] = ld(k.arg_of_pericenter_deg);
             d["true_anomaly_deg"] = optional_ld(k.true_anomaly_deg);
             d["mean_anomaly_deg"] = optional_ld(k.mean_anomaly_deg);
             d["gm_km3s2"] = ld(k.gm_km3s2);
             return py::object(std::move(d));
           }, "The Keplerian elements as a dict, or None")
      .def_property_readonly("spacecraft", [](const Opm& o) -> py::object {
             // Two kinds of absence are kept apart: None for a message without spacecraft
             // parameters, and a dict with None under a key for a single parameter not given. All
             // five keys are present in the dict.
             if (!o.spacecraft) return py::none();
             const auto& s = *o.spacecraft;
             py::dict d;
             d["mass_kg"] = optional_ld(s.mass_kg);
             d["solar_rad_area_m2"] = optional_ld(s.solar_rad_area_m2);
             d["solar_rad_coeff"] = optional_ld(s.solar_rad_coeff);
             d["drag_area_m2"] = optional_ld(s.drag_area_m2);
             d["drag_coeff"] = optional_ld(s.drag_coeff);
             return py::object(std::move(d));
           }, "The spacecraft parameters as a dict (None for those not given), or None")
      .def_property_readonly("covariance", [](const Opm& o) -> py::object {
             return o.covariance ? py::cast(*o.covariance) : py::object(py::none());
           }, "The covariance block (OdmCovariance), or None")
      .def_property_readonly("maneuvers", [](const Opm& o) {
             py::list out;
             // Each access builds the list and its dicts anew from the message, in the message's
             // order, so edits made in Python do not reach the Opm or what opm_kvn writes from it.
             for (const auto& mv : o.maneuvers) {
               py::dict d;
               d["epoch_ignition"] = mv.epoch_ignition;
               d["duration_s"] = ld(mv.duration_s);
               d["delta_mass_kg"] = ld(mv.delta_mass_kg);
               d["ref_frame"] = mv.ref_frame;
               d["dv_kms"] = vec(mv.dv_kms);
               d["comments"] = mv.comments;
               out.append(d);
             }
             return out;
           }, "The manoeuvres, a list of dicts (kept as given; not applied)")
      .def_property_readonly("user_defined", [](const Opm& o) {
             py::dict d;
             // The keywords become dict keys, so if one occurs twice the later value replaces the
             // earlier and only one entry is seen in Python. The message itself still holds both.
             for (const auto& f : o.user_defined) d[py::str(f.keyword)] = f.value;
             return d;
           }, "USER_DEFINED_x keywords and their values")
      .def("state", &Opm::state, "The state (fixed system of J2000.0) at the epoch in the message's time system.");

  m.def("parse_opm", [](py::handle text, const std::string& format) {
        return satastro::parse_opm(text_of(text, "parse_opm"), odm_format(format));
      }, py::arg("text"), py::arg("format") = "auto",
      "The OPM of a text (KVN or XML); ValueError naming the line and keyword of a fault.");
  m.def("read_opm", [](const std::string& path, const std::string& format) { return satastro::read_opm_file(path, odm_format(format)); },
        py::arg("path"), py::arg("format") = "auto", "The OPM of a file.");
  m.def("opm_kvn", &satastro::opm_kvn, py::arg("opm"), "The message as KVN, every real to the digits of its 80 bits.");
  m.def("opm_xml", &satastro::opm_xml, py::arg("opm"), "The message as XML.");
  m.def("opm_of_state", [](const State& state, std::optional<satastro::Covariance> covariance, const std::string& object_name,
                           const std::string& object_id) {
        Opm o;
        // As in oem_of_states, the creation date comes from the state's epoch, so the result
        // depends on the arguments alone. The state's own epoch is written with 9 as the second
        // argument against 3 here, keeping the finer text for the value that matters to the orbit.
        o.creation_date = satastro::odm_epoch(state.epoch, 3);
        o.originator = "SATASTRO";
        o.object_name = object_name;
        o.object_id = object_id;
        o.epoch = satastro::odm_epoch(state.epoch, 9);
        o.position_km = state.position;
        o.velocity_kms = state.velocity;
        // The block is made without an epoch text, unlike those of an OEM: an OPM has a single
        // state, and its covariance belongs to that state's epoch. Without a covariance the
        // optional stays empty and the property reads None.
        if (covariance) o.covariance = satastro::odm_covariance_block(*covariance);
        return o;
      }, py::arg("state"), py::arg("covariance") = py::none(), py::arg("object_name") = "UNKNOWN",
      py::arg("object_id") = "UNKNOWN", "An OPM of a state (EARTH, EME2000, UTC) and its covariance, where given.");
}

}  // namespace satastro_py
