#include <satastro/unforatm.h>

#include <satastro/unforsop.h>
#include <satastro/unmathfn.h>

namespace satastro {

long double ATMDENS = 0.0L;
long double ALTISAT = 0.0L;
long double ALTIMIN = 0.0L;

namespace {

constexpr long double HA = 200.0L;   // reference height, km
constexpr long double HS = 60.0L;    // scale height, km
constexpr long double RA = 2E-13L;   // density at the reference height, g/cm^3

}  // namespace

long double ATMDENSITY(long double HP) { return RA * xm::exp(-(HP - HA) / HS); }

long double TOGETFLYHEIGHT(const TVECT3& RC) {
  const long double RR = xm::sqrt(RC[1] * RC[1] + RC[2] * RC[2] + RC[3] * RC[3]);
  if (RR == 0.0L) return NOTANUMBER;
  const long double RF = RC[3] / RR;
  return RR - (1.0L - RF * RF * GEOAL) * GEOR0;
}

// FORCE is written only after the last read of RC, and each of its
// components after the last read of that component of VC.
void FORCEDUETOATM(long double /*TC*/, const TVECT3& RC, const TVECT3& VC, TVECT3& FORCE) {
  const long double VV = xm::sqrt(VC[1] * VC[1] + VC[2] * VC[2] + VC[3] * VC[3]);
  const long double RH = TOGETFLYHEIGHT(RC);
  const long double RO = ATMDENSITY(RH);
  const long double AC = RO * SATBALLCOEF * VV;
  for (int I = 1; I <= 3; ++I) FORCE[I] = FORCE[I] - VC[I] * AC;
  ATMDENS = RO;
  ALTISAT = RH;
  if (ALTIMIN > ALTISAT) ALTIMIN = ALTISAT;
}

}  // namespace satastro
