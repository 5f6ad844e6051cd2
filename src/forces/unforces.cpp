#include <satastro/unforces.h>

#include <satastro/unforatm.h>
#include <satastro/unforceh.h>
#include <satastro/unforcem.h>
#include <satastro/unforcep.h>
#include <satastro/unforfun.h>
#include <satastro/unforpnm.h>
#include <satastro/unforrom.h>

namespace satastro {

namespace {

// The matrices and the TDB moment that the force routines need.
struct TPREPARED {
  long double TEPH;  // moment in TDB
  TMATR33 CT;        // fixed -> terrestrial
  TMATR33 TC;        // terrestrial -> fixed
  TMATR33 FC;        // mean system of date -> fixed
};

void TOPREPARE(long double UTC, TPREPARED& W) {
  FROMFIXTOTERRAM(UTC, 0.0L, W.TEPH, W.CT);
  TRANSPMATR(W.CT, W.TC);
  TMATR33 CF;
  CLCPRECMATR(MJD2000, W.TEPH, CF);
  TRANSPMATR(CF, W.FC);
}

}  // namespace

void CLCRIGHTHANDCOOR(long double UTC, TVECT3 RC, TVECT3 VC, TVECT3& FORCE) {
  THEMAINFORCE(RC, FORCE);
  // The central force needs no matrix; the preparation has no side effects,
  // so it is done only when a perturbation is to be added.
  if (CHARSELF == 'P') return;
  TPREPARED W;
  TOPREPARE(UTC, W);
  FORCEDUETOGEOHARM(RC, W.CT, W.TC, FORCE);
  if (CHARSELF == 'H') return;
  FORCEDUETOMOON(W.TEPH, RC, W.FC, FORCE);
  FORCEDUETOSUN(W.TEPH, RC, W.FC, FORCE);
  FORCEDUETOSOLPRES(W.TEPH, RC, W.FC, FORCE);
  FORCEDUETOATM(W.TEPH, RC, VC, FORCE);
}

void TOSELECTFORCE(char CHF, long double UTC, TVECT3 RC, TVECT3 VC, TVECT3& FORCE) {
  FORCE = TVECT3{};
  TPREPARED W;
  TOPREPARE(UTC, W);
  switch (CHF) {
    case 'P': THEMAINFORCE(RC, FORCE); break;
    case 'H': FORCEDUETOGEOHARM(RC, W.CT, W.TC, FORCE); break;
    case 'M': FORCEDUETOMOON(W.TEPH, RC, W.FC, FORCE); break;
    case 'S': FORCEDUETOSUN(W.TEPH, RC, W.FC, FORCE); break;
    case 'R': FORCEDUETOSOLPRES(W.TEPH, RC, W.FC, FORCE); break;
    case 'A': FORCEDUETOATM(W.TEPH, RC, VC, FORCE); break;
    default: break;  // no force: the zero vector
  }
}

}  // namespace satastro
