// What a program sees of the module-level stores before it fills them, each
// check in a fresh process (this program), in the order a careless user
// would meet them. Exits 0 when every check holds, prints the failed ones.
#include <cmath>
#include <cstdio>

#include <satastro/satastro.h>

namespace {

int failures = 0;

void check(bool ok, const char* what) {
  if (!ok) {
    std::printf("FAILED: %s\n", what);
    ++failures;
  }
}

bool is_zero(const satastro::TVECT3& v) { return v[1] == 0.0L && v[2] == 0.0L && v[3] == 0.0L; }

bool all_nan(const satastro::TVECT3& v) {
  return std::isnan(v[1]) && std::isnan(v[2]) && std::isnan(v[3]);
}

}  // namespace

int main() {
  using namespace satastro;

  // Every store starts at zero.
  check(CHARSELF == '\0', "CHARSELF starts as the character 0");
  bool harmonics_zero = true;
  for (int n = 1; n <= 12; ++n) harmonics_zero = harmonics_zero && CZON[n] == 0.0L;
  for (int k = 1; k <= 77; ++k) harmonics_zero = harmonics_zero && CTES[k] == 0.0L && STES[k] == 0.0L;
  check(harmonics_zero, "CZON, CTES, STES start at zero");
  check(SATREFLCOEF == 0.0L && SATBALLCOEF == 0.0L, "SATREFLCOEF, SATBALLCOEF start at zero");
  check(ATMDENS == 0.0L && ALTISAT == 0.0L && ALTIMIN == 0.0L, "ATMDENS, ALTISAT, ALTIMIN start at zero");
  check(NUMITERE == 0, "NUMITERE starts at zero");
  check(EVERRIGHTHAND == &CLCRIGHTHANDCOOR, "the integrator calls CLCRIGHTHANDCOOR");

  // The forces of the empty stores: no harmonics, no radiation pressure,
  // no drag; the drag evaluation still records density and height, and a
  // lowest height that starts at 0 is never lowered by a real height.
  const long double UTC = 53581.5L;
  const TVECT3 R{{6678.0L, 0.0L, 0.0L}}, V{{0.0L, 7.7L, 0.0L}};
  TVECT3 F;
  TOSELECTFORCE('H', UTC, R, V, F);
  check(is_zero(F), "no harmonics before HARMCSVALUE");
  TOSELECTFORCE('R', UTC, R, V, F);
  check(is_zero(F), "no radiation pressure while SATREFLCOEF is 0");
  TOSELECTFORCE('A', UTC, R, V, F);
  check(is_zero(F), "no drag while SATBALLCOEF is 0");
  check(ATMDENS > 0.0L && std::fabs(ALTISAT - 300.0L) < 1.0L, "drag records density and height");
  check(ALTIMIN == 0.0L, "ALTIMIN not set by the caller stays 0");

  // The integrator before EVERINIT. Its dense output before any step is the
  // straight line of the start state; a step, with the node tables still
  // zero, ends in a NaN state at the advanced moment.
  TVECT3 RL, VL;
  CLCVECTFROMPOLINOM(60.0L, R, V, RL, VL);
  check(RL[1] == R[1] && RL[2] == V[2] * 60.0L && VL[2] == V[2], "dense output before a step: a line");
  long double TBEG = 0.0L, TEND = UTC;
  TVECT3 RBEG, VBEG, REND = R, VEND = V;
  POSVELEVERGRATOR(300.0L, TBEG, RBEG, VBEG, TEND, REND, VEND);
  check(TBEG == UTC && TEND == UTC + 300.0L / 86400.0L, "a step before EVERINIT advances the moment");
  check(all_nan(REND) && all_nan(VEND), "a step before EVERINIT ends in NaN");

  // EVERINIT selects all forces and makes the steps good.
  EVERINIT();
  check(CHARSELF == 'A', "EVERINIT selects all forces");
  EVERCOEFNULLO();
  TEND = UTC;
  REND = R;
  VEND = V;
  POSVELEVERGRATOR(300.0L, TBEG, RBEG, VBEG, TEND, REND, VEND);
  const long double RADIUS = xm::sqrt(REND[1] * REND[1] + REND[2] * REND[2] + REND[3] * REND[3]);
  check(std::fabs(RADIUS - 6678.0L) < 20.0L, "a step after EVERINIT stays on the orbit");

  if (failures != 0) return 1;
  std::printf("fresh stores: all checks passed\n");
  return 0;
}
