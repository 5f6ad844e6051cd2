/*
 * Integrates the linear equations for how a trajectory responds to its start and to chosen force
 * parameters, one column per start component or parameter. start seeds the columns, step carries
 * them over the step a Flight has just taken, and at reads them inside that step. Each step first
 * stores the acceleration partials at eight moments in nodes_, which rhs then looks up by counting
 * its calls.
 */
#include <satastro/variational.h>

#include <string>

#include "internal/variational_flight.h"

namespace satastro {

std::string force_parameter_name(ForceParameter p) {
  switch (p) {
    case ForceParameter::DragCoefficient: return "cd";
    case ForceParameter::RadiationCoefficient: return "cr";
  }
  return "?";
}

namespace internal {

void VariationalFlight::start(const std::vector<ForceParameter>& parameters) {
  parameters_ = parameters;
  columns_.assign(6 + parameters.size(), Column{});
  for (std::size_t c = 0; c < columns_.size(); ++c) {
    Column& col = columns_[c];
    EVERCOEFNULLOX(col.ever);
    // The six state columns form the identity: c = 4 sets vend[2], the y velocity. Parameter
    // columns start at zero.
    if (c < 3) col.rend[static_cast<int>(c) + 1] = 1.0L;
    else if (c < 6) col.vend[static_cast<int>(c) - 2] = 1.0L;
    else col.parameter = static_cast<int>(c) - 6;
  }
  steps_ = 0;
}

// The right-hand side of a column: the call's node (the start, then four
// passes over the seven nodes) picks the partials.
void VariationalFlight::rhs(void* context, long double, const TVECT3& rc, const TVECT3& vc, TVECT3& force) {
  VariationalFlight& vf = *static_cast<VariationalFlight*>(context);
  // Calls 1 to 7 read nodes 1 to 7, call 8 wraps to node 1 and call 28 reads node 7, so call_ must
  // be 0 when a column's step begins.
  const int node = vf.call_ == 0 ? 0 : (vf.call_ - 1) % 7 + 1;
  ++vf.call_;
  const AccelerationPartials& a = vf.nodes_[node];
  for (int i = 0; i < 3; ++i) {
    long double sum = 0.0L;
    for (int j = 0; j < 3; ++j) sum += a.a_r[i][j] * rc[j + 1] + a.a_v[i][j] * vc[j + 1];
    force[i + 1] = sum;
  }
  // Without this direct term a parameter column, starting from zero, would stay zero.
  const int p = vf.current_->parameter;
  if (p >= 0) {
    const long double* dq =
        vf.parameters_[static_cast<std::size_t>(p)] == ForceParameter::DragCoefficient ? a.a_cd : a.a_cr;
    for (int i = 0; i < 3; ++i) force[i + 1] += dq[i];
  }
}

// Call after f's own step, with h the signed length of that step: the nodes come from f's
// polynomial.
void VariationalFlight::step(const Flight& f, long double h) {
  // The partials at the start of the step and at its nodes, on the
  // converged polynomial of the state.
  for (int i = 1; i <= 8; ++i) {
    TVECT3 r = f.rbeg, v = f.vbeg;
    long double x = f.tbeg;
    if (i > 1) {
      CLCVECTFROMPOLINOMX(f.ever, f.ever.DIFT[i], f.rbeg, f.vbeg, r, v);
      x = f.tbeg + f.ever.DIFD[i];
    }
    long double utc, tt;
    f.clock->at(x, utc, tt);
    acceleration_partials(*f.model, f.cache, utc, tt, r, v, nodes_[i - 1]);
  }
  const TRIGHTHAND rhs{&VariationalFlight::rhs, this};
  for (Column& col : columns_) {
    current_ = &col;
    call_ = 0;
    POSVELEVERGRATORX(col.ever, rhs, h, col.tbeg, col.rbeg, col.vbeg, col.tend, col.rend, col.vend);
  }
  current_ = nullptr;
  ++steps_;
}

Sensitivity VariationalFlight::at(const Flight& f, long double x, const Time& t) const {
  Sensitivity s{t, {}, {}};
  s.parameters.assign(parameters_.size(), {});
  for (std::size_t c = 0; c < columns_.size(); ++c) {
    const Column& col = columns_[c];
    TVECT3 r = col.rend, v = col.vend;
    // Before the first step there is no polynomial, and the seeded identity and zeros are
    // returned.
    if (steps_ > 0 && f.steps > 0) CLCVECTFROMPOLINOMX(col.ever, (x - f.tbeg) * SECDAY, col.rbeg, col.vbeg, r, v);
    for (int i = 0; i < 3; ++i) {
      if (col.parameter < 0) {
        s.stm[static_cast<std::size_t>(i)][c] = r[i + 1];
        s.stm[static_cast<std::size_t>(i) + 3][c] = v[i + 1];
      } else {
        s.parameters[static_cast<std::size_t>(col.parameter)][static_cast<std::size_t>(i)] = r[i + 1];
        s.parameters[static_cast<std::size_t>(col.parameter)][static_cast<std::size_t>(i) + 3] = v[i + 1];
      }
    }
  }
  return s;
}

}  // namespace internal

}  // namespace satastro
