// The events room: the Earth's shadow on a satellite, event detectors (the
// built-in ones and a user's Python callable), find_events on a numerical
// Propagator or a trajectory callable, and the fixed-interval step handler.
// The searches run with the GIL released; a Python callable takes it for
// its call only.
#include <pybind11/functional.h>
#include <pybind11/stl.h>

#include <satastro/eop.h>
#include <satastro/events.h>
#include <satastro/passes.h>
#include <satastro/sgp4.h>
#include <satastro/station.h>
#include <satastro/sunlight.h>

#include <charconv>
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
using satastro::Sgp4;

// Degrees of an angle in rad with two decimals, for a repr (independent of
// the C locale).
std::string degrees_text(LD rad) {
  // The value is narrowed to a double because this text is for reading only. Dividing by GRARAD
  // turns radians into degrees, so pi / 2 gives "90.00".
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, static_cast<double>(rad / satastro::GRARAD),
                               std::chars_format::fixed, 2);
  // std::to_chars writes no terminating null, so the string is cut at r.ptr, the end of what was
  // written.
  return std::string(buf, r.ptr);
}

// A real returned by a Python callable, named for its message.
LD real_of(const py::object& r, const std::string& what) { return to_ld(r, what.c_str()); }

// The event function of a Python callable of a State.
satastro::EventFunction python_function(py::function f, const std::string& what) {
  // The callable is moved into the Held that the lambda captures, so the event function carries it
  // along after the binding that built it has returned.
  Held h(std::move(f));
  return [h, what](const State& s) {
    // The searches call this with the GIL released, while EventDetector.g reaches it with the GIL
    // already held; gil_scoped_acquire nests, so both ways work.
    py::gil_scoped_acquire acquire;
    // Python receives its own copy of the state. The result is read while the GIL is still held,
    // because to_ld inspects a Python object; a bool or a non-number raises a TypeError that
    // begins with the text in what and leaves through the search.
    return real_of((*h.obj)(s), what);
  };
}

// The inverse of direction_of: the two must agree on the spellings, so that a direction read from
// a detector can be assigned back to one.
const char* direction_name(EventDirection d) {
  switch (d) {
    case EventDirection::Increasing: return "increasing";
    case EventDirection::Decreasing: return "decreasing";
    case EventDirection::Both: break;
  }
  return "both";
}

// The match is exact, case included: "Increasing" raises a ValueError just as an unknown word
// does.
EventDirection direction_of(const std::string& s) {
  if (s == "both") return EventDirection::Both;
  if (s == "increasing") return EventDirection::Increasing;
  if (s == "decreasing") return EventDirection::Decreasing;
  throw py::value_error("EventDetector.direction: \"" + s + "\" is not one of both, increasing, decreasing");
}

// Builds the (events, stopped) pair that the find_events bindings return. The log comes by value
// so that its events can be moved into the Python list. It creates Python objects, so callers must
// hold the GIL again, which is why they call it after their release block has closed.
py::object log_result(satastro::EventLog log) {
  return py::make_tuple(py::cast(std::move(log.events)), log.stopped);
}

// The Earth orientation of eop (an EopTable or None) and UT1 - UTC.
satastro::EarthOrientation orientation_of(py::handle eop, py::handle dut, const std::string& who) {
  // With eop None, o.eop keeps its default and only UT1 - UTC is set. The offset is converted
  // first, so if both arguments are bad the error is about ut1_minus_utc_s.
  satastro::EarthOrientation o;
  o.ut1_minus_utc_s = to_ld(dut, (who + ": ut1_minus_utc_s").c_str());
  if (!eop.is_none()) {
    // Testing the type first gives a TypeError that names the calling function and the type
    // received, where the cast alone would give pybind11's general message.
    if (!py::isinstance<satastro::EopTable>(eop))
      type_error(who + ": eop: expected an EopTable or None, got " + type_name(eop));
    // The shared_ptr shares ownership with the Python object, so a detector that stores this
    // orientation keeps the table alive even after Python has dropped its last name for it.
    o.eop = eop.cast<std::shared_ptr<satastro::EopTable>>();
  }
  return o;
}

satastro::PassOptions pass_options(py::handle min_el, py::handle twilight, py::handle eop, py::handle dut,
                                   bool visible_only, py::handle max_check) {
  // Reads Python objects, so each caller runs it before releasing the GIL. The messages begin with
  // "passes:" for _passes_many too, whose own epoch messages begin with "passes_many:".
  satastro::PassOptions o;
  o.min_elevation_rad = to_ld(min_el, "passes: min_elevation_rad");
  // None leaves the twilight elevation at the default of PassOptions; it does not mean zero.
  if (!twilight.is_none()) o.twilight_rad = to_ld(twilight, "passes: twilight_rad");
  o.orientation = orientation_of(eop, dut, "passes");
  o.visible_only = visible_only;
  o.max_check_s = to_ld(max_check, "passes: max_check_s");
  return o;
}

}  // namespace

void bind_events(py::module_& m) {
  m.def("illuminated_fraction", [](py::object a, py::object sun) -> py::object {
        // The second argument picks the form: without a Sun position the first must be a State,
        // and with one both are read as vectors of shape (3,). A satellite position given alone
        // therefore fails in the cast to State.
        if (sun.is_none()) return ld(satastro::illuminated_fraction(a.cast<State>()));
        return ld(satastro::illuminated_fraction(to_vec(a, "illuminated_fraction: sat_km"),
                                                 to_vec(sun, "illuminated_fraction: sun_km")));
      }, py::arg("state_or_sat_km"), py::arg("sun_km") = py::none(),
      "The fraction of the Sun's disc seen from a satellite past the Earth (conical shadow): 1 in sunlight,\n"
      "0 in the umbra. Given a State (the library's Sun at its epoch), or the satellite's and the Sun's\n"
      "geocentric positions (km, one frame).");

  // No constructor is bound: Python gets events from a search or in a handler. The state property
  // returns a copy, so changing it leaves the event as it was.
  py::class_<Event>(m, "Event", "One event: the moment a detector's function changed sign.")
      .def_property_readonly("time", [](const Event& e) { return Times::one(e.time()); })
      .def_property_readonly("state", [](const Event& e) { return e.state; })
      .def_readonly("increasing", &Event::increasing)
      .def_readonly("detector", &Event::detector)
      .def_readonly("label", &Event::label)
      .def("__repr__", [](const Event& e) {
        return "Event('" + e.label + "', " + e.time().iso_utc(6) + ")";
      });

  // No constructor is bound here either; detectors come from the factory functions below and are
  // then adjusted through these properties. The real-valued ones go through ld and to_ld, so a
  // numpy.longdouble is stored and read back without rounding to a double.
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
                        // An empty std::function means no handler, and it is what the getter
                        // tests: after assigning None, reading handler gives False.
                        d.handler = nullptr;
                        return;
                      }
                      Held h(std::move(*f));
                      d.handler = [h](const Event& e) {
                        py::gil_scoped_acquire acquire;
                        // Python gets a copy of the event, which it may keep after the call. The
                        // order of declarations matters: r is destroyed before acquire, so its
                        // reference is dropped while the GIL is still held.
                        const py::object r = (*h.obj)(e);
                        // None is tested first because a function without a return statement
                        // yields it, and the cast to bool would read it as False and stop the
                        // search. Other results go by that cast, so 0 stops like False and 1 goes
                        // on like True.
                        return !r.is_none() && !r.cast<bool>() ? EventAction::Stop : EventAction::Continue;
                      };
                    }, "A callable of an Event returning False to stop (None or True: go on); None: no handler.\n"
                       "Reading it tells whether one is set.")
      .def("g", [](const EventDetector& d, const State& s) { return ld(d.g(s)); }, py::arg("state"),
           "The event function at a state.")
      .def("__repr__", [](const EventDetector& d) { return "EventDetector('" + d.name + "')"; });

  m.def("user_detector", [](const std::string& name, py::function g, py::handle max_check, py::handle threshold,
                            std::optional<py::function> rate) {
        // Each argument has its own message text, so an error raised in the middle of a search
        // still tells whether g or rate returned the bad value.
        EventDetector d = satastro::user_detector(name, python_function(std::move(g), "user_detector: g(state)"),
                                                  to_ld(max_check, "user_detector: max_check_s"),
                                                  to_ld(threshold, "user_detector: threshold_s"));
        // Without a rate, d.rate stays as satastro::user_detector left it.
        if (rate) d.rate = python_function(std::move(*rate), "user_detector: rate(state)");
        return d;
      }, py::arg("name"), py::arg("g"), py::arg("max_check_s") = 60, py::arg("threshold_s") = 1e-6,
      py::arg("rate") = py::none(),
      "A detector of a Python callable g(state) -> real (and optionally its rate dg/dt), called with the GIL.");
  // Reals arrive as py::handle and pass through to_ld in all these factories; a long double
  // parameter would use pybind11's caster and round a numpy.longdouble to 53 bits. The default 60
  // is a Python int, which to_ld converts exactly.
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

  // pybind11 turns the default of min_elevation_rad into a Python float when the module is set up,
  // so an omitted argument is -pi / 2 to double precision.
  m.def("elevation_detector", [](const satastro::Station& st, py::handle eop, py::handle dut, py::handle min_el,
                                 py::handle mc) {
        return satastro::elevation_detector(st, orientation_of(eop, dut, "elevation_detector"),
                                            to_ld(min_el, "elevation_detector: min_elevation_rad"),
                                            to_ld(mc, "elevation_detector: max_check_s"));
      }, py::arg("station"), py::arg("eop") = py::none(), py::arg("ut1_minus_utc_s") = 0,
      py::arg("min_elevation_rad") = -satastro::PI / 2, py::arg("max_check_s") = 60,
      "Rise and set over a station above its mask (and min_elevation_rad).");
  m.def("culmination_detector", [](const satastro::Station& st, py::handle eop, py::handle dut, py::handle mc) {
        return satastro::culmination_detector(st, orientation_of(eop, dut, "culmination_detector"),
                                              to_ld(mc, "culmination_detector: max_check_s"));
      }, py::arg("station"), py::arg("eop") = py::none(), py::arg("ut1_minus_utc_s") = 0, py::arg("max_check_s") = 60,
      "The culminations over a station (maxima of the elevation).");
  // elevation_rad has no default, unlike the minimum elevation of elevation_detector, so the
  // caller must choose the value to be crossed.
  m.def("sun_elevation_detector", [](const satastro::Station& st, py::handle el, py::handle eop, py::handle dut,
                                     py::handle mc) {
        return satastro::sun_elevation_detector(st, to_ld(el, "sun_elevation_detector: elevation_rad"),
                                                orientation_of(eop, dut, "sun_elevation_detector"),
                                                to_ld(mc, "sun_elevation_detector: max_check_s"));
      }, py::arg("station"), py::arg("elevation_rad"), py::arg("eop") = py::none(), py::arg("ut1_minus_utc_s") = 0,
      py::arg("max_check_s") = 60, "The Sun's elevation at a station through a value.");

  py::class_<satastro::PassPoint>(m, "PassPoint", "A moment of a pass and the satellite's azimuth, elevation and range.")
      .def_property_readonly("time", [](const satastro::PassPoint& p) { return Times::one(p.time); })
      .def_property_readonly("azimuth_rad", [](const satastro::PassPoint& p) { return ld(p.azimuth_rad); })
      .def_property_readonly("elevation_rad", [](const satastro::PassPoint& p) { return ld(p.elevation_rad); })
      .def_property_readonly("range_km", [](const satastro::PassPoint& p) { return ld(p.range_km); })
      .def("__repr__", [](const satastro::PassPoint& p) {
        // The repr shows degrees though the properties give radians: an azimuth of pi prints as
        // "az 180.00 deg".
        return "PassPoint(" + p.time.iso_utc(3) + ", az " + degrees_text(p.azimuth_rad) + " deg, el " +
               degrees_text(p.elevation_rad) + " deg)";
      });
  // Builds a new list at each reading, empty when there are no spans, so editing it in Python does
  // not change the pass. The property lambdas capture this helper by value because they outlive
  // bind_events.
  auto spans = [](const std::vector<satastro::TimeSpan>& v) {
    py::list out;
    for (const auto& s : v) out.append(py::make_tuple(Times::one(s.start), Times::one(s.end)));
    return out;
  };
  // rise, culmination and set are bound with def_readonly, so Python sees them as references into
  // the pass, which stays alive as long as one of them does.
  py::class_<satastro::Pass>(m, "Pass", "One pass over a station: rise, culmination, set, the sunlit and visible parts.")
      .def_readonly("rise", &satastro::Pass::rise)
      .def_readonly("culmination", &satastro::Pass::culmination)
      .def_readonly("set", &satastro::Pass::set)
      .def_property_readonly("sunlit", [spans](const satastro::Pass& p) { return spans(p.sunlit); },
                             "The parts in sunlight (outside the umbra): a list of (start, end) Times.")
      .def_property_readonly("visible", [spans](const satastro::Pass& p) { return spans(p.visible); },
                             "The parts sunlit while the Sun is below the twilight elevation: (start, end) Times.")
      .def_property_readonly("is_sunlit", &satastro::Pass::is_sunlit)
      .def_property_readonly("is_visible", &satastro::Pass::is_visible)
      .def_property_readonly("duration_s", [](const satastro::Pass& p) { return ld(p.duration_s()); })
      .def_readonly("satellite", &satastro::Pass::satellite)
      .def_readonly("station", &satastro::Pass::station)
      .def("__repr__", [](const satastro::Pass& p) {
        return "Pass(" + p.rise.time.iso_utc(0) + " to " + p.set.time.iso_utc(0) + ", max " +
               degrees_text(p.culmination.elevation_rad) + " deg" +
               (p.is_visible() ? ", visible" : "") + ")";
      });

  m.def("_passes_sgp4", [](const Sgp4& s, const satastro::Station& st, const Times& start, const Times& until,
                           py::handle min_el, py::handle tw, py::handle eop, py::handle dut, bool vis, py::handle mc) {
        // Everything that comes from Python is converted here, before the GIL is released, so a
        // bad argument raises before the search starts.
        const satastro::PassOptions o = pass_options(min_el, tw, eop, dut, vis, mc);
        const Time& a = start.only("passes: start");
        const Time& b = until.only("passes: until");
        // Declared outside the block so that the result outlives the release scope; pybind11 turns
        // it into a list after the return, with the GIL held.
        std::vector<satastro::Pass> out;
        {
          // The inner braces limit the release to the search. If the search throws, leaving the
          // block takes the GIL back before pybind11 translates the exception.
          py::gil_scoped_release release;
          out = satastro::passes(s, st, a, b, o);
        }
        return out;
      });
  m.def("_passes_function", [](py::function f, const satastro::Station& st, const Times& start, const Times& until,
                               py::handle min_el, py::handle tw, py::handle eop, py::handle dut, bool vis, py::handle mc) {
        const satastro::PassOptions o = pass_options(min_el, tw, eop, dut, vis, mc);
        Held h(std::move(f));
        // The library calls this for each epoch it needs, and each call takes the GIL for itself.
        // A return value that is not a State fails in the cast, and the exception ends the search.
        const satastro::TrajectoryFunction traj = [h](const Time& t) {
          py::gil_scoped_acquire acquire;
          return (*h.obj)(Times::one(t)).cast<State>();
        };
        const Time& a = start.only("passes: start");
        const Time& b = until.only("passes: until");
        std::vector<satastro::Pass> out;
        {
          py::gil_scoped_release release;
          out = satastro::passes(traj, st, a, b, o);
        }
        return out;
      });
  m.def("_passes_propagator", [](PyPropagator& p, const State& start, const std::vector<satastro::Station>& st,
                                 const Times& until, py::handle min_el, py::handle tw, py::handle eop, py::handle dut,
                                 bool vis, py::handle mc) {
        // The search works on p.p itself with the GIL released, when other Python threads can run.
        // The lock is therefore taken before the release and held until the function returns.
        auto lock = p.lock();
        const satastro::PassOptions o = pass_options(min_el, tw, eop, dut, vis, mc);
        const Time& b = until.only("passes: until");
        std::vector<std::vector<satastro::Pass>> out;
        {
          py::gil_scoped_release release;
          // The search begins at the epoch of the start state, so there is no separate start
          // argument. The nested vectors become a list of lists of Pass.
          out = satastro::passes(p.p, start, st, b, o);
        }
        return out;
      });
  m.def("_passes_many", [](const std::vector<Sgp4>& sets, const std::vector<satastro::Station>& st, const Times& start,
                           const Times& until, py::handle min_el, py::handle tw, py::handle eop, py::handle dut, bool vis,
                           py::handle mc, unsigned threads) {
        const satastro::PassOptions o = pass_options(min_el, tw, eop, dut, vis, mc);
        const Time& a = start.only("passes_many: start");
        const Time& b = until.only("passes_many: until");
        std::vector<satastro::PassList> out;
        {
          py::gil_scoped_release release;
          out = satastro::passes_many(sets, st, a, b, o, threads);
        }
        py::list r;
        // Runs with the GIL held again, since it builds Python objects. The passes are moved out
        // of l, hence the non-const reference, and each entry carries its own error beside its
        // passes.
        for (auto& l : out) r.append(py::make_tuple(l.satellite, l.station, py::cast(std::move(l.passes)), l.error));
        return r;
      });
  // pybind11 fills the vector with copies of the detectors in the Python list, so changing a
  // detector's properties from a handler does not affect the search under way.
  m.def("_find_events_sgp4", [](const Sgp4& s, const Times& start, const Times& until,
                                std::vector<EventDetector> detectors, py::handle view) {
        const LD view_s = to_ld(view, "find_events: view_s");
        const Time& a = start.only("find_events: start");
        const Time& b = until.only("find_events: until");
        // The optional lets the log be declared before the block without constructing an EventLog;
        // the search then fills it.
        std::optional<satastro::EventLog> log;
        {
          py::gil_scoped_release release;
          log = satastro::find_events(s, a, b, std::move(detectors), view_s);
        }
        // Dereferencing is sound here because the search either assigned the log or threw past
        // this line.
        return log_result(std::move(*log));
      });

  m.def("_find_events_propagator", [](PyPropagator& p, const State& start, const Times& until,
                                      std::vector<EventDetector> detectors) {
        // Held across the whole search, as in _passes_propagator, because p.p is used while the
        // GIL is released.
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
        // Python code may run from two sides in this search, the trajectory here and the
        // detectors' own functions and handlers; each takes the GIL for its own call and gives it
        // back afterwards.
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
