#include "unjob070.h"

#include <string>

#include <satastro/unfordat.h>
#include <satastro/unfortim.h>
#include "unjob071.h"
#include "unjob072.h"
#include "unjob073.h"
#include "unjob074.h"
#include "unjob075.h"
#include "unjob076.h"
#include "unjoblst.h"

namespace satastro {

void FORJOB070() {
  FORJOB071();
  FORJOB072();
  FORJOB073();
  FORJOB074();
  FORJOB075();
  FORJOB076();
}

void CHAPTER7MOMENT(long double& UTC, long double& TDT, long double& TDB) {
  const int ND = 17, NM = 6, NY = 2019, KH = 5, KM = 45;
  const long double SEC = 0.0L;
  UTC = FROMDATETOMJD(ND, NM, NY, KH, KM, SEC);
  long double DT;
  TRANSUTCTOTDT(UTC, TDT, DT);
  TRANSTDTTOTDB(TDT, TDB);
}

void WRITEMOMENTS(long double UTC, long double TDT, long double TDB) {
  LINE().T("  moment in modified julian day");
  LINE().T("  ").R(UTC, 19, 8).T("  day with part in UTC scale");
  LINE().T("  moment in terrestrial time scale");
  LINE().T("  ").R(TDT, 19, 8).T("  day with part in TT scale");
  LINE().T("  moment in barycentric dynamic scale");
  LINE().T("  ").R(TDB, 19, 8).T("  day with part in TDB scale");
}

void WRITEECLIPTIC(const char* BODY, long double AL, long double AB, long double AR, long double K) {
  LINE().T(std::string("  geocentric ecliptic position of the ") + BODY);
  LINE().T("  ").R(AL, 19, 9).R(AL * RADGRA, 19, 6).T("  longitude radian degree");
  LINE().T("  ").R(AB, 19, 9).R(AB * RADGRA, 19, 6).T("   latitude radian degree");
  LINE().T("  ").R(AR * K, 19, 3).T("  range in km");
}

void WRITERECT(const TVECT3& X) {
  LINE().T("  ").R(X[1], 19, 3).T("  x coordinate in km");
  LINE().T("  ").R(X[2], 19, 3).T("  y coordinate in km");
  LINE().T("  ").R(X[3], 19, 3).T("  z coordinate in km");
}

}  // namespace satastro
