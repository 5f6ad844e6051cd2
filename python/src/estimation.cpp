// Orbit determination (bind_estimation): the measurement models
// (Measurement, predict), the simulator, the tracking data message as
// measurements and back, the batch least-squares estimator (od_batch,
// BatchResult; satastro.od.batch) and two-line sets fitted to states
// (fit_tle). Angles are degrees at the interface, as elsewhere in the
// module; a Measurement's value and sigma keep the library's units (km,
// km/s, rad).
#include <satastro/batch.h>
#include <satastro/measurements.h>
#include <satastro/station.h>
#include <satastro/tdm.h>
#include <satastro/tdm_measurements.h>
#include <satastro/tle_fit.h>

#include <optional>
#include <string>
#include <vector>

#include <pybind11/stl.h>

#include "common.h"

namespace satastro_py {

namespace {

using satastro::BatchResult;
using satastro::Measurement;
using satastro::MeasurementType;
using satastro::Station;

// Radians in a degree: angles are multiplied by it on the way in, so 90 degrees become 1.5707963.
// The L suffixes keep the digits of long double, which a plain double literal would cut off.
constexpr LD DEG = 3.14159265358979323846264338327950288L / 180.0L;

// A new one-dimensional array with the elements of v; an empty vector gives an array of length 0.
LdArray array_of(const std::vector<LD>& v) {
  LdArray a = ld_array({static_cast<py::ssize_t>(v.size())});
  for (std::size_t k = 0; k < v.size(); ++k) a.mutable_at(static_cast<py::ssize_t>(k)) = v[k];
  return a;
}

// Holds the result by value, so the properties of the Python object copy out of it after the
// estimation has ended, whatever becomes of the propagator.
struct PyBatch {
  BatchResult r;
};

}  // namespace

void bind_estimation(py::module_& m) {
  // There is no constructor: a Measurement comes from the static methods below, from simulate or
  // from measurements_from_tdm. What they set is read-only in Python, apart from bias_name.
  py::class_<Measurement> meas(m, "Measurement",
                               "One observation: its kind, moment, values (km, km/s, rad), sigmas, biases and station.");
  meas.def_static(
          "range",
          [](const Station& st, const Times& t, py::handle value_km, py::handle sigma_km) {
            // The value and its sigma are passed on in km without scaling. The strings handed to
            // the converters are the names used when an argument is wrong.
            return Measurement::range(st, t.only("Measurement.range"), to_ld(value_km, "value_km"),
                                      to_ld(sigma_km, "sigma_km"));
          },
          py::arg("station"), py::arg("t"), py::arg("value_km"), py::arg("sigma_km"), "A two-way range, km.")
      .def_static(
          "range_rate",
          [](const Station& st, const Times& t, py::handle value, py::handle sigma) {
            return Measurement::range_rate(st, t.only("Measurement.range_rate"), to_ld(value, "value_km_s"),
                                           to_ld(sigma, "sigma_km_s"));
          },
          py::arg("station"), py::arg("t"), py::arg("value_km_s"), py::arg("sigma_km_s"),
          "A two-way range rate, km/s (positive receding).")
      .def_static(
          "az_el",
          [](const Station& st, const Times& t, py::handle az, py::handle el, py::handle sigma) {
            // Azimuth, elevation and sigma are turned into radians here, and the one sigma serves
            // both components. The value property does not turn them back: an azimuth given as 90
            // reads as 1.5707963.
            return Measurement::az_el(st, t.only("Measurement.az_el"), to_ld(az, "azimuth_deg") * DEG,
                                      to_ld(el, "elevation_deg") * DEG, to_ld(sigma, "sigma_deg") * DEG);
          },
          py::arg("station"), py::arg("t"), py::arg("azimuth_deg"), py::arg("elevation_deg"), py::arg("sigma_deg"),
          "An azimuth and elevation, degrees.")
      .def_static(
          "ra_dec",
          [](const Station& st, const Times& t, py::handle ra, py::handle dec, py::handle sigma) {
            // The right ascension is taken in degrees and not in hours, so 6 h has to be given as
            // 90.
            return Measurement::ra_dec(st, t.only("Measurement.ra_dec"), to_ld(ra, "ra_deg") * DEG,
                                       to_ld(dec, "dec_deg") * DEG, to_ld(sigma, "sigma_deg") * DEG);
          },
          py::arg("station"), py::arg("t"), py::arg("ra_deg"), py::arg("dec_deg"), py::arg("sigma_deg"),
          "A topocentric right ascension and declination of the fixed system, degrees.")
      .def_static(
          "position",
          [](const Times& t, py::handle p, py::handle sigma) {
            // The one factory without a station, which is why the station property and the repr
            // have to allow for none.
            return Measurement::position(t.only("Measurement.position"), to_vec(p, "position_km"),
                                         to_ld(sigma, "sigma_km"));
          },
          py::arg("t"), py::arg("position_km"), py::arg("sigma_km"), "A position of the fixed system, km.")
      .def_property_readonly("type", [](const Measurement& x) { return std::string(satastro::measurement_type_name(x.type)); },
                             "the kind: range, range-rate, azel, radec, position, position-velocity")
      .def_property_readonly("epoch", [](const Measurement& x) { return Times::one(x.epoch); }, "the moment")
      .def_property_readonly("value", [](const Measurement& x) { return array_of(x.value); },
                             "the observed components, km, km/s or rad")
      .def_property_readonly("sigma", [](const Measurement& x) { return array_of(x.sigma); }, "their sigmas")
      .def_property_readonly("station", [](const Measurement& x) -> py::object {
        // The station is tested before it is dereferenced, since a position measurement has none.
        return x.station ? py::cast(*x.station) : py::none();
      }, "the station (None for positions)")
      .def_property(
          "bias_name", [](const Measurement& x) { return x.bias_name; },
          [](Measurement& x, const std::string& n) { x.bias_name = n; },
          "the name of a bias the estimator solves for ('' none)")
      .def("__repr__", [](const Measurement& x) {
        return "Measurement(" + std::string(satastro::measurement_type_name(x.type)) + " at " + x.epoch.iso_utc(3) +
               (x.station ? " from " + x.station->name() : std::string()) + ")";
      });

  m.def(
      "predict",
      [](const Measurement& x, const State& s) {
        // The state is used as it is passed, with no propagation in this binding: the caller has
        // to bring it to the moment of the measurement.
        const satastro::Prediction p = satastro::predict(x, s);
        // One row for each observed component and six columns, for position and then velocity: a
        // range gives shape (1, 6), an azimuth with an elevation (2, 6).
        LdArray h = ld_array({static_cast<py::ssize_t>(p.partials.size()), 6});
        for (std::size_t i = 0; i < p.partials.size(); ++i)
          for (std::size_t j = 0; j < 6; ++j) h.mutable_at(static_cast<py::ssize_t>(i), static_cast<py::ssize_t>(j)) = p.partials[i][j];
        return py::make_tuple(array_of(p.value), h);
      },
      py::arg("measurement"), py::arg("state"),
      "The model of an observation from the state at its moment: (values, partials (n, 6) w.r.t. the state).");

  m.def(
      "simulate",
      [](const std::vector<State>& trajectory, const std::vector<Station>& stations, const std::vector<std::string>& types,
         py::handle sigma_range_km, py::handle sigma_range_rate_km_s, py::handle sigma_angle_deg,
         std::optional<std::uint64_t> noise_seed, py::handle sun_below_deg) {
        satastro::SimulationOptions o;
        // The list SimulationOptions starts with is dropped first, so the types simulated are
        // those the caller named and no others are mixed in.
        o.types.clear();
        for (const std::string& t : types) o.types.push_back(satastro::measurement_type_from_name(t));
        o.sigma_range_km = to_ld(sigma_range_km, "sigma_range_km");
        o.sigma_range_rate_km_s = to_ld(sigma_range_rate_km_s, "sigma_range_rate_km_s");
        // The angle's sigma is given in degrees and held in radians: 0.01 degrees become about
        // 0.000175. The range sigmas need no scaling.
        o.sigma_angle_rad = to_ld(sigma_angle_deg, "sigma_angle_deg") * DEG;
        // An absent seed means exact observations. As the seed is an optional, 0 is a seed like
        // other numbers and does not turn the noise off.
        o.noise_seed = noise_seed;
        // None leaves the option at its default. 0 is not the same as None: it is a real limit,
        // with the sun at the horizon.
        if (!sun_below_deg.is_none()) o.sun_below_rad = to_ld(sun_below_deg, "sun_below_deg") * DEG;
        // The handles have been read and the lists are C++ vectors by now, so the simulation can
        // run without the GIL. Conversions of further arguments belong above this line.
        py::gil_scoped_release release;
        return satastro::simulate(trajectory, stations, o);
      },
      py::arg("trajectory"), py::arg("stations"), py::arg("types") = std::vector<std::string>{"range"},
      py::arg("sigma_range_km") = 0.01, py::arg("sigma_range_rate_km_s") = 1e-5, py::arg("sigma_angle_deg") = 0.01,
      py::arg("noise_seed") = py::none(), py::arg("sun_below_deg") = py::none(),
      "The observations stations make of a trajectory (states at the moments), above their masks, with Gaussian "
      "noise from a seed (none: exact).");

  m.def(
      "measurements_from_tdm",
      [](const std::string& text, const std::vector<Station>& stations, py::handle sigma_range_km,
         py::handle sigma_range_rate_km_s, py::handle sigma_angle_deg) {
        // The caller gives one sigma for each kind of observation, with the same units and
        // defaults as in simulate; the angle is again given in degrees.
        satastro::TdmSigmas s;
        s.range_km = to_ld(sigma_range_km, "sigma_range_km");
        s.range_rate_km_s = to_ld(sigma_range_rate_km_s, "sigma_range_rate_km_s");
        s.angle_rad = to_ld(sigma_angle_deg, "sigma_angle_deg") * DEG;
        // The text is parsed in full before the stations are looked at, so a malformed message is
        // reported ahead of a participant that matches no station.
        return satastro::measurements_from_tdm(satastro::parse_tdm(text), stations, s);
      },
      py::arg("text"), py::arg("stations"), py::arg("sigma_range_km") = 0.01, py::arg("sigma_range_rate_km_s") = 1e-5,
      py::arg("sigma_angle_deg") = 0.01,
      "The measurements of a tracking data message's text (KVN or XML), its PARTICIPANT_1 matched to the stations' "
      "names.");
  m.def(
      "tdm_text",
      [](const std::vector<Measurement>& ms, const std::string& form, const std::string& object) {
        // front() of an empty vector is undefined, so the empty list has to be refused before the
        // next statement.
        if (ms.empty()) throw satastro::error("tdm_text: no measurements are given");
        // The moment handed over is that of the first measurement in the list, which is not the
        // earliest one if the list is unsorted.
        const satastro::Tdm t = satastro::tdm_from_measurements(ms, object, "SATASTRO", ms.front().epoch);
        if (form == "kvn") return satastro::tdm_kvn(t);
        if (form == "xml") return satastro::tdm_xml(t);
        // Reached when neither name matched. Unlike the readers of conjunction messages there is
        // no "auto" here, because a text to be written needs a definite form.
        throw satastro::error("tdm_text: form = \"" + form + "\" is not kvn or xml");
      },
      py::arg("measurements"), py::arg("form") = "kvn", py::arg("object") = "OBJECT",
      "The tracking data message of ground observations, KVN or XML.");

  py::class_<PyBatch>(m, "BatchResult", "What a batch estimation gives.")
      .def_property_readonly("estimate", [](const PyBatch& b) { return b.r.estimate; }, "the state at the epoch")
      .def_property_readonly("covariance", [](const PyBatch& b) {
        // The elements are copied one by one from the library's matrix into a new array, so
        // changing the array in Python leaves the result as it was.
        LdArray a = ld_array({6, 6});
        for (std::size_t i = 0; i < 6; ++i)
          for (std::size_t j = 0; j < 6; ++j) a.mutable_at(static_cast<py::ssize_t>(i), static_cast<py::ssize_t>(j)) = b.r.covariance(i, j);
        return a;
      }, "its 6x6 covariance, fixed system, km and km/s")
      .def_property_readonly("rms", [](const PyBatch& b) { return array_of(b.r.rms); }, "the weighted RMS per iteration")
      .def_property_readonly("iterations", [](const PyBatch& b) { return b.r.iterations; })
      .def_property_readonly("converged", [](const PyBatch& b) { return b.r.converged; })
      .def_property_readonly("message", [](const PyBatch& b) { return b.r.message; })
      .def_property_readonly("bias_names", [](const PyBatch& b) { return b.r.bias_names; })
      .def_property_readonly("biases", [](const PyBatch& b) { return array_of(b.r.biases); })
      .def_property_readonly("residuals", [](const PyBatch& b) {
        // The residuals are spread over five arrays of equal length n, where entry k of each
        // belongs to the same residual. A measurement with two components can take two entries,
        // such as measurement 4 with components 0 and 1.
        const std::size_t n = b.r.residuals.size();
        // The element type is the platform's long, which has 64 bits on Linux and 32 on Windows.
        py::array_t<long> index(static_cast<py::ssize_t>(n)), component(static_cast<py::ssize_t>(n));
        py::array_t<bool> accepted(static_cast<py::ssize_t>(n));
        LdArray value = ld_array({static_cast<py::ssize_t>(n)}), normalized = ld_array({static_cast<py::ssize_t>(n)});
        for (std::size_t k = 0; k < n; ++k) {
          const satastro::Residual& q = b.r.residuals[k];
          const auto i = static_cast<py::ssize_t>(k);
          index.mutable_at(i) = static_cast<long>(q.measurement);
          component.mutable_at(i) = static_cast<long>(q.component);
          // Residuals that were not accepted stay in the arrays with False here, so this array can
          // serve as a mask on the others.
          accepted.mutable_at(i) = q.accepted;
          value.mutable_at(i) = q.value;
          normalized.mutable_at(i) = q.normalized;
        }
        // The dict and its arrays are built again at each access of the property. Code that reads
        // several keys should keep the dict in a variable.
        py::dict d;
        d["measurement"] = index;
        d["component"] = component;
        d["value"] = value;
        d["normalized"] = normalized;
        d["accepted"] = accepted;
        return d;
      }, "a dict of arrays: measurement (index), component, value, normalized (value / sigma), accepted");

  m.def(
      "od_batch",
      [](const std::vector<Measurement>& ms, const State& initial, PyPropagator& prop, int max_iterations,
         py::handle rms_tolerance, py::handle edit_sigma, bool progressive) {
        // The options are converted before the lock is taken, so a wrong tolerance is reported
        // without waiting for a propagator that is in use.
        satastro::BatchOptions o;
        o.max_iterations = max_iterations;
        o.rms_tolerance = to_ld(rms_tolerance, "rms_tolerance");
        o.edit_sigma = to_ld(edit_sigma, "edit_sigma");
        o.progressive = progressive;
        // The estimation works on the caller's propagator itself, not on a copy. The lock is held
        // from here to the return, so threads that share the propagator take turns.
        auto lock = prop.lock();
        // The lambda captures by reference, which is valid because run() hands back the result
        // before these locals go away. The result is wrapped in PyBatch, the type registered as
        // BatchResult.
        PyBatch b{prop.run([&] { return satastro::batch_least_squares(prop.p, ms, initial, o); })};
        return b;
      },
      py::arg("measurements"), py::arg("initial"), py::arg("propagator"), py::arg("max_iterations") = 20,
      py::arg("rms_tolerance") = 1e-3, py::arg("edit_sigma") = 3, py::arg("progressive") = true,
      "Batch least-squares orbit determination: the state at initial's epoch fitting the measurements (see "
      "satastro.od.batch).");

  m.def(
      "fit_tle",
      [](const std::vector<State>& states, const Times& epoch, long satellite_number, const std::string& name,
         const std::string& frame, bool fit_bstar) {
        satastro::TleFitOptions o;
        o.fit_bstar = fit_bstar;
        // The frame name states the system in which the given states are expressed. epoch is the
        // moment of the fitted set and need not be that of one of the states as far as this
        // binding checks.
        const satastro::TleFitResult f = satastro::fit_tle(states, epoch.only("fit_tle"), satellite_number, name,
                                                           satastro::frame_from_name(frame), o);
        // A fit that ends without converging still returns its elements here, so converged and
        // message should be looked at before the elements are used.
        py::dict d;
        d["elements"] = f.elements;
        d["rms_km"] = ld(f.rms_km);
        d["max_km"] = ld(f.max_km);
        d["iterations"] = f.iterations;
        d["converged"] = f.converged;
        d["message"] = f.message;
        return d;
      },
      py::arg("states"), py::arg("epoch"), py::arg("satellite_number"), py::arg("name") = "",
      py::arg("frame") = "fixed", py::arg("fit_bstar") = false,
      "A two-line set fitted by least squares on SGP4 to the positions of states (fixed system by default, or "
      "'teme'): a dict of elements (TwoLineElements), rms_km, max_km, iterations, converged, message.");
}

}  // namespace satastro_py
