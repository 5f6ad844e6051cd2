#include "unjob034.h"

#include <satastro/unfordat.h>
#include <satastro/unfortim.h>
#include "unjob030.h"
#include "unjoblst.h"

namespace satastro {

// Barycentric dynamical time of the civil moment of section 3.3.
void FORJOB034() {
  const int ND = 15, NM = 11, NY = 2003, KH = 18, KM = 35;
  const long double SEC = 0.0L;
  const long double TMJD = FROMDATETOMJD(ND, NM, NY, KH, KM, SEC);
  long double TDT, DT, TDB;
  TRANSUTCTOTDT(TMJD, TDT, DT);
  TRANSTDTTOTDB(TDT, TDB);
  EMPTYLINE();
  LINE().T("  3.4  Barycentric dynamic time TDB");
  LINE().T("  InPut");
  WRITECIVILDATE(ND, NM, NY, KH, KM, SEC);
  LINE().T("  OutPut");
  WRITETTMOMENT(TMJD, TDT, DT);
  LINE().T("  TDB moment in modified julian day");
  LINE().T("  ").R(TDB, 19, 8).T("  day with part in TDB scale");
  LINE().T("  ").R((TDB - TDT) * 86400.0L, 19, 5).T("  correction (TDB-TT) in second");
}

}  // namespace satastro
