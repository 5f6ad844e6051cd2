// Catalogues: the two-line reader that keeps going past a bad set
// (read_catalogue), the OMM forms of the same elements (parse_omm,
// read_omm), and OMM JSON written (omm_json).
#include <satastro/omm.h>

#include <string>
#include <vector>

#include <pybind11/stl.h>

#include "common.h"

namespace satastro_py {

namespace {

using satastro::Catalogue;
using satastro::CatalogueError;
using satastro::TwoLineElements;

satastro::OmmFormat format_of(const std::string& name) { return satastro::omm_format_from_name(name); }

// A text as the readers take it: str (UTF-8) or bytes.
std::string text_of(const py::handle& text, const char* who) {
  if (py::isinstance<py::bytes>(text)) return text.cast<std::string>();
  if (py::isinstance<py::str>(text)) return text.cast<std::string>();
  throw py::type_error(std::string(who) + ": text must be str or bytes, not " +
                       std::string(py::str(py::type::of(text).attr("__name__"))));
}

}  // namespace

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

  py::class_<Catalogue>(m, "Catalogue",
                        "The sets of a catalogue that could be read (sets, with lines and extras) and an error "
                        "for each that could not (errors).")
      .def_property_readonly("sets", [](const Catalogue& c) {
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
        return "Catalogue(" + std::to_string(c.sets.size()) + " sets, " + std::to_string(c.errors.size()) + " errors)";
      });

  m.def("read_catalogue", [](const py::handle& text, bool verify_checksums) {
        const std::string t = text_of(text, "read_catalogue");
        py::gil_scoped_release release;
        return satastro::read_catalogue(t, satastro::TleReadOptions{verify_checksums});
      }, py::arg("text"), py::arg("verify_checksums") = true,
      "The two-line sets of a catalogue, keeping on past a bad set: a Catalogue of the sets read and an error "
      "(line, object, cause) for each that could not be; '#' comments, blank lines, a byte-order mark, blanks "
      "before a line and text after column 69 are read as catalogues are written.");
  m.def("read_omm", [](const py::handle& text, const std::string& format) {
        const std::string t = text_of(text, "read_omm");
        const auto f = format_of(format);
        py::gil_scoped_release release;
        return satastro::read_omm(t, f);
      }, py::arg("text"), py::arg("format") = "auto",
      "The OMMs of a text (format 'auto', 'xml', 'kvn', 'csv' or 'json'), keeping on past a bad one: a "
      "Catalogue of TwoLineElements and errors.");
  m.def("parse_omm", [](const py::handle& text, const std::string& format) {
        const std::string t = text_of(text, "parse_omm");
        const auto f = format_of(format);
        py::gil_scoped_release release;
        return satastro::parse_omm(t, f);
      }, py::arg("text"), py::arg("format") = "auto",
      "The OMMs of a text (CCSDS XML or KVN, or the CSV or JSON of the same keywords) as a list of "
      "TwoLineElements; ValueError naming the line and the keyword of the first bad one.");
  m.def("omm_json", [](const std::vector<TwoLineElements>& sets) { return satastro::omm_json(sets); }, py::arg("sets"),
        "Sets as an OMM JSON array in CelesTrak's keywords, one object a line.");
  m.def("omm_json", [](const TwoLineElements& set) { return satastro::omm_json(set); }, py::arg("set"),
        "One set as an OMM JSON object in CelesTrak's keywords.");
}

}  // namespace satastro_py
