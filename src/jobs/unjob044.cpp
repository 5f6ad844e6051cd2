/*
 * Fills an array of five angles for one moment, then prints each in radians and degrees.
 */
#include "unjob044.h"

#include <satastro/uncontyp.h>
#include <satastro/unfornut.h>
#include "unjoblst.h"
#include "unjobwrt.h"

namespace satastro {

// The five fundamental arguments at MJD 59000.5 (TDB).
void FORJOB044() {
  const long double T = 59000.5L;
  TFUNDARG FUD;
  CLCFUNDARG(T, FUD);
  EMPTYLINE();
  LINE().T("  4.4  Fundamental arguments");
  LINE().T("  InPut");
  WRITETDBINPUT(T);
  LINE().T("  OutPut");
  LINE().T("  fundamental arguments in radian  and degree");
  // FUD is read from index 1 to 5, so a null entry fills slot 0 to keep labels and angles aligned.
  const char* const LABEL[6] = {nullptr, "  L(t)", "  l(t)", "  l'(t)", "  F(t)", "  D(t)"};
  for (int i = 1; i <= 5; ++i) LINE().T("  ").R(FUD[i], 19, 15).R(FUD[i] * RADGRA, 19, 10).T(LABEL[i]);
}

}  // namespace satastro
