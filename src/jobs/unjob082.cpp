#include "unjob082.h"

#include <cstdint>

#include <satastro/unharmcs.h>
#include "unjoblst.h"

namespace satastro {

// The table of geopotential coefficients as loaded into the store, times
// 10^6: the zonal ones, then the tesseral and sectorial ones in the stored
// order (order by order).
void FORJOB082() {
  HARMCSVALUE();
  EMPTYLINE();
  LINE().T("  8.2  Geopotential coefficients");
  LINE().T("  OutPut");
  LINE().T("  value of geopotential coefficients");
  for (std::int16_t NH = 2; NH <= 12; ++NH) LINE().N(NH, 5).N(0, 5).R(1000000.0L * CZON[NH], 25, 15);
  std::int16_t NC = 0;
  for (std::int16_t MH = 1; MH <= 12; ++MH) {
    for (std::int16_t NH = (MH >= 2 ? MH : 2); NH <= 12; ++NH) {
      ++NC;
      LINE().N(NH, 5).N(MH, 5).R(1000000.0L * CTES[NC], 25, 15).R(1000000.0L * STES[NC], 25, 15);
    }
  }
}

}  // namespace satastro
