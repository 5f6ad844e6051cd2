#include "unjob040.h"

#include <satastro/uncontyp.h>
#include "unjob030.h"
#include "unjob041.h"
#include "unjob042.h"
#include "unjob043.h"
#include "unjob044.h"
#include "unjob045.h"
#include "unjob046.h"
#include "unjoblst.h"

namespace satastro {

void FORJOB040() {
  FORJOB041();
  FORJOB042();
  FORJOB043();
  FORJOB044();
  FORJOB045();
  FORJOB046();
}

void WRITETDBMOMENT(long double TMJD, long double TDT, long double DT, long double TDB) {
  WRITETTMOMENT(TMJD, TDT, DT);
  LINE().T("  TDB moment in modified julian day");
  LINE().T("  ").R(TDB, 19, 8).T("  day with part in TDB scale");
  LINE().T("  ").R((TDB - TDT) * 86400.0L, 19, 5).T("  correction (TDB-TT) in second");
}

void WRITETDBINPUT(long double T) {
  LINE().T("  ").R(T, 19, 8).T("  TDB moment in modified julian day");
}

void WRITENUTATION(long double X, long double Y) {
  LINE().T("  nutation parameters in radian  and second of arc");
  LINE().T("  ").R(X, 19, 15).R(X * RADSEC, 19, 5).T("  d(psi)");
  LINE().T("  ").R(Y, 19, 15).R(Y * RADSEC, 19, 5).T("  d(epsilon)");
}

}  // namespace satastro
