// The events room: the Earth's shadow on a satellite, event detectors (the
// built-in ones and a user's Python callable), find_events on a numerical
// Propagator or a trajectory callable, and the fixed-interval step handler.
// The searches run with the GIL released; a Python callable takes it for
// its call only.
#include <pybind11/functional.h>
#include <pybind11/stl.h>

#include <satastro/events.h>
#include <satastro/sunlight.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common.h"
#include "ld.h"

namespace satastro_py {

namespace {

using satastro::Event;
using satastro::EventAction;
using satastro::EventDetector;
using satastro::EventDirection;

// A Python object held by C++ code that runs without the GIL: copies share
// it without touching its reference count, and the last one lets it go
// under the GIL.
struct Held {
  std::shared_ptr<py::object> obj;
  explicit Held(py::object o)
      : obj(new py::object(std::move(o)), [](py::object* p) {
          py::gil_scoped_acquire acquire;
          delete p;
        }) {}
};

// A real returned by a Python callable, named for its message.
LD real_of(const py::object& r, const std::string& what) { return to_ld(r, what.c_str()); }

// The event function of a Python callable of a State.
satastro::EventFunction python_function(py::function f, const std::string& what) {
  Held h(std::move(f));
  return [h, what](const State& s) {
    py::gil_scoped_acquire acquire;
    return real_of((*h.obj)(s), what);
  };
}

const char* direction_name(EventDirection d) {
  switch (d) {
    case EventDirection::Increasing: return "increasing";
    case EventDirection::Decreasing: return "decreasing";
    case EventDirection::Both: break;
  }
  return "both";
}

EventDirection direction_of(const std::string& s) {
  if (s == "both") return EventDirection::Both;
  if (s == "increasing") return EventDirection::Increasing;
  if (s == "decreasing") return EventDirection::Decreasing;
  throw py::value_error("EventDetector.direction: \"" + s + "\" is not one of both, increasing, decreasing");
}

py::object log_result(satastro::EventLog log) {
  return py::make_tuple(py::cast(std::move(log.events)), log.stopped);
}

}  // namespace

void bind_events(py::module_& m) {
  m.def("illuminated_fraction", [](py::object a, py::object sun) -> py::object {
        if (sun.is_none()) return ld(satastro::illuminated_fraction(a.cast<State>()));
        return ld(satastro::illuminated_fraction(to_vec(a, "illuminated_fraction: sat_km"),
                                                 to_vec(sun, "illuminated_fraction: sun_km")));
      }, py::arg("state_or_sat_km"), py::arg("sun_km") = py::none(),
      "The fraction of the Sun's disc seen from a satellite past the Earth (conical shadow): 1 in sunlight,\n"
      "0 in the umbra. Given a State (the library's Sun at its epoch), or the satellite's and the Sun's\n"
      "geocentric positions (km, one frame).");

  py::class_<Event>(m, "Event", "One event: the moment a detector's function changed sign.")
      .def_property_readonly("time", [](const Event& e) { return Times::one(e.time()); })
      .def_property_readonly("state", [](const Event& e) { return e.state; })
      .def_readonly("increasing", &Event::increasing)
      .def_readonly("detector", &Event::detector)
      .def_readonly("label", &Event::label)
      .def("__repr__", [](const Event& e) {
        return "Event('" + e.label + "', " + e.time().iso_utc(6) + ")";
      });

  py::class_<EventDetector>(m, "EventDetector",
      "An event function of the state, how often it is sampled (max_check_s), the width of a root's bracket\n"
      "(threshold_s), the sign changes reported (direction) and an optional handler(event) -> bool\n"
      "(False stops the search).")
      .def_readwrite("name", &EventDetector::name)
      .def_property("max_check_s", [](const EventDetector& d) { return ld(d.max_check_s); },
                    [](EventDetector& d, py::handle v) { d.max_check_s = to_ld(v, "EventDetector.max_check_s"); })
      .def_property("threshold_s", [](const EventDetector& d) { return ld(d.threshold_s); },
                    [](EventDetector& d, py::handle v) { d.threshold_s = to_ld(v, "EventDetector.threshold_s"); })
      .def_property("direction", [](const EventDetector& d) { return std::string(direction_name(d.direction)); },
                    [](EventDetector& d, const std::string& s) { d.direction = direction_of(s); })
      .def_readwrite("increasing_label", &EventDetector::increasing_label)
      .def_readwrite("decreasing_label", &EventDetector::decreasing_label)
      .def_property("handler", [](const EventDetector& d) { return static_cast<bool>(d.handler); },
                    [](EventDetector& d, std::optional<py::function> f) {
                      if (!f) {
                        d.handler = nullptr;
                        return;
                      }
                      Held h(std::move(*f));
                      d.handler = [h](const Event& e) {
                        py::gil_scoped_acquire acquire;
                        const py::object r = (*h.obj)(e);
                        return !r.is_none() && !r.cast<bool>() ? EventAction::Stop : EventAction::Continue;
                      };
                    }, "A callable of an Event returning False to stop (None or True: go on); None: no handler.\n"
                       "Reading it tells whether one is set.")
      .def("g", [](const EventDetector& d, const State& s) { return ld(d.g(s)); }, py::arg("state"),
           "The event function at a state.")
      .def("__repr__", [](const EventDetector& d) { return "EventDetector('" + d.name + "')"; });

  m.def("user_detector", [](const std::string& name, py::function g, py::handle max_check, py::handle threshold,
                            std::optional<py::function> rate) {
        EventDetector d = satastro::user_detector(name, python_function(std::move(g), "user_detector: g(state)"),
                                                  to_ld(max_check, "user_detector: max_check_s"),
                                                  to_ld(threshold, "user_detector: threshold_s"));
        if (rate) d.rate = python_function(std::move(*rate), "user_detector: rate(state)");
        return d;
      }, py::arg("name"), py::arg("g"), py::arg("max_check_s") = 60, py::arg("threshold_s") = 1e-6,
      py::arg("rate") = py::none(),
      "A detector of a Python callable g(state) -> real (and optionally its rate dg/dt), called with the GIL.");
  m.def("node_detector", [](py::handle mc) { return satastro::node_detector(to_ld(mc, "node_detector: max_check_s")); },
        py::arg("max_check_s") = 60, "Ascending and descending nodes (z of the position through 0).");
  m.def("apsis_detector", [](py::handle mc) { return satastro::apsis_detector(to_ld(mc, "apsis_detector: max_check_s")); },
        py::arg("max_check_s") = 60, "Perigee and apogee (r . v through 0).");
  m.def("umbra_detector", [](py::handle mc) { return satastro::umbra_detector(to_ld(mc, "umbra_detector: max_check_s")); },
        py::arg("max_check_s") = 60, "Entry into and exit from the Earth's umbra.");
  m.def("penumbra_detector",
        [](py::handle mc) { return satastro::penumbra_detector(to_ld(mc, "penumbra_detector: max_check_s")); },
        py::arg("max_check_s") = 60, "Entry into and exit from the Earth's penumbra.");
  m.def("height_detector", [](py::handle h, py::handle mc) {
        return satastro::height_detector(to_ld(h, "height_detector: height_km"), to_ld(mc, "height_detector: max_check_s"));
      }, py::arg("height_km"), py::arg("max_check_s") = 60, "A geodetic height crossed (the library's ellipsoid).");

  m.def("_find_events_propagator", [](PyPropagator& p, const State& start, const Times& until,
                                      std::vector<EventDetector> detectors) {
        auto lock = p.lock();
        const Time& to = until.only("find_events: until");
        std::optional<satastro::EventLog> log;
        {
          py::gil_scoped_release release;
          log = satastro::find_events(p.p, start, to, std::move(detectors));
        }
        return log_result(std::move(*log));
      });
  m.def("_find_events_function", [](py::function f, const Times& start, const Times& until,
                                    std::vector<EventDetector> detectors, py::handle view) {
        Held h(std::move(f));
        const satastro::TrajectoryFunction traj = [h](const Time& t) {
          py::gil_scoped_acquire acquire;
          return (*h.obj)(Times::one(t)).cast<State>();
        };
        const LD view_s = to_ld(view, "find_events: view_s");
        const Time& a = start.only("find_events: start");
        const Time& b = until.only("find_events: until");
        std::optional<satastro::EventLog> log;
        {
          py::gil_scoped_release release;
          log = satastro::find_events(traj, a, b, std::move(detectors), view_s);
        }
        return log_result(std::move(*log));
      });
}

}  // namespace satastro_py
