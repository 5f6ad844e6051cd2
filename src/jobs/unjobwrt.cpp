#include "unjobwrt.h"

#include <string>

#include <satastro/unforfun.h>
#include <satastro/unforpnm.h>
#include "unjoblst.h"

namespace satastro {

namespace {

// "  moment in terrestrial time scale", "  " [TDT 19:8] "  day with part in
// TT scale".
void WRITETTLINES(long double TDT) {
  LINE().T("  moment in terrestrial time scale");
  LINE().T("  ").R(TDT, 19, 8).T("  day with part in TT scale");
}

// The mean and the true sidereal time in radians [19:12], four lines.
void WRITESIDEREALTIMES(long double GMST, long double GAST) {
  LINE().T("  Greenwich mean sidereal time");
  LINE().T("  ").R(GMST, 19, 12).T("  in radian");
  LINE().T("  Greenwich true sidereal time");
  LINE().T("  ").R(GAST, 19, 12).T("  in radian");
}

}  // namespace

void WRITEVECT(const TVECT3& X) {
  static const char* const ROWNAME[3] = {"  1", "  2", "  3"};
  for (int I = 1; I <= 3; ++I) LINE().T(ROWNAME[I - 1]).R(X[I], 20, 6);
}

void WRITERECT(const TVECT3& X) {
  LINE().T("  ").R(X[1], 19, 3).T("  x coordinate in km");
  LINE().T("  ").R(X[2], 19, 3).T("  y coordinate in km");
  LINE().T("  ").R(X[3], 19, 3).T("  z coordinate in km");
}

void WRITECARTSTATE(const TVECT3& R, const TVECT3& V, int RD, int VD) {
  LINE().T("   ").R(R[1], 19, RD).T("  x  coordinate in km");
  LINE().T("   ").R(R[2], 19, RD).T("  y  coordinate in km");
  LINE().T("   ").R(R[3], 19, RD).T("  z  coordinate in km");
  LINE().T("   ").R(V[1], 19, VD).T("  vx velocity in km/s");
  LINE().T("   ").R(V[2], 19, VD).T("  vy velocity in km/s");
  LINE().T("   ").R(V[3], 19, VD).T("  vz velocity in km/s");
}

void WRITESTATE(long double UTC, const TVECT3& R, const TVECT3& V) {
  LINE().T("   ").R(UTC, 19, 8).T("  moment in UTC scale");
  WRITECARTSTATE(R, V, 6, 9);
}

void WRITEMEANEQUPOS(long double TA, const TVECT3& XA, const TVECT3& VA) {
  const TMOMENTS M = MOMENTSOFUTC(TA);
  TMATR33 PM;
  CLCPRECMATR(MJD2000, M.TDB, PM);
  TVECT3 XB, VB;
  MULTMATRVEC(PM, XA, XB);
  MULTMATRVEC(PM, VA, VB);
  LINE().T("  position and velocity refer to mean equator");
  LINE().T("   ").R(TA, 19, 10).T("  moment in modified julian day");
  WRITECARTSTATE(XB, VB, 3, 6);
}

void WRITEACCELMM(const TVECT3& F) {
  LINE().T("   ").R(F[1] * 1000000.0L, 19, 9).T("  x component in milimetre per s^2");
  LINE().T("   ").R(F[2] * 1000000.0L, 19, 9).T("  y component in milimetre per s^2");
  LINE().T("   ").R(F[3] * 1000000.0L, 19, 9).T("  z component in milimetre per s^2");
}

void WRITECONDVECTOR(const char* HEADING, bool MERIDIAN, const TCONDVECT& C) {
  LINE().T(HEADING);
  LINE().T("   ").R(C.DIST, 19, 3).C(' ', 19).T("  range in km");
  LINE().T("   ").R(C.VELT, 19, 6).C(' ', 19).T("  velocity in km/s");
  LINE().T("   ").R(C.THET, 19, 10).R(C.THET * RADGRA, 19, 6)
      .T(MERIDIAN ? "  angle theta  radian degree" : "  angle theta radian degree");
  LINE().T("   ").R(C.INCL, 19, 10).R(C.INCL * RADGRA, 19, 6)
      .T(MERIDIAN ? "  inclination* radian degree" : "  inclination radian degree");
  LINE().T("   ").R(C.NODE, 19, 10).R(C.NODE * RADGRA, 19, 6)
      .T(MERIDIAN ? "  ascend.node* radian degree" : "  ascend.node radian degree");
  LINE().T("   ").R(C.ARGU, 19, 10).R(C.ARGU * RADGRA, 19, 6)
      .T(MERIDIAN ? "  arglatitude* radian degree" : "  arglatitude radian degree");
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

void WRITEDATEANDDUT(int ND, int NM, int NY, int KH, int KM, long double SEC, long double DUT) {
  WRITECIVILDATE(ND, NM, NY, KH, KM, SEC);
  LINE().T("  universal time correction UT1-UTC");
  LINE().T("  ").R(DUT, 14, 3).T("  second of time");
}

void WRITEUTCMOMENT(long double UTC) {
  LINE().T("  moment in modified julian day");
  LINE().T("  ").R(UTC, 19, 8).T("  day with part in UTC scale");
}

void WRITETTMOMENT(const TMOMENTS& M) {
  LINE().T("  UTC moment in modified julian day");
  LINE().T("  ").R(M.UTC, 19, 8).T("  day with part in UTC scale");
  LINE().T("   TT moment in modified julian day");
  LINE().T("  ").R(M.TT, 19, 8).T("  day with part in  TT scale");
  LINE().T("  ").R(M.DT * SECDAY, 19, 5).T("  correction (TT-UTC) in second");
}

void WRITETDBMOMENT(const TMOMENTS& M) {
  WRITETTMOMENT(M);
  LINE().T("  TDB moment in modified julian day");
  LINE().T("  ").R(M.TDB, 19, 8).T("  day with part in TDB scale");
  LINE().T("  ").R((M.TDB - M.TT) * SECDAY, 19, 5).T("  correction (TDB-TT) in second");
}

void WRITETDBINPUT(long double T) {
  LINE().T("  ").R(T, 19, 8).T("  TDB moment in modified julian day");
}

void WRITEMOMENTS(const TMOMENTS& M) {
  WRITEUTCMOMENT(M.UTC);
  WRITETTLINES(M.TT);
  LINE().T("  moment in barycentric dynamic scale");
  LINE().T("  ").R(M.TDB, 19, 8).T("  day with part in TDB scale");
}

void WRITESIDEREAL(long double UTC, long double TDT, long double EP, long double DP, long double GMST,
                   long double GAST) {
  WRITEUTCMOMENT(UTC);
  WRITETTLINES(TDT);
  LINE().T("  ").R(EP * RADSEC, 19, 3).T("  obliquity in second of arc");
  LINE().T("  ").R(DP * RADSEC, 19, 3).T("  d(psi)    in second of arc");
  WRITESIDEREALTIMES(GMST, GAST);
}

void WRITESIDEREALMOMENT(long double UTC, long double DELUT, long double TDT, long double TEPH,
                         long double GMST, long double GAST) {
  WRITEUTCMOMENT(UTC);
  LINE().T("  universal time correction UT1-UTC");
  LINE().T("  ").R(DELUT, 14, 3).T("  second of time");
  WRITETTLINES(TDT);
  LINE().T("  moment in ephemeris time scale");
  LINE().T("  ").R(TEPH, 19, 8).T("  day with part in TDB scale");
  WRITESIDEREALTIMES(GMST, GAST);
}

void WRITENUTATION(long double X, long double Y) {
  LINE().T("  nutation parameters in radian  and second of arc");
  LINE().T("  ").R(X, 19, 15).R(X * RADSEC, 19, 5).T("  d(psi)");
  LINE().T("  ").R(Y, 19, 15).R(Y * RADSEC, 19, 5).T("  d(epsilon)");
}

void WRITEECLIPTIC(const char* BODY, long double AL, long double AB, long double AR, long double K) {
  LINE().T(std::string("  geocentric ecliptic position of the ") + BODY);
  LINE().T("  ").R(AL, 19, 9).R(AL * RADGRA, 19, 6).T("  longitude radian degree");
  LINE().T("  ").R(AB, 19, 9).R(AB * RADGRA, 19, 6).T("   latitude radian degree");
  LINE().T("  ").R(AR * K, 19, 3).T("  range in km");
}

void WRITEELEMHEAD(char UNIT, bool HMIN) {
  const bool HOURS = UNIT == 'H';
  LINE().T("  parameters in listing:");
  LINE().T(HOURS ? "  moment in HOUR from the start moment  H" : "  moment in DAY from the start moment   D");
  LINE().T("  semi-major axis in km                 a");
  LINE().T("  eccentricity                          e");
  LINE().T("  inclination in degree                 i");
  LINE().T("  the ascending node in degree         OM");
  LINE().T("  the argument of perigei in degree    om");
  LINE().T(HMIN ? "  the minimum height of fly in km    Hmin" : "  the mean anomaly in degree            M");
  LINE L;
  L.T(HOURS ? "  H" : "  D").C('a', 14).C('e', 14).C('i', 11).T("OM", 13).T("om", 12);
  if (HMIN)
    L.T("Hmin", 12);
  else
    L.C('M', 12);
}

void WRITEELEMLINE(long long N, const TVECT3& POSK, const TVECT3& ANGK, TELEMLAST LAST, long double HEIGHT) {
  LINE L;
  L.N(N, 3).R(POSK[1], 14, 6).R(POSK[2], 14, 10).R(POSK[3], 11, 6).R(ANGK[1], 13, 6).R(ANGK[2], 12, 6);
  if (LAST == TELEMLAST::MEANANOMALY) L.R(ANGK[3], 12, 6);
  if (LAST == TELEMLAST::HEIGHT) L.R(HEIGHT, 12, 3);
}

}  // namespace satastro
