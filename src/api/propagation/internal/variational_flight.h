// The variational equations of one trajectory in flight: the columns of the
// state transition matrix and of the parameter Jacobian, integrated over
// each step the state took, on the same nodes.
#pragma once

#include <vector>

#include <satastro/uncontyp.h>
#include <satastro/uneverim.h>
#include <satastro/variational.h>

#include "flight.h"
#include "partials.h"

namespace satastro::internal {

// The columns ride along a Flight: after each of its steps, step() takes
// the same step for every column, the linear right-hand side
//   p'' = A_r(t) p + A_v(t) p' (+ da/dq for a parameter q)
// with A at the step's start and its seven nodes, where the state's last
// pass put them (the converged polynomial). Each column has an integrator
// state of its own: the state's integration, and so its bits, are not
// touched, and the step sizes are the state's alone (adaptive steps are
// controlled on the state; the columns follow them).
class VariationalFlight {
 public:
  // A new trajectory: Phi = I, the parameter columns zero.
  void start(const std::vector<ForceParameter>& parameters);
  // The step f has just taken, h seconds.
  void step(const Flight& f, long double h);
  // The sensitivity at clock moment x of the last step (or the start), t
  // its Time.
  Sensitivity at(const Flight& f, long double x, const Time& t) const;

 private:
  struct Column {
    TEVERSTATE ever;
    long double tbeg = 0.0L, tend = 0.0L;
    TVECT3 rbeg, vbeg, rend, vend;
    int parameter = -1;  // the index into parameters_, -1 for a column of Phi
  };
  static void rhs(void* context, long double x, const TVECT3& rc, const TVECT3& vc, TVECT3& force);

  std::vector<ForceParameter> parameters_;
  std::vector<Column> columns_;
  AccelerationPartials nodes_[8];
  const Column* current_ = nullptr;
  int call_ = 0;
  long steps_ = 0;
};

}  // namespace satastro::internal
