#include "unjobwrt.h"

#include <satastro/unforfun.h>
#include <satastro/unforpnm.h>
#include <satastro/unfortim.h>
#include "unjoblst.h"

namespace satastro {

void WRITEMEANEQUPOS(long double TA, TVECT3 XA, TVECT3 VA) {
  long double TT, DT, TB;
  TRANSUTCTOTDT(TA, TT, DT);
  TRANSTDTTOTDB(TT, TB);
  TMATR33 PM;
  CLCPRECMATR(51544.5L, TB, PM);
  TVECT3 XB, VB;
  MULTMATRVEC(PM, XA, XB);
  MULTMATRVEC(PM, VA, VB);
  LINE().T("  position and velocity refer to mean equator");
  LINE().T("   ").R(TA, 19, 10).T("  moment in modified julian day");
  WRITECARTSTATE(XB, VB);
}

void WRITECARTSTATE(const TVECT3& R, const TVECT3& V) {
  LINE().T("   ").R(R[1], 19, 3).T("  x  coordinate in km");
  LINE().T("   ").R(R[2], 19, 3).T("  y  coordinate in km");
  LINE().T("   ").R(R[3], 19, 3).T("  z  coordinate in km");
  LINE().T("   ").R(V[1], 19, 6).T("  vx velocity in km/s");
  LINE().T("   ").R(V[2], 19, 6).T("  vy velocity in km/s");
  LINE().T("   ").R(V[3], 19, 6).T("  vz velocity in km/s");
}

void WRITECIVILDATE(const char* HEADING, int NDAY, int NMONTH, int NYEAR, int NHOUR, int NMINUTE,
                    long double SECOND) {
  LINE().T(HEADING);
  LINE().T("  Moscow decret winter time");
  LINE().T("  ").N(NDAY, 10).T("      day");
  LINE().T("  ").N(NMONTH, 10).T("      month");
  LINE().T("  ").N(NYEAR, 10).T("      year");
  LINE().T("  ").N(NHOUR, 10).T("      hour");
  LINE().T("  ").N(NMINUTE, 10).T("      minute");
  LINE().T("  ").R(SECOND, 14, 3).T("  second");
}

}  // namespace satastro
