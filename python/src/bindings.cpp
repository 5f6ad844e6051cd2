// The compiled module satastro._satastro: the typed API of the library with
// every real in 80 bits (see ld.h), one source a folder of the typed layer
// (common.h): time, frames, propagation, sgp4, ground, messages.
#include <pybind11/functional.h>
#include <pybind11/stl.h>

#include <satastro/config.h>
#include <satastro/error.h>

#include <string>
#include <vector>

#include "common.h"

namespace satastro_py {

// ------------------------------------------------------------ record types

// Results with named fields: namedtuples made once at import (and kept for
// the life of the process), picklable as satastro._satastro.<Name>.
py::handle Ecliptic, RaDec, Elements, ConditionVector;

// Makes a namedtuple class through Python's collections module and adds it to m under the same
// name. The module argument matters for pickling, because pickle finds a class by its module and
// name.
py::handle make_record(py::module_& m, const char* name, std::vector<std::string> fields, const char* doc) {
  py::object nt = py::module_::import("collections").attr("namedtuple");
  py::object type = nt(name, fields, py::arg("module") = "satastro._satastro");
  type.attr("__doc__") = doc;
  m.attr(name) = type;
  // release() gives the reference to a plain handle that never drops it. A global py::object would
  // drop its reference when the process's statics are destroyed, by which time the interpreter may
  // be gone.
  return type.release();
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

  // ---- the folders, one source file each (common.h), after the types they use
  bind_time(m);
  bind_frames(m);
  bind_propagation(m);
  bind_tle(m);
  bind_sgp4(m);
  bind_eop(m);
  bind_data(m);
  bind_station(m);
  bind_events(m);
  bind_steps(m);
  bind_covariance(m);
  bind_omm(m);
  bind_odm(m);
  bind_cdm(m);
  bind_conjunction(m);
  bind_estimation(m);
}

}  // namespace satastro_py

// The name has to equal that of the built extension file, since Python looks for an init function
// named after it, and the last part of the module name given to make_record, or the records could
// not be unpickled.
PYBIND11_MODULE(_satastro, m) { satastro_py::bind(m); }
