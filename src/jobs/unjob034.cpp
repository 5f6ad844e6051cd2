#include "unjob034.h"

#include "unjobinp.h"
#include "unjoblst.h"
#include "unjobwrt.h"

namespace satastro {

// Barycentric dynamical time of the civil moment of section 3.3.
void FORJOB034() {
  const int ND = 15, NM = 11, NY = 2003, KH = 18, KM = 35;
  const long double SEC = 0.0L;
  const TMOMENTS M = CIVILMOMENT(ND, NM, NY, KH, KM, SEC);
  EMPTYLINE();
  LINE().T("  3.4  Barycentric dynamic time TDB");
  LINE().T("  InPut");
  WRITECIVILDATE(ND, NM, NY, KH, KM, SEC);
  LINE().T("  OutPut");
  WRITETDBMOMENT(M);
}

}  // namespace satastro
