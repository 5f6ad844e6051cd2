// The error of fixed steps by Richardson's comparison with half steps: the
// trajectory of step h and that of h / 2 from the same start, their
// distance at the end of the span. With the integrator's order (15) the
// half steps' own error is a small fraction of the full steps' wherever the
// steps are in its range, so the distance is the full steps' error.
#include "internal/step_error.h"

#include <cmath>
#include <exception>
#include <limits>
#include <memory>

#include <satastro/unmathfn.h>

namespace satastro::internal {

bool side_position(const TFORCEMODEL& m, const Clock& clock, const State& start, long double x0, long double x1,
                   long double h, Vec3& r, const std::function<void()>& poll) {
  TMOMENTCACHE cache;
  auto f = std::make_unique<Flight>();
  f->start(start, x0, m, cache, clock);
  f->bound = std::numeric_limits<long double>::infinity();
  while (f->short_of(x1, h)) {
    try {
      f->step(h, "fixed_step_error_m");
    } catch (const std::exception&) {
      return false;  // the trajectory's own steps say why
    }
    if (poll) poll();
  }
  if (f->steps == 0) {
    r = start.position;
    return true;
  }
  TVECT3 rr, vv;
  CLCVECTFROMPOLINOMX(f->ever, (x1 - f->tbeg) * SECDAY, f->rbeg, f->vbeg, rr, vv);
  r = from_lib(rr);
  return std::isfinite(r[0]) && std::isfinite(r[1]) && std::isfinite(r[2]);
}

long double distance_m(const Vec3& a, const Vec3& b) {
  const long double x = a[0] - b[0], y = a[1] - b[1], z = a[2] - b[2];
  return xm::sqrt(x * x + y * y + z * z) * 1000.0L;
}

}  // namespace satastro::internal
