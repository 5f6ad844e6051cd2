#include "unjob045.h"

#include <satastro/unfornut.h>
#include "unjoblst.h"
#include "unjobwrt.h"

namespace satastro {

// The nutation in longitude and in obliquity at MJD 55000.5 (TDB).
void FORJOB045() {
  const long double T = 55000.5L;
  long double X, Y;
  CLCNUT(T, X, Y);
  EMPTYLINE();
  LINE().T("  4.5  Parameters of nutation");
  LINE().T("  InPut");
  WRITETDBINPUT(T);
  LINE().T("  OutPut");
  WRITENUTATION(X, Y);
}

}  // namespace satastro
