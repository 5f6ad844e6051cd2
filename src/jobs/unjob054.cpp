#include "unjob054.h"

#include <satastro/unfordat.h>
#include <satastro/unfornut.h>
#include <satastro/unforsit.h>
#include <satastro/unfortim.h>
#include "unjob050.h"
#include "unjoblst.h"

namespace satastro {

// Greenwich true (apparent) sidereal time of the moment of section 5.3, with
// the mean obliquity and the nutation in longitude of its equation of the
// equinoxes.
void FORJOB054() {
  const int ND = 7, NM = 3, NY = 2011, KH = 5, KM = 45;
  const long double SEC = 0.0L, DELUT = 0.0L;
  const long double UTC = FROMDATETOMJD(ND, NM, NY, KH, KM, SEC);
  const long double GMST = TOGETGMSTIME(UTC, DELUT);
  long double TDT, DT;
  TRANSUTCTOTDT(UTC, TDT, DT);
  const long double EP = TOGETEPSMEAN(TDT);
  long double DP, DE;
  CLCNUT(TDT, DP, DE);
  const long double GAST = TOGETGASTIME(UTC, DELUT);
  EMPTYLINE();
  LINE().T("  5.4 Greenwich true sidereal time");
  LINE().T("  InPut");
  WRITEDATEANDDUT(ND, NM, NY, KH, KM, SEC, DELUT);
  LINE().T("  OutPut");
  WRITESIDEREAL(UTC, TDT, EP, DP, GMST, GAST);
}

}  // namespace satastro
