#include "unjob101.h"

#include <any>

#include <satastro/uncontyp.h>
#include <satastro/unevprog.h>
#include <satastro/uneverim.h>
#include <satastro/unforces.h>
#include <satastro/unforkep.h>
#include <satastro/unharmcs.h>
#include "unjoblst.h"
#include "unjobpar.h"
#include "unjobwrt.h"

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

// The key of the section's run ahead (one run: both examples).
constexpr int AHEADSECTION = 101;
constexpr char AHEADCASE = '\0';

// One example integrated under the force model MODEL, with an integrator
// state, moment cache and drag diagnostics of its own.
void RUNEXAMPLE(const TEXAMPLE& EX, const TFORCEMODEL& MODEL) {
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
  WRITEELEMHEAD('H', false);

  // One day under the central force alone, a line of the osculating
  // elements every hour; a new trajectory on its own integrator state.
  TMOMENTCACHE CACHE;
  TDRAGSTATE DRAG;
  TFORCECONTEXT CONTEXT{&MODEL, &CACHE, &DRAG};
  TEVERSTATE STATE;
  TEVERPROGRESULT RUN;
  EVERPROGNOSX(STATE, FORCERIGHTHAND(CONTEXT), UTCN, VECR, VECV, UTCN + 1.0L, EX.STEP, EX.STEPSPERLINE,
              [UTCN](long, long double T, const TVECT3& R, const TVECT3& V) {
                TVECT3 POSK, ANGK;
                FROMCARTTOKEPLER(R, V, POSK, ANGK);
                WRITEELEMLINE(ROUNDED((T - UTCN) * 24.0L), POSK, ANGK, TELEMLAST::MEANANOMALY);
              },
              RUN);
}

}  // namespace

// Two Kepler orbits integrated for one day under the central force alone,
// with the osculating elements printed every hour: all but the mean anomaly
// must stay constant.
void COMPUTEJOB101() {
  static const TEXAMPLE EXAMPLES[2] = {
      {51865.0L, TVECT3{{-43203.607L, 932.853L, 105.03L}},
       TVECT3{{-0.108342L, -2.994434L, 0.062441L}}, 900.0L, 4},
      {51865.0L, TVECT3{{4929.326L, -14681.359L, 28808.337L}},
       TVECT3{{2.58157L, -0.922383L, 1.161115L}}, 300.0L, 12}};
  EMPTYLINE();
  LINE().T("  10.1 Implicit single-sequence method");
  // The central force alone ('P'); the coefficients loaded all the same,
  // with no radiation pressure and no drag.
  TFORCEMODEL MODEL;
  MODEL.CHARSELF = 'P';
  HARMCSVALUEX(MODEL.HARM);
  MODEL.SATREFLCOEF = 0.0L;
  MODEL.SATBALLCOEF = 0.0L;
  for (const TEXAMPLE& EX : EXAMPLES) RUNEXAMPLE(EX, MODEL);
}

void FORJOB101() {
  std::any NONE;
  if (!PRINTAHEAD(AHEADSECTION, AHEADCASE, NONE)) COMPUTEJOB101();
}

void STARTJOB101AHEAD() {
  STARTAHEAD(AHEADSECTION, AHEADCASE, [] {
    COMPUTEJOB101();
    return std::any();
  });
}

}  // namespace satastro
