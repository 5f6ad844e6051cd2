// A one-day prediction of an orbit given by Keplerian elements, with every
// force of the model: the geopotential to degree and order 12, the Moon, the
// Sun, solar radiation pressure and atmospheric drag.
//
// The call order of a prediction:
//   HARMCSVALUE       load the geopotential coefficients (without it the
//                     harmonics are silently zero);
//   SATREFLCOEF, SATBALLCOEF   the satellite's radiation-pressure and drag
//                     coefficients (both 0 unless set);
//   EVERINIT          the integrator's constants, and all forces selected;
//   EVERCOEFNULLO     start a trajectory;
//   POSVELEVERGRATOR  one fixed step at a time (moments are UTC MJD);
//   CLCVECTFROMPOLINOM  the state at any moment inside the last step.
#include <cstdio>

#include <satastro/satastro.h>

int main() {
  using namespace satastro;

  // Start 30 July 2005, 15:42 Moscow decree winter time; finish one day later.
  const long double START = FROMDATETOMJD(30, 7, 2005, 15, 42, 0.0L);  // UTC
  const long double FINISH = START + 1.0L;
  const long double STEP = 420.0L;  // seconds, fixed

  // Osculating elements at the start, referred to the fixed system (mean
  // equator and equinox of J2000.0): a (km), e, i (deg); node, argument of
  // perigee, mean anomaly (deg).
  const TVECT3 POSVAR{{7000.0L, 0.01L, 51.6L}};
  const TVECT3 ANGVAR{{120.0L, 30.0L, 0.0L}};
  TVECT3 R0, V0;
  FROMKEPLERTOCART(POSVAR, ANGVAR, R0, V0);

  // The force model and the satellite: reflection coefficient 1.1, 2 m^2
  // for the radiation pressure, 5 m^2 for drag, 400 kg.
  HARMCSVALUE();
  SATREFLCOEF = TOGETREFLVALUE(1.1L, 2.0L, 400.0L);
  SATBALLCOEF = TOGETBALLVALUE(5.0L, 400.0L);
  ALTIMIN = POSVAR[1];  // above every height; drag lowers it

  EVERINIT();  // also selects all forces (CHARSELF = 'A')
  EVERCOEFNULLO();
  long double TBEG = 0.0L, TEND = START;
  TVECT3 RBEG, VBEG, REND = R0, VEND = V0, RFIN, VFIN;
  int NSTEPS = 0;
  while (TEND < FINISH) {
    POSVELEVERGRATOR(STEP, TBEG, RBEG, VBEG, TEND, REND, VEND);
    ++NSTEPS;
  }
  // The finish lies in the last step: dense output from its polynomial.
  CLCVECTFROMPOLINOM((FINISH - TBEG) * 86400.0L, RBEG, VBEG, RFIN, VFIN);

  TVECT3 POSK, ANGK;
  FROMCARTTOKEPLER(RFIN, VFIN, POSK, ANGK);
  std::printf("start, UTC MJD:                %.8Lf\n", START);
  std::printf("start position, km:            %.6Lf %.6Lf %.6Lf\n", R0[1], R0[2], R0[3]);
  std::printf("start velocity, km/s:          %.9Lf %.9Lf %.9Lf\n", V0[1], V0[2], V0[3]);
  std::printf("steps of %.0Lf s:                %d\n", STEP, NSTEPS);
  std::printf("finish, UTC MJD:               %.8Lf\n", FINISH);
  std::printf("finish position, km:           %.6Lf %.6Lf %.6Lf\n", RFIN[1], RFIN[2], RFIN[3]);
  std::printf("finish velocity, km/s:         %.9Lf %.9Lf %.9Lf\n", VFIN[1], VFIN[2], VFIN[3]);
  std::printf("finish a km, e, i deg:         %.6Lf %.8Lf %.6Lf\n", POSK[1], POSK[2], POSK[3]);
  std::printf("finish node, perigee, M, deg:  %.6Lf %.6Lf %.6Lf\n", ANGK[1], ANGK[2], ANGK[3]);
  std::printf("lowest height, km:             %.3Lf\n", ALTIMIN);
  return 0;
}
