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

namespace {

// FORCE is written only after the last read of RC, and each of its
// components after the last read of that component of VC.
void DRAG(long double BALL, long double& DENS, long double& ALT, long double& ALTMIN, const TVECT3& RC,
          const TVECT3& VC, TVECT3& FORCE) {
  const long double VV = xm::sqrt(VC[1] * VC[1] + VC[2] * VC[2] + VC[3] * VC[3]);
  const long double RH = TOGETFLYHEIGHT(RC);
  const long double RO = ATMDENSITY(RH);
  const long double AC = RO * BALL * VV;
  for (int I = 1; I <= 3; ++I) FORCE[I] = FORCE[I] - VC[I] * AC;
  DENS = RO;
  ALT = RH;
  if (ALTMIN > ALT) ALTMIN = ALT;
}

}  // namespace

void FORCEDUETOATM(long double /*TC*/, const TVECT3& RC, const TVECT3& VC, TVECT3& FORCE) {
  DRAG(SATBALLCOEF, ATMDENS, ALTISAT, ALTIMIN, RC, VC, FORCE);
}

void FORCEDUETOATMX(long double SATBALL, TDRAGSTATE& D, long double /*TC*/, const TVECT3& RC,
                   const TVECT3& VC, TVECT3& FORCE) {
  DRAG(SATBALL, D.ATMDENS, D.ALTISAT, D.ALTIMIN, RC, VC, FORCE);
}

}  // namespace satastro
