#include <satastro/unforsit.h>

#include <cmath>

#include <satastro/unforfun.h>
#include <satastro/unfornut.h>
#include <satastro/unfortim.h>
#include <satastro/unmathfn.h>

namespace satastro {

long double TOGETGMSTIME(long double TINUTC, long double DELTAUT) {
  const long double T = TINUTC + DELTAUT / SECDAY;    // UT1, MJD
  const long double AJ = xm::intpart(T);              // 0 h UT1 of the day
  const long double S = T - AJ;                       // fraction of the day
  const long double AJS = CENTURIES(AJ);
  // 24110.54841 s + 8640184.812866 s T + 0.093104 s T^2 - 6.2E-6 s T^3, in
  // radians (times 2pi/86400).
  long double S0 = 1.753368559233266L +
                   (628.3319706888409L + (6.770713944903336E-6L - 4.508767234318685E-10L * AJS) * AJS) * AJS;
  // Ratio of the mean sidereal to the solar day.
  const long double FREQ = 1.002737909350795L + (5.900575455674703E-11L - 5.893984333409384E-15L * AJS) * AJS;
  S0 = S0 + S * FREQ * PI22;
  // Whole turns removed toward zero: a 16-bit count in the method, the same
  // value held here in a long double (no wrap for any finite moment). Past
  // 2^62 turns the exact remainder is taken.
  const long double Q = S0 / PI22;
  long double R;
  if (std::fabs(Q) < 4611686018427387904.0L) {  // 2^62
    const long double I = xm::intpart(Q);
    R = S0 - I * PI22;
  } else {
    R = std::fmod(S0, PI22);  // NaN for NaN and infinities
  }
  if (R < 0.0L) R = R + PI22;
  return R;
}

long double TOGETGASTIME(long double TINUTC, long double DELTAUT) {
  long double TD, DU;
  TRANSUTCTOTDT(TINUTC, TD, DU);
  return TOGETGASTIMETT(TINUTC, TD, DELTAUT);
}

long double TOGETGASTIMETT(long double TINUTC, long double TINTDT, long double DELTAUT) {
  const long double TD = TINTDT;
  const long double EPS = TOGETEPSMEAN(TD);
  long double DP, DE;
  CLCNUT(TD, DP, DE);
  return TOGETGMSTIME(TINUTC, DELTAUT) + DP * xm::cos(EPS);
}

void EARTHROTMATR(long double UTC, long double DUT, TMATR33& RZ) {
  FORROTMATR(3, TOGETGASTIME(UTC, DUT), RZ);
}

void EARTHROTMATRTT(long double UTC, long double TDT, long double DUT, TMATR33& RZ) {
  FORROTMATR(3, TOGETGASTIMETT(UTC, TDT, DUT), RZ);
}

}  // namespace satastro
