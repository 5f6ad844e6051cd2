// Conjunctions: the conjunction data messages (bind_cdm: Cdm, CdmObject,
// read_cdm, parse_cdm, cdm_kvn, cdm_xml), the probability of collision
// of two objects at their time of closest approach (bind_conjunction: pc,
// PcResult, make_cdm), from a message or from two states and covariances,
// and the screening of a catalogue (_conjunctions, _conjunction_cdm).
#include <satastro/cdm.h>
#include <satastro/probability.h>
#include <satastro/screening.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <pybind11/stl.h>

#include "common.h"

namespace satastro_py {

namespace {

using satastro::Cdm;
using satastro::CdmField;
using satastro::CdmObject;
using satastro::EncounterObject;
using satastro::PcResult;

// An n x n matrix of longdoubles of an argument: shape (n, n), or for the
// 9x9 covariance (k, k) with 6 <= k <= 9 (the rows past k are 0).
template <std::size_t N>
std::array<std::array<LD, N>, N> square(py::handle h, const char* what, int& rows, int least) {
  // The conversion comes first, so the tests below see an array whatever sequence was passed, and
  // what names the argument in the messages.
  const LdArray a = to_ld_array(h, what);
  // ndim is tested before the shapes, since shape(1) of a one-dimensional array would itself
  // throw. With least = 6 and N = 9 the sizes 6, 7, 8 and 9 pass; with least = N = 6 just 6x6
  // does, and the message then drops its "to" part.
  if (a.ndim() != 2 || a.shape(0) != a.shape(1) || a.shape(0) < least || a.shape(0) > static_cast<py::ssize_t>(N))
    type_error(std::string(what) + ": expected shape (" + std::to_string(least) + ", " + std::to_string(least) + ")" +
               (least < static_cast<int>(N) ? " to (" + std::to_string(N) + ", " + std::to_string(N) + ")" : "") +
               ", got " + py::str(a.attr("shape")).cast<std::string>());
  // The braces zero the whole N x N array. The loop below fills only the leading block, so a 7x7
  // argument with N = 9 leaves rows and columns 7 and 8 at 0.
  std::array<std::array<LD, N>, N> m{};
  // rows is written after the shape has passed, so a refused argument leaves the caller's count as
  // it was. It is the out parameter that tells a 6x6 covariance from a 9x9 one with zeros at the
  // end.
  rows = static_cast<int>(a.shape(0));
  for (int i = 0; i < rows; ++i)
    for (int j = 0; j < rows; ++j) m[i][j] = a.at(i, j);
  return m;
}

// The inverse of square(): a new array of the leading rows x rows block, without the zero padding,
// so an 8x8 covariance that was set reads back as 8x8. rows must not exceed N.
template <std::size_t N>
LdArray matrix(const std::array<std::array<LD, N>, N>& m, int rows) {
  LdArray a = ld_array({rows, rows});
  for (int i = 0; i < rows; ++i)
    for (int j = 0; j < rows; ++j) a.mutable_at(i, j) = m[i][j];
  return a;
}

// The frame of a tuple's covariance in pc(). Names are compared exactly: "rtn" and "RTN" pass but
// "Rtn" does not. "inertial" and "fixed" give the same frame.
satastro::CovarianceFrame frame_of(const std::string& name) {
  if (name == "rtn" || name == "RTN") return satastro::CovarianceFrame::RTN;
  if (name == "inertial" || name == "fixed") return satastro::CovarianceFrame::Fixed;
  throw satastro::error("pc: frame = \"" + name + "\" is not one of rtn, inertial");
}

// An object of pc(): a CdmObject, or a tuple (position_km, velocity_kms,
// covariance 6x6).
EncounterObject object_of(py::handle h, const char* what, satastro::CovarianceFrame frame) {
  // A CdmObject leaves by its own path: encounter_object() converts it and the frame argument is
  // not applied, so frame matters just for the tuple form.
  if (py::isinstance<CdmObject>(h)) return satastro::encounter_object(h.cast<const CdmObject&>());
  if (!py::isinstance<py::tuple>(h) && !py::isinstance<py::list>(h))
    type_error(std::string(what) + ": expected a CdmObject or (position_km, velocity_kms, covariance), got " +
               type_name(h));
  // The type test above makes this borrow valid: it takes a new reference to the same tuple or
  // list and converts nothing.
  const py::sequence s = py::reinterpret_borrow<py::sequence>(h);
  if (s.size() != 3)
    type_error(std::string(what) + ": expected (position_km, velocity_kms, covariance), got " +
               std::to_string(s.size()) + " items");
  // The labels built below join what to the part, as in "primary.velocity_kms", so that an error
  // tells which of the two objects and which item is wrong.
  EncounterObject o;
  o.position_km = to_vec(s[0], (std::string(what) + ".position_km").c_str());
  o.velocity_kms = to_vec(s[1], (std::string(what) + ".velocity_kms").c_str());
  int rows = 0;
  // None leaves the covariance as EncounterObject initialises it. With N and least both 6 no
  // larger matrix is taken here, unlike for a CdmObject, so rows can only come back as 6 and is
  // not used further.
  if (!s[2].is_none()) o.covariance = square<6>(s[2], (std::string(what) + ".covariance").c_str(), rows, 6);
  o.frame = frame;
  return o;
}

// Turns the keyword arguments of pc() into library options. The method name is looked up by the
// library; npd is matched here. Options not set here keep the defaults of PcOptions.
satastro::PcOptions options_of(const std::string& method, const std::string& npd, bool project_miss,
                               py::handle tolerance) {
  satastro::PcOptions o;
  o.method = satastro::pc_method_from_name(method);
  if (npd == "clip") o.repair = satastro::CovarianceRepair::Clip;
  else if (npd == "refuse") o.repair = satastro::CovarianceRepair::Refuse;
  else throw satastro::error("pc: npd = \"" + npd + "\" is not one of clip, refuse");
  o.project_miss = project_miss;
  o.tolerance = to_ld(tolerance, "tolerance");
  return o;
}

// The flags as text, in the order the result holds them. The flags property, as_dict and the repr
// of PcResult go through here, so the three show the same names.
std::vector<std::string> flag_names(const std::vector<satastro::PcFlag>& flags) {
  std::vector<std::string> out;
  for (const auto f : flags) out.emplace_back(satastro::pc_flag_name(f));
  return out;
}

// Builds a new list of triples on each read. Changing that list does not change the message; it
// has to be assigned back, and fields_of() accepts its triples unchanged.
py::list fields(const std::vector<CdmField>& f) {
  py::list out;
  for (const CdmField& x : f) out.append(py::make_tuple(x.keyword, x.value, x.units));
  return out;
}

// The setter side of fields(). The vector is completed before the caller assigns it, so an error
// in a late item leaves the old keywords in place.
std::vector<CdmField> fields_of(const py::iterable& it) {
  std::vector<CdmField> out;
  for (const py::handle h : it) {
    // The cast takes a tuple or list of strings. pybind11 refuses a plain str as a vector, so "AB"
    // is not mistaken for the pair ("A", "B"), and a number as the value has to be written as
    // text.
    const auto t = h.cast<std::vector<std::string>>();
    if (t.size() != 2 && t.size() != 3) type_error("other: expected (keyword, value[, units]) tuples");
    // Units left out are stored as an empty string, so a pair (keyword, value) that is set reads
    // back as a triple with an empty third item.
    out.push_back({t[0], t[1], t.size() == 3 ? t[2] : ""});
  }
  return out;
}

// Shared by read_cdm and parse_cdm. The match is exact and in lower case; for "auto" the choice
// between KVN and XML is left to the library.
satastro::CdmFormat cdm_format(const std::string& name) {
  if (name == "auto") return satastro::CdmFormat::Auto;
  if (name == "kvn") return satastro::CdmFormat::Kvn;
  if (name == "xml") return satastro::CdmFormat::Xml;
  throw satastro::error("parse_cdm: format = \"" + name + "\" is not one of auto, kvn, xml");
}

}  // namespace

// CdmObject is registered before Cdm and before the functions, so that the signatures pybind11
// writes for the later definitions can show the Python type names.
void bind_cdm(py::module_& m) {
  // The string and list attributes are converted by value at each access. Appending to
  // obj.comments therefore changes a temporary list; the whole list has to be assigned. The same
  // holds for other, the vectors and the covariance, which are built anew when read.
  py::class_<CdmObject>(m, "CdmObject", "One object of a conjunction data message.")
      .def(py::init([](const std::string& designator, const std::string& name, py::handle position_km,
                       py::handle velocity_kms, py::handle covariance, const std::string& international_designator) {
             // The constructor fills in the identity, the state and the covariance. The remaining
             // fields, among them object with its OBJECT1 or OBJECT2, keep the defaults of
             // CdmObject until they are assigned.
             CdmObject o;
             o.designator = designator;
             o.name = name;
             o.international_designator = international_designator;
             o.position_km = to_vec(position_km, "position_km");
             o.velocity_kms = to_vec(velocity_kms, "velocity_kms");
             // square() writes covariance_rows while its return value fills the matrix, so the
             // count and the padded 9x9 array stay in step. The getter depends on that: it returns
             // just covariance_rows rows. None leaves both at their defaults.
             if (!covariance.is_none()) o.covariance = square<9>(covariance, "covariance", o.covariance_rows, 6);
             return o;
           }),
           py::arg("designator"), py::arg("name"), py::arg("position_km"), py::arg("velocity_kms"),
           py::arg("covariance") = py::none(), py::arg("international_designator") = "",
           "An object: its designator and name, its state at the TCA (km, km/s, EME2000) and its RTN covariance "
           "(6x6 to 9x9, m and m/s; None for zero).")
      .def_readwrite("object", &CdmObject::object, "OBJECT1 or OBJECT2")
      .def_readwrite("designator", &CdmObject::designator, "OBJECT_DESIGNATOR")
      .def_readwrite("catalog_name", &CdmObject::catalog_name, "CATALOG_NAME")
      .def_readwrite("name", &CdmObject::name, "OBJECT_NAME")
      .def_readwrite("international_designator", &CdmObject::international_designator, "INTERNATIONAL_DESIGNATOR")
      .def_readwrite("ephemeris_name", &CdmObject::ephemeris_name, "EPHEMERIS_NAME")
      .def_readwrite("covariance_method", &CdmObject::covariance_method, "COVARIANCE_METHOD")
      .def_readwrite("maneuverable", &CdmObject::maneuverable, "MANEUVERABLE")
      .def_readonly("ref_frame", &CdmObject::ref_frame, "REF_FRAME (EME2000)")
      .def_readwrite("comments", &CdmObject::comments, "the COMMENT lines")
      .def_property("other", [](const CdmObject& o) { return fields(o.other); },
                    [](CdmObject& o, const py::iterable& it) { o.other = fields_of(it); },
                    "the other keywords, (keyword, value, units) tuples")
      .def_property("position_km", [](const CdmObject& o) { return vec(o.position_km); },
                    [](CdmObject& o, py::handle h) { o.position_km = to_vec(h, "position_km"); }, "X, Y, Z, km")
      .def_property("velocity_kms", [](const CdmObject& o) { return vec(o.velocity_kms); },
                    [](CdmObject& o, py::handle h) { o.velocity_kms = to_vec(h, "velocity_kms"); },
                    "X_DOT, Y_DOT, Z_DOT, km/s")
      .def_property("covariance", [](const CdmObject& o) { return matrix<9>(o.covariance, o.covariance_rows); },
                    [](CdmObject& o, py::handle h) { o.covariance = square<9>(h, "covariance", o.covariance_rows, 6); },
                    "the RTN covariance, (k, k) for its k rows (6 to 9: R T N RDOT TDOT NDOT DRG SRP THR)")
      .def("__repr__", [](const CdmObject& o) { return "CdmObject(" + o.object + ", " + o.designator + ", " + o.name + ")"; });

  // tca is the text of the message, while tca_time is worked out from the object at each read. The
  // numbers of optional lines are held as optionals, which keeps "absent" apart from 0.
  py::class_<Cdm>(m, "Cdm", "A conjunction data message (CCSDS CDM 1.0).")
      .def_readwrite("version", &Cdm::version, "CCSDS_CDM_VERS")
      .def_readwrite("creation_date", &Cdm::creation_date, "CREATION_DATE as given")
      .def_readwrite("originator", &Cdm::originator, "ORIGINATOR")
      .def_readwrite("message_for", &Cdm::message_for, "MESSAGE_FOR")
      .def_readwrite("message_id", &Cdm::message_id, "MESSAGE_ID")
      .def_readwrite("tca", &Cdm::tca, "TCA as given (UTC)")
      .def_property_readonly("tca_time", [](const Cdm& c) { return Times::one(c.tca_time()); }, "the TCA as a Time")
      .def_property("miss_distance_m", [](const Cdm& c) { return ld(c.miss_distance_m); },
                    [](Cdm& c, py::handle h) { c.miss_distance_m = to_ld(h, "miss_distance_m"); }, "MISS_DISTANCE, m")
      .def_property("hbr_m", [](const Cdm& c) -> py::object { return c.hbr_m ? ld(*c.hbr_m) : py::none(); },
                    [](Cdm& c, py::handle h) {
                      // None removes the radius, after which pc() demands its own hbr_m for this
                      // message. A value that cannot be converted throws before the assignment, so
                      // the earlier radius is kept.
                      if (h.is_none()) c.hbr_m.reset();
                      else c.hbr_m = to_ld(h, "hbr_m");
                    },
                    "the hard-body radius of a 'COMMENT HBR = ...' line, m (None without one)")
      .def_property("collision_probability",
                    [](const Cdm& c) -> py::object { return c.collision_probability ? ld(*c.collision_probability) : py::none(); },
                    [](Cdm& c, py::handle h) {
                      // The getter tests whether a value is present, not whether it is nonzero: a
                      // probability of 0 reads back as 0, and None means that none is set.
                      if (h.is_none()) c.collision_probability.reset();
                      else c.collision_probability = to_ld(h, "collision_probability");
                    },
                    "the probability written (never read from a message: None after reading)")
      .def_readwrite("collision_probability_method", &Cdm::collision_probability_method,
                     "COLLISION_PROBABILITY_METHOD written with the probability")
      .def_readwrite("comments", &Cdm::comments, "the COMMENT lines of the header and relative metadata")
      .def_property("other", [](const Cdm& c) { return fields(c.other); },
                    [](Cdm& c, const py::iterable& it) { c.other = fields_of(it); },
                    "the other keywords of the relative metadata, (keyword, value, units) tuples")
      .def_property("objects", [](const Cdm& c) { return std::vector<CdmObject>(c.objects.begin(), c.objects.end()); },
                    [](Cdm& c, const std::vector<CdmObject>& o) {
                      // The size is checked before o[1] is touched, since the message holds a
                      // pair. A list of one or three objects is refused and the old pair stays.
                      if (o.size() != 2) throw satastro::error("Cdm.objects: expected 2 objects, got " + std::to_string(o.size()));
                      // The place in the list decides the role: item 0 becomes the first object,
                      // which pc() takes as its first as well. The object label inside each item
                      // is copied as it is and not rewritten here.
                      c.objects = {o[0], o[1]};
                    },
                    "[OBJECT1, OBJECT2] (copies: assign the list back to change them)")
      .def("kvn", [](const Cdm& c) { return satastro::cdm_kvn(c); }, "the message as KVN text")
      .def("xml", [](const Cdm& c) { return satastro::cdm_xml(c); }, "the message as XML text")
      .def("__repr__", [](const Cdm& c) { return "Cdm(" + c.message_id + ", TCA " + c.tca + ")"; });

  // cdm_format() runs as an argument, before the library call, so a misspelt format is reported
  // without the file being opened.
  m.def("read_cdm", [](const std::string& path, const std::string& format) {
    return satastro::read_cdm_file(path, cdm_format(format));
  }, py::arg("path"), py::arg("format") = "auto",
        "The conjunction data message of a file (KVN or XML, format 'auto', 'kvn' or 'xml'); ValueError naming "
        "the line and keyword of a malformed one.");
  // The same path as read_cdm for a text already in memory, with the same format names and the
  // same result type.
  m.def("parse_cdm", [](const std::string& text, const std::string& format) {
    return satastro::parse_cdm(text, cdm_format(format));
  }, py::arg("text"), py::arg("format") = "auto", "The conjunction data message of a text (as read_cdm).");
  // These two functions make the same library calls as the methods kvn() and xml() of a Cdm, so
  // the texts agree whichever form is used.
  m.def("cdm_kvn", [](const Cdm& c) { return satastro::cdm_kvn(c); }, py::arg("cdm"), "The message as KVN text.");
  m.def("cdm_xml", [](const Cdm& c) { return satastro::cdm_xml(c); }, py::arg("cdm"), "The message as XML text.");
}

namespace {

// The objects of a screening: the sets (Sgp4 or TwoLineElements), then the
// numerical orbits (number, name, ForceModel, State).
std::vector<std::shared_ptr<satastro::ScreenedObject>> screened_objects(py::handle sets, py::handle orbits) {
  // The order of this vector is a contract: the indexes in the primaries, in the integer columns
  // of the result and in the lookup of numbers refer to it. Sets come first, so with 100 sets the
  // first numerical orbit has index 100.
  std::vector<std::shared_ptr<satastro::ScreenedObject>> objects;
  for (const satastro::Sgp4& s : sgp4_sets(sets, "conjunctions"))
    objects.push_back(satastro::screened_sgp4(s.elements(), s.options()));
  // None stands for no numerical orbits. Any other value is iterated, so an empty list has the
  // same effect.
  if (!orbits.is_none()) {
    std::size_t k = 0;
    for (py::handle h : orbits) {
      // k counts the items for the label alone and is raised as the label is made: the first item
      // is reported as orbits[0].
      const std::string what = "conjunctions: orbits[" + std::to_string(k++) + "]";
      // The length is read after the type test has passed. A list of four items is refused here,
      // although pc() takes a list for its objects.
      if (!py::isinstance<py::tuple>(h) || py::len(h) != 4)
        type_error(what + ": expected (number, name, ForceModel, State), got " + type_name(h));
      const py::tuple t = py::reinterpret_borrow<py::tuple>(h);
      // The two bound types are tested by hand so that the message gives the item and its place,
      // such as orbits[2][3]. The number and the name are left to the casts below, whose errors
      // carry no such label.
      if (!py::isinstance<Forces>(t[2])) type_error(what + "[2]: expected a ForceModel, got " + type_name(t[2]));
      if (!py::isinstance<State>(t[3])) type_error(what + "[3]: expected a State, got " + type_name(t[3]));
      objects.push_back(satastro::screened_propagated(t[0].cast<long>(), t[1].cast<std::string>(),
                                                      t[2].cast<const Forces&>().model, t[3].cast<const State&>()));
    }
  }
  return objects;
}

// Standard deviations for the R, T and N axes in that order. A single number is refused, not
// spread over the axes, because it has no dimension of length 3.
std::array<LD, 3> three(py::handle h, const std::string& what) {
  const LdArray a = to_ld_array(h, what.c_str());
  if (a.ndim() != 1 || a.shape(0) != 3) type_error(what + ": expected 3 deviations R, T, N (m)");
  return {a.at(0), a.at(1), a.at(2)};
}

// A range of the work, as a pair of unsigned bounds. None gives 0 and the largest std::size_t,
// that is, no upper limit.
std::pair<std::size_t, std::size_t> block(py::handle h, const char* what) {
  if (h.is_none()) return {0, static_cast<std::size_t>(-1)};
  const auto v = h.cast<std::vector<long long>>();
  // The numbers are read as signed, so -1 is refused here and does not wrap round to a huge
  // unsigned value. The size is tested before the items. Equal bounds such as (3, 3) pass, and (5,
  // 2) does not.
  if (v.size() != 2 || v[0] < 0 || v[1] < v[0]) throw satastro::error(std::string("conjunctions: ") + what + ": expected (begin, end), 0 <= begin <= end");
  return {static_cast<std::size_t>(v[0]), static_cast<std::size_t>(v[1])};
}

// The leading underscore marks these functions as internal by Python convention. They are defined
// without py::arg, so they have neither keywords nor defaults and a caller passes each argument by
// position.
void bind_screening(py::module_& m) {
  m.def("_screening_windows", [](py::handle span, py::handle step) {
    const LD a = to_ld(span, "span_s"), b = to_ld(step, "step_s");
    // The condition is written as the negation of what is needed so that NaN is refused too:
    // comparisons with NaN are false, whereas a test for a <= 0 would let it through.
    if (!(a > 0.0L && b >= 1.0L)) throw satastro::error("screening_windows: span_s > 0 and step_s >= 1 are needed");
    return satastro::screening_windows(a, b);
  });
  m.def("_conjunctions", [](py::handle sets, py::handle orbits, py::handle span, py::handle threshold,
                            std::optional<Times> start, py::handle primaries, py::handle step,
                            const std::string& precision, unsigned threads, py::handle sigmas, py::handle object_sigmas,
                            bool sigmas_at_epoch, py::handle hbr, py::handle windows, py::handle pairs) {
    // The objects are kept until the end of the function, since the result refers to them by index
    // and their numbers are looked up again while the arrays are filled.
    const auto objects = screened_objects(sets, orbits);
    if (objects.empty()) throw satastro::error("conjunctions: no objects");
    satastro::ScreeningOptions o;
    o.span_s = to_ld(span, "span_s");
    o.threshold_km = to_ld(threshold, "threshold_km");
    o.step_s = to_ld(step, "step_s");
    o.hbr_m = to_ld(hbr, "hbr_m");
    o.precision = satastro::sgp4_precision_from_name(precision);
    o.threads = threads;
    o.sigmas_at_epoch = sigmas_at_epoch;
    // Without sigmas the optional stays empty, which is different from three zeros: the pc flag
    // further down asks whether a value was given.
    if (!sigmas.is_none()) o.sigmas_m = three(sigmas, "sigmas_m");
    // The keys are object numbers, not indexes. Each value passes through three(), with the key in
    // its label, so an error names the object concerned.
    if (!object_sigmas.is_none())
      for (const auto& [k, v] : py::reinterpret_borrow<py::dict>(object_sigmas))
        o.object_sigmas_m[k.cast<long>()] = three(v, "object_sigmas_m[" + py::str(k).cast<std::string>() + "]");
    // Primaries arrive as object numbers and are stored as indexes. The inner loop has no break,
    // so each object with the number is taken: with numbers 5, 7, 5 the primary 5 gives the
    // indexes 0 and 2.
    if (!primaries.is_none())
      for (py::handle h : primaries) {
        const long number = h.cast<long>();
        bool found = false;
        for (std::size_t i = 0; i < objects.size(); ++i)
          if (objects[i]->number() == number) {
            o.primaries.push_back(i);
            found = true;
          }
        // A number without an object is an error, so that a mistyped one does not quietly shrink
        // the screening.
        if (!found) throw satastro::error("conjunctions: primaries: object " + std::to_string(number) + " is not among the objects");
      }
    std::tie(o.window_begin, o.window_end) = block(windows, "windows");
    std::tie(o.pair_begin, o.pair_end) = block(pairs, "pairs");
    // The span's start: given, or the latest epoch of the sets.
    std::optional<Time> from;
    // Without a given start the latest epoch among the sets is taken. Numerical orbits have no
    // sgp4() and are passed over. Epochs at 0 h, 6 h and 3 h give 6 h, and of equal epochs the
    // first is kept, as the comparison is strict.
    if (start) from = start->only("conjunctions: start");
    else
      for (const auto& x : objects)
        if (x->sgp4() != nullptr && (!from || x->sgp4()->epoch().seconds_since(*from) > 0.0L)) from = x->sgp4()->epoch();
    // Reached when the objects are numerical orbits alone and no start was given: there is then no
    // epoch of a set to choose.
    if (!from) throw satastro::error("conjunctions: start is needed without two-line sets");
    satastro::ScreeningResult r;
    // The options hold a pointer to this local flag, so it must outlive the call of
    // conjunctions(). watched() gets the same flag, which links a request to stop with the running
    // screening.
    std::atomic<bool> cancel{false};
    o.cancel = &cancel;
    // The Python arguments have been converted by now, and the lambda works on C++ values alone.
    // Keep it so when adding options: convert them above, not inside.
    watched(cancel, [&] { r = satastro::conjunctions(objects, *from, o); });
    const auto n = static_cast<py::ssize_t>(r.approaches.size());
    // One row for each approach. The columns are the two numbers as the approach gives them, the
    // numbers of its primary and secondary, then the lower and the higher index of the two.
    py::array_t<long long> ints(std::vector<py::ssize_t>{n, 6});
    // The four arrays and the tca list share their first index k. states holds four vectors for
    // each approach and cov two 6x6 matrices.
    LdArray reals = ld_array({n, 7}), states = ld_array({n, 4, 3}), cov = ld_array({n, 2, 6, 6});
    py::list tca;
    // True when deviations were given for the objects in general or for at least one by number; an
    // empty dict does not count. It is returned as the last item beside the probability column.
    const bool pc = o.sigmas_m.has_value() || !o.object_sigmas_m.empty();
    for (py::ssize_t k = 0; k < n; ++k) {
      const auto& a = r.approaches[static_cast<std::size_t>(k)];
      ints.mutable_at(k, 0) = a.number1;
      ints.mutable_at(k, 1) = a.number2;
      ints.mutable_at(k, 2) = objects[a.primary]->number();
      ints.mutable_at(k, 3) = objects[a.secondary]->number();
      // Sorting the indexes gives a pair the same key whichever object is the primary: primary 7
      // with secondary 2 is stored as 2, 7. Indexes also tell apart objects that share a number.
      ints.mutable_at(k, 4) = static_cast<long long>(std::min(a.primary, a.secondary));
      ints.mutable_at(k, 5) = static_cast<long long>(std::max(a.primary, a.secondary));
      // The order of the real columns is fixed here: time in s, miss in km, relative speed in
      // km/s, the miss along R, T and N in km, and the probability. A reader of the array depends
      // on these places.
      const LD row[7] = {a.tca_s, a.miss_km, a.vrel_kms, a.miss_rtn_km[0], a.miss_rtn_km[1], a.miss_rtn_km[2], a.pc};
      for (int c = 0; c < 7; ++c) reals.mutable_at(k, c) = row[c];
      // The states in the fixed system of J2000.0 (EME2000), as pc() takes them.
      const satastro::Mat33 mm = satastro::frame_matrix(satastro::Frame::TEME, satastro::Frame::Fixed, a.tca);
      // The matrix is taken at this approach's own TCA, as the TEME axes move with time, and it
      // turns positions and velocities alike. The rows are position 1, velocity 1, position 2,
      // velocity 2.
      const satastro::Vec3 sv[4] = {satastro::apply(mm, a.position1), satastro::apply(mm, a.velocity1),
                                    satastro::apply(mm, a.position2), satastro::apply(mm, a.velocity2)};
      for (int q = 0; q < 4; ++q)
        for (int c = 0; c < 3; ++c) states.mutable_at(k, q, c) = sv[q][c];
      // The covariances are copied element by element and do not pass through mm, unlike the
      // states: they stay in the axes the screening gave them in.
      for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 6; ++j) {
          cov.mutable_at(k, 0, i, j) = a.covariance1[i][j];
          cov.mutable_at(k, 1, i, j) = a.covariance2[i][j];
        }
      tca.append(Times::one(a.tca));
    }
    // Counts from the screening under fixed key names. step_s goes through ld() because it is a
    // long double, whereas the other entries are converted by pybind11 directly.
    py::dict stats;
    const auto& s = r.stats;
    stats["objects"] = s.objects;
    stats["failed"] = s.failed;
    stats["pairs"] = s.pairs;
    stats["apogee_perigee"] = s.apogee_perigee;
    stats["windows"] = s.windows;
    stats["step_s"] = ld(s.step_s);
    stats["grid"] = s.grid;
    stats["time_filter"] = s.time_filter;
    stats["refined"] = s.refined;
    stats["approaches"] = s.approaches;
    // Failures recorded in the result do not raise: each is listed with its index, number, name
    // and reason beside the approaches that were found, so a caller has to look here to learn that
    // an object dropped out.
    py::list failures;
    for (const auto& f : r.failures) failures.append(py::make_tuple(f.index, f.number, f.name, f.what));
    // The items are unpacked by position, so their order is part of the interface. The start is
    // returned because it may have been chosen from the epochs above and not given by the caller.
    return py::make_tuple(ints, reals, states, cov, tca, stats, failures, Times::one(*from), pc);
  });
}

}  // namespace

void bind_conjunction(py::module_& m) {
  bind_screening(m);
  // There is no constructor and the properties are read-only: Python gets a PcResult from pc() and
  // can hand it on to make_cdm, but cannot build or alter one.
  py::class_<PcResult>(m, "PcResult", "A probability of collision and what it was computed from.")
      .def_property_readonly("pc", [](const PcResult& r) { return ld(r.pc); }, "the probability, in [0, 1]")
      .def_property_readonly("method", [](const PcResult& r) { return std::string(satastro::pc_method_name(r.method)); },
                             "'foster', 'chan' or 'alfano-max'")
      .def_property_readonly("miss_m", [](const PcResult& r) { return ld(r.plane.miss_m); }, "|r2 - r1| at the TCA, m")
      .def_property_readonly("vrel_mps", [](const PcResult& r) { return ld(r.plane.vrel_mps); }, "|v2 - v1|, m/s")
      .def_property_readonly("hbr_m", [](const PcResult& r) { return ld(r.hbr_m); }, "the hard-body radius, m")
      .def_property_readonly("flags", [](const PcResult& r) { return flag_names(r.flags); },
                             "the conditions of the result: low_relative_speed, long_encounter, covariance_repaired, "
                             "no_covariance, miss_within_hbr")
      .def_property_readonly("error_estimate", [](const PcResult& r) { return ld(r.error_estimate); },
                             "the estimated absolute error of pc")
      .def_property_readonly("covariance_scale", [](const PcResult& r) { return ld(r.covariance_scale); },
                             "alfano-max: the covariance's factor of the maximum; 1 otherwise")
      .def_property_readonly("sigma_major_m", [](const PcResult& r) { return ld(r.plane.sigma_major_m); },
                             "the encounter-plane covariance's larger standard deviation, m")
      .def_property_readonly("sigma_minor_m", [](const PcResult& r) { return ld(r.plane.sigma_minor_m); },
                             "the encounter-plane covariance's smaller standard deviation, m")
      .def_property_readonly("encounter_s", [](const PcResult& r) { return ld(r.plane.encounter_s); },
                             "the duration of the encounter, s")
      .def_property_readonly("miss_plane_m", [](const PcResult& r) {
        // vec() takes three components, so the two of the plane are filled up with a 0. The first
        // two go with the rows and columns of covariance_plane_m2.
        return vec({r.plane.miss_plane_m[0], r.plane.miss_plane_m[1], 0.0L});
      }, "the miss in the encounter plane (xi, zeta, 0), m")
      .def_property_readonly("covariance_plane_m2", [](const PcResult& r) { return matrix<2>(r.plane.covariance_m2, 2); },
                             "the combined covariance in the encounter plane (xi, zeta), m^2")
      .def("as_dict", [](const PcResult& r) {
        // A chosen part of the result, not the whole of it: the radius, the error estimate and the
        // encounter-plane values are left to the properties.
        py::dict d;
        d["pc"] = ld(r.pc);
        d["method"] = satastro::pc_method_name(r.method);
        d["miss_m"] = ld(r.plane.miss_m);
        d["vrel_mps"] = ld(r.plane.vrel_mps);
        d["flags"] = flag_names(r.flags);
        return d;
      }, "{'pc', 'method', 'miss_m', 'vrel_mps', 'flags'}, as the command line's pc --format json")
      .def("__repr__", [](const PcResult& r) {
        // The separator goes before each name but the first, so two flags read "a, b" and no flags
        // leave "[]".
        std::string flags;
        for (const auto& f : flag_names(r.flags)) flags += (flags.empty() ? "" : ", ") + f;
        return "PcResult(pc=" + py::repr(ld(r.pc)).cast<std::string>() + ", method=" +
               satastro::pc_method_name(r.method) + ", flags=[" + flags + "])";
      });

  m.def("make_cdm", [](const Times& tca, const CdmObject& primary, const CdmObject& secondary,
                       const std::string& originator, const std::string& message_id, const std::optional<PcResult>& pc) {
    // The message is built from the states first and the probability is added to it afterwards;
    // with pc = None that second step is left out.
    Cdm c = satastro::make_cdm(tca.only("make_cdm"), primary, secondary, originator, message_id);
    if (pc) satastro::record_probability(c, *pc);
    return c;
  }, py::arg("tca"), py::arg("primary"), py::arg("secondary"), py::arg("originator"), py::arg("message_id"),
        py::arg("pc") = py::none(),
        "A message of a close approach: the TCA, both objects, the miss, relative speed and relative state in the "
        "primary's RTN axes from their states; with pc (a PcResult) its probability, method and hard-body radius.");

  m.def("pc", [](py::handle cdm, py::handle primary, py::handle secondary, py::handle hbr_m, const std::string& method,
                 const std::string& npd, bool project_miss, py::handle tolerance, const std::string& frame) {
    // The options are checked before anything else, so a wrong method or npd is reported without a
    // file being read.
    const satastro::PcOptions o = options_of(method, npd, project_miss, tolerance);
    EncounterObject a, b;
    std::optional<LD> hbr;
    // A radius given by the caller is set first and wins over the one in the message, which is
    // consulted below just when hbr is still empty.
    if (!hbr_m.is_none()) hbr = to_ld(hbr_m, "hbr_m");
    if (!cdm.is_none()) {
      // One object beside a cdm is enough to be refused, so that it is not silently ignored. frame
      // is not read at all in this branch.
      if (!primary.is_none() || !secondary.is_none())
        throw satastro::error("pc: give a cdm or primary and secondary, not both");
      Cdm message;
      // A Cdm is copied, and a path may be a str or an object with __fspath__, such as
      // pathlib.Path; os.fspath turns both into the path itself. A string is thus taken as a file
      // name, not as the text of a message, which goes through parse_cdm first.
      if (py::isinstance<Cdm>(cdm)) message = cdm.cast<const Cdm&>();
      else if (py::isinstance<py::str>(cdm) || py::hasattr(cdm, "__fspath__"))
        message = satastro::read_cdm_file(py::str(py::module_::import("os").attr("fspath")(cdm)).cast<std::string>());
      else type_error("pc: cdm: expected a path or a Cdm, got " + type_name(cdm));
      a = satastro::encounter_object(message.objects[0]);
      b = satastro::encounter_object(message.objects[1]);
      if (!hbr) {
        // Here neither the caller nor the message gives a radius. There is no default, as the
        // probability depends on it.
        if (!message.hbr_m) throw satastro::error("pc: the message has no 'COMMENT HBR = ...' line: give hbr_m");
        hbr = *message.hbr_m;
      }
    } else {
      // Either object missing is an error, which also covers a call without arguments.
      if (primary.is_none() || secondary.is_none()) throw satastro::error("pc: give a cdm, or primary and secondary");
      // One frame serves both tuples. It is resolved even when both objects are CdmObjects, so a
      // wrong name is refused then too.
      const auto f = frame_of(frame);
      a = object_of(primary, "primary", f);
      b = object_of(secondary, "secondary", f);
      if (!hbr) throw satastro::error("pc: hbr_m is required with primary and secondary");
    }
    // From here on just C++ values are used: a, b, hbr and o were filled above. The guard takes
    // the GIL back when the function is left, also by an exception, before pybind11 converts the
    // result or the error. Nothing that touches a Python object may go after this line.
    py::gil_scoped_release release;
    return satastro::collision_probability(a, b, *hbr, o);
  }, py::arg("cdm") = py::none(), py::kw_only(), py::arg("primary") = py::none(), py::arg("secondary") = py::none(),
        py::arg("hbr_m") = py::none(), py::arg("method") = "foster", py::arg("npd") = "clip",
        py::arg("project_miss") = false, py::arg("tolerance") = 1.0e-12, py::arg("frame") = "rtn",
        R"(The probability of collision of two objects at their TCA: a PcResult.

From a conjunction data message (cdm: a path or a Cdm; hbr_m defaults to its
'COMMENT HBR' line), or from primary and secondary, each a CdmObject or a
tuple (position_km, velocity_kms, covariance) at the TCA (EME2000 km and
km/s; a 6x6 covariance in m and m/s in the frame 'rtn' or 'inertial', or
None for none), with hbr_m. method: 'foster' (the integral over the
hard-body circle, to a relative tolerance), 'chan' or 'alfano-max'; npd:
'clip' (a covariance that is not positive semidefinite repaired, flagged
covariance_repaired) or 'refuse' (ValueError); project_miss: the miss
normal to the relative velocity instead of the whole relative position.
The GIL is released during the computation.)");
}

}  // namespace satastro_py
