#include "unjob101.h"

#include <satastro/uncontyp.h>
#include <satastro/uneverim.h>
#include <satastro/unforkep.h>
#include <satastro/unforsop.h>
#include <satastro/unharmcs.h>
#include "unjoblst.h"
#include <satastro/unmathfn.h>

namespace satastro {

namespace {

// One example orbit of the section: the start in the fixed system, the step
// and the number of steps between printed lines (one hour in both).
struct TEXAMPLE {
  long double UTCN;
  TVECT3 VECR, VECV;
  long double STEP;
  unsigned char STEPSPERLINE;
};

// The nearest integer to X, halves away from zero (0 for a value outside
// the 64-bit range, which the hours of a one-day run never reach).
long long ROUNDED(long double X) {
  const long double R = xm::intpart(X + (X < 0.0L ? -0.5L : 0.5L));
  return xm::fits_int64(R) ? static_cast<long long>(R) : 0;
}

// Table line: hours since the start and the osculating elements.
void WRITEELEMLINE(long long H, const TVECT3& POSK, const TVECT3& ANGK) {
  LINE()
      .N(H, 3)
      .R(POSK[1], 14, 6)
      .R(POSK[2], 14, 10)
      .R(POSK[3], 11, 6)
      .R(ANGK[1], 13, 6)
      .R(ANGK[2], 12, 6)
      .R(ANGK[3], 12, 6);
}

void RUNEXAMPLE(const TEXAMPLE& EX) {
  const long double UTCN = EX.UTCN;
  const TVECT3 VECR = EX.VECR, VECV = EX.VECV;
  LINE().T("  InPut");
  LINE().T("   ").R(UTCN, 19, 6).T("  moment UTC scale in MJD");
  LINE().T("   ").R(VECR[1], 19, 6).T("  x cooordinate in km");
  LINE().T("   ").R(VECR[2], 19, 6).T("  y cooordinate in km");
  LINE().T("   ").R(VECR[3], 19, 6).T("  z cooordinate in km");
  LINE().T("   ").R(VECV[1], 19, 6).T("  vx velocity in km/s");
  LINE().T("   ").R(VECV[2], 19, 6).T("  vy velocity in km/s");
  LINE().T("   ").R(VECV[3], 19, 6).T("  vz velocity in km/s");
  LINE().T("  OutPut");
  LINE().T("  to check integration program");
  LINE().T("     calculations have been made");
  LINE().T("     only with the main force (Kepler orbit)");
  LINE().T("  parameters in listing:");
  LINE().T("  moment in HOUR from the start moment  H");
  LINE().T("  semi-major axis in km                 a");
  LINE().T("  eccentricity                          e");
  LINE().T("  inclination in degree                 i");
  LINE().T("  the ascending node in degree         OM");
  LINE().T("  the argument of perigei in degree    om");
  LINE().T("  the mean anomaly in degree            M");
  LINE().T("  H").C('a', 14).C('e', 14).C('i', 11).T("OM", 13).T("om", 12).C('M', 12);

  const long double UTCK = UTCN + 1.0L;
  const long double STEP = EX.STEP;
  EVERINIT();
  EVERCOEFNULLO();
  CHARSELF = 'P';  // the central force alone
  unsigned char MPRT = 0;
  long double TBEG = 0.0L, TEND = UTCN;
  TVECT3 RBEG, VBEG, REND = VECR, VEND = VECV, POSK, ANGK;
  FROMCARTTOKEPLER(REND, VEND, POSK, ANGK);
  WRITEELEMLINE(ROUNDED((TEND - UTCN) * 24.0L), POSK, ANGK);
  while (TEND < UTCK) {
    POSVELEVERGRATOR(STEP, TBEG, RBEG, VBEG, TEND, REND, VEND);
    MPRT = static_cast<unsigned char>(MPRT + 1);
    if (MPRT == EX.STEPSPERLINE) {
      FROMCARTTOKEPLER(REND, VEND, POSK, ANGK);
      WRITEELEMLINE(ROUNDED((TEND - UTCN) * 24.0L), POSK, ANGK);
      MPRT = 0;
    }
  }
}

}  // namespace

// Two Kepler orbits integrated for one day under the central force alone,
// with the osculating elements printed every hour: all but the mean anomaly
// must stay constant.
void FORJOB101() {
  static const TEXAMPLE EXAMPLES[2] = {
      {51865.0L, TVECT3{{-43203.607L, 932.853L, 105.03L}},
       TVECT3{{-0.108342L, -2.994434L, 0.062441L}}, 900.0L, 4},
      {51865.0L, TVECT3{{4929.326L, -14681.359L, 28808.337L}},
       TVECT3{{2.58157L, -0.922383L, 1.161115L}}, 300.0L, 12}};
  EMPTYLINE();
  LINE().T("  10.1 Implicit single-sequence method");
  HARMCSVALUE();
  SATREFLCOEF = 0.0L;
  for (const TEXAMPLE& EX : EXAMPLES) RUNEXAMPLE(EX);
}

}  // namespace satastro
