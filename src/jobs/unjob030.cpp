#include "unjob030.h"

#include "unjob031.h"
#include "unjob032.h"
#include "unjob033.h"
#include "unjob034.h"
#include "unjoblst.h"

namespace satastro {

void FORJOB030() {
  FORJOB031();
  FORJOB032();
  FORJOB033();
  FORJOB034();
}

void WRITECIVILDATE(int ND, int NM, int NY, int KH, int KM, long double SEC) {
  LINE().T("  Moscow decret winter time");
  LINE().T("  ").N(ND, 10).T("      day");
  LINE().T("  ").N(NM, 10).T("      month");
  LINE().T("  ").N(NY, 10).T("      year");
  LINE().T("  ").N(KH, 10).T("      hour");
  LINE().T("  ").N(KM, 10).T("      minute");
  LINE().T("  ").R(SEC, 14, 3).T("  second");
}

void WRITETTMOMENT(long double TMJD, long double TDT, long double DT) {
  LINE().T("  UTC moment in modified julian day");
  LINE().T("  ").R(TMJD, 19, 8).T("  day with part in UTC scale");
  LINE().T("   TT moment in modified julian day");
  LINE().T("  ").R(TDT, 19, 8).T("  day with part in  TT scale");
  LINE().T("  ").R(DT * 86400.0L, 19, 5).T("  correction (TT-UTC) in second");
}

}  // namespace satastro
