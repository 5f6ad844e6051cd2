// The steps room: a Propagator's step handler (a Python callable once per
// integrator step, with a StepView of that step's dense output) and its
// fixed-interval handler (a callable with the state every every_s seconds).
// The propagation runs with the GIL released; a handler takes it for its
// call only.
#include <pybind11/stl.h>

#include <satastro/propagator.h>
#include <satastro/trajectory.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "common.h"
#include "ld.h"

namespace satastro_py {

namespace {

// The view of one step handed to a Python handler: it points at the
// library's view while the handler runs and at nothing once it returns, so
// that a view kept past its call is refused instead of read after its step
// is gone. Read and reset under the GIL only.
struct PyStepView {
  const satastro::StepView* view = nullptr;

  const satastro::StepView& get() const {
    if (view == nullptr)
      throw py::value_error("StepView: used after its step handler returned; read start(), end() and "
                            "state_at() during the call");
    return *view;
  }
};

// Whether a handler's result goes on: None or a true value (its truth by
// Python's rules); a false value stops the propagation. The None of a
// callable without a return goes on, as for an event detector's handler.
bool goes_on(const py::object& r) {
  if (r.is_none()) return true;
  const int t = PyObject_IsTrue(r.ptr());
  if (t < 0) throw py::error_already_set();
  return t != 0;
}

}  // namespace

void bind_steps(py::module_& m) {
  py::class_<PyStepView, std::shared_ptr<PyStepView>>(m, "StepView",
      "One integrator step of a Propagator, handed to its step handler: start() and end() (Times), "
      "duration_s() (uniform seconds, negative backwards) and state_at(offset_s), the step's dense output at "
      "an offset from its start (the same bits as propagate to that moment). Valid only during the handler's "
      "call: a view kept after it raises ValueError.")
      .def("start", [](const PyStepView& v) { return Times::one(v.get().start()); }, "The step's first moment.")
      .def("end", [](const PyStepView& v) { return Times::one(v.get().end()); },
           "The step's last moment (the call's last moment for its last step).")
      .def("duration_s", [](const PyStepView& v) { return ld(v.get().duration_s()); },
           "end - start, uniform seconds (negative on a backward trajectory).")
      .def("state_at", [](const PyStepView& v, py::handle offset) {
             return v.get().state_at(to_ld(offset, "StepView.state_at: offset_s"));
           }, py::arg("offset_s"), "The state at offset_s seconds from the start, in [0, duration_s()].")
      .def_property_readonly("valid", [](const PyStepView& v) { return v.view != nullptr; },
                             "Whether the view's handler call is still running.")
      .def("__repr__", [](const PyStepView& v) {
        if (v.view == nullptr) return std::string("StepView(expired)");
        return "StepView('" + v.view->start().iso_utc(3) + "', '" + v.view->end().iso_utc(3) + "')";
      });

  auto propagator = py::reinterpret_borrow<py::class_<PyPropagator>>(m.attr("Propagator"));
  propagator
      .def("set_step_handler", [](PyPropagator& p, std::optional<py::function> f) {
             auto lock = p.lock();
             if (!f) {
               p.p.set_step_handler({});
               return;
             }
             Held h(std::move(*f));
             p.p.set_step_handler([h](const satastro::StepView& step) {
               py::gil_scoped_acquire acquire;
               const auto view = std::make_shared<PyStepView>();
               view->view = &step;
               struct Expire {
                 PyStepView& v;
                 ~Expire() { v.view = nullptr; }
               } expire{*view};
               return goes_on((*h.obj)(view));
             });
           }, py::arg("handler"),
           "Calls handler(view) once per integrator step of later calls, in the trajectory's order, with a "
           "StepView of the step (valid during the call only); a false return stops the call at the step's "
           "end (None or a true value: go on), and its exception passes through the call. None: off.")
      .def("set_interval_handler", [](PyPropagator& p, py::handle every, std::optional<py::function> f) {
             auto lock = p.lock();
             const LD every_s = to_ld(every, "Propagator.set_interval_handler: every_s");
             if (!f) {
               p.p.set_interval_handler(every_s, {});
               return;
             }
             Held h(std::move(*f));
             p.p.set_interval_handler(every_s, [h](const State& s) {
               py::gil_scoped_acquire acquire;
               return goes_on((*h.obj)(s));
             });
           }, py::arg("every_s"), py::arg("handler"),
           "Calls handler(state) at the start and every every_s seconds of uniform time after it (before it, "
           "backwards) up to the call's last moment; a false return stops the call at that moment (None or a "
           "true value: go on). None: off.")
      .def_property_readonly("stopped", [](PyPropagator& p) {
             auto lock = p.lock();
             return p.p.stopped();
           }, "Whether a step or interval handler stopped the last call.");
}

}  // namespace satastro_py
