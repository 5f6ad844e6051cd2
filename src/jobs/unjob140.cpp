#include "unjob140.h"

#include <string>

#include <satastro/unfordat.h>
#include <satastro/unfornor.h>
#include "unjoblst.h"
#include "unjobwrt.h"

namespace satastro {

namespace {

// Position and velocity at the moment TX.
void WRITEEPOCHSTATE(long double TX, const TVECT3& XX, const TVECT3& VV) {
  LINE().T("   ").R(TX, 19, 10).T("  moment in modified julian day");
  WRITECARTSTATE(XX, VV, 3, 6);
}

// The mean elements with the epoch as year and day of the year.
void WRITEELEMENTS(int YEAR, long double DAYP, long double DN, long double AI, long double AU,
                   long double AE, long double AO, long double AM, long double AN) {
  LINE().T("   ").N(YEAR, 6).T("           year");
  LINE().T("   ").R(DAYP, 15, 8).T("  part of day from the year begin");
  LINE().T("   ").R(DN, 15, 8).T("  change of mean motion in rev./day per day");
  LINE().T("   ").R(AI, 15, 4).T("  angle of inclination in degree");
  LINE().T("   ").R(AU, 15, 4).T("  ascending node in degree");
  LINE().T("   ").R(AE, 15, 8).T("  eccentricity");
  LINE().T("   ").R(AO, 15, 4).T("  argument of perigei in degree");
  LINE().T("   ").R(AM, 15, 4).T("  mean anomaly in degree");
  LINE().T("   ").R(AN, 15, 8).T("  mean motion in revolution per day");
}

}  // namespace

// One NORAD two-line element set (the geostationary GORIZONT 25, epoch
// 2004 day 167.63115611) to position and velocity at its epoch, and back.
// The text lines are shown as they stand; the numbers are constants equal
// to their fields.
void FORJOB140() {
  const std::string STNUL = "GORIZONT 25             ";
  const std::string STONE =
      "1 21922U 92017A   04167.63115611 -.00000281  00000-0  00000+0 0  9741";
  const std::string STTWO =
      "2 21922   7.6381  58.1852 0001479  67.2109 145.7651  1.00284792 44659";
  const std::string SN = STNUL;
  int YEAR = 4;
  long double DAYP = 167.63115611L;
  long double DN = -0.00000281L;
  long double AI = 7.6381L;
  long double AU = 58.1852L;
  long double AE = 0.0001479L;
  long double AO = 67.2109L;
  long double AM = 145.7651L;
  long double AN = 1.00284792L;

  // The epoch: 0 h UTC of 1 January (3 h Moscow decree winter time) is day 1.
  long double TE = FROMDATETOMJD(1, 1, YEAR, 3, 0, 0.0L) - 1.0L;
  TE = DAYP + TE;
  const long double TX = TE;
  TVECT3 XX, VV;
  FROMNORADTODESCART(TE, AO, AU, AI, AE, AM, AN, DN, TX, XX, VV);

  EMPTYLINE();
  LINE().T("  14  NORAD two line elements");
  EMPTYLINE();
  LINE().T("  one simple example from the sets of NORAD tle");
  EMPTYLINE();
  LINE().T(STNUL);
  LINE().T(STONE);
  LINE().T(STTWO);
  EMPTYLINE();
  LINE().T("  from NORAD elements to DesCart position and velocity");
  LINE().T("  InPut");
  LINE().T("  information from this NORAD two line elements");
  LINE().T("   ").T(SN, 15).T("  name of satellite");
  WRITEELEMENTS(YEAR, DAYP, DN, AI, AU, AE, AO, AM, AN);
  LINE().T("  OutPut");
  LINE().T("  DesCart position and velocity");
  WRITEEPOCHSTATE(TX, XX, VV);

  FROMDESCARTTONORAD(TX, XX, VV, TE, AO, AU, AI, AE, AM, AN, DN);
  int ND, NM, NY, KH, KM;
  long double SC;
  TRANSMJDTODATE(TE - 0.125L, ND, NM, NY, KH, KM, SC);
  YEAR = NY;  // the full year
  const long double TC = FROMDATETOMJD(1, 1, YEAR, 3, 0, 0.0L) - 1.0L;
  DAYP = TE - TC;

  EMPTYLINE();
  LINE().T("  from DesCart position velocity to NORAD elements");
  LINE().T("  InPut");
  LINE().T("  DesCart position and velocity");
  WRITEEPOCHSTATE(TX, XX, VV);
  LINE().T("  OutPut");
  LINE().T("  information about NORAD two line elements");
  WRITEELEMENTS(YEAR, DAYP, DN, AI, AU, AE, AO, AM, AN);
}

}  // namespace satastro
