#include <satastro/unforcem.h>

#include <satastro/unmathfn.h>

namespace satastro {

// Each component of FORCE is written after the last read of the same
// component of RC, so FORCE may be RC.
void THEMAINFORCE(const TVECT3& RC, TVECT3& FORCE) {
  const long double R2 = RC[1] * RC[1] + RC[2] * RC[2] + RC[3] * RC[3];
  if (R2 == 0.0L) {
    FORCE[1] = NOTANUMBER;
    FORCE[2] = NOTANUMBER;
    FORCE[3] = NOTANUMBER;
    return;
  }
  const long double RR = 1.0L / R2;
  const long double R = xm::sqrt(RR);
  const long double RRR = RR * R;
  const long double FMR = RRR * GEOFM;
  FORCE[1] = -FMR * RC[1];
  FORCE[2] = -FMR * RC[2];
  FORCE[3] = -FMR * RC[3];
}

}  // namespace satastro
