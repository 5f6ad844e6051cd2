#include "internal/pipeline.h"

namespace satastro::internal {

// The moments of the fixed steps of h seconds from clock moment x0 towards
// x1 on clock, as the integrator forms them, for helpers or a table that
// form their work ahead (the clock copied: the function reads only its own).
TFEEDSTEPFUNC clock_step_moments(const TEVERTABLES& tables, const Clock& clock, long double x0, long double x1,
                                 long double h) {
  return EVERSTEPMOMENTS(tables, x0, x1, h, [clock](long double x) {
    TFEEDMOMENT m;
    clock.at(x, m.UTC, m.TDT);
    m.WITHTT = true;
    return m;
  });
}

}  // namespace satastro::internal
