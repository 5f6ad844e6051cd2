#include <satastro/unforces.h>

#include <cstring>
#include <limits>

#include <satastro/unforatm.h>
#include <satastro/unforceh.h>
#include <satastro/unforcem.h>
#include <satastro/unforcep.h>
#include <satastro/unforfun.h>
#include <satastro/unforrom.h>
#include <satastro/unmathfn.h>

namespace satastro {

TMOMENTCACHE RHSMOMENTCACHE;
bool RHSMOMENTREUSE = true;

namespace {

// The significant bytes of an x87 80-bit long double: 64-bit significand and
// 16-bit sign and exponent, first in memory on a little-endian machine; the
// rest of its storage is padding. The library requires this format (see
// uncontyp.h); a wider format would make the first 10 bytes a partial key.
constexpr std::size_t KEYBYTES = 10;
static_assert(std::numeric_limits<long double>::digits == 64 &&
              std::numeric_limits<long double>::max_exponent == 16384);
static_assert(sizeof(TMOMENTWORK::KEY) == KEYBYTES && sizeof(long double) >= KEYBYTES);

// The Earth's orientation at UTC and the values of the TDB moment that the
// ephemerides share with it: the precession matrix (the transpose of FC),
// the fundamental arguments and the mean obliquity.
void TOPREPARE(long double UTC, TMOMENTWORK& W) {
  TEARTHMOMENT E;
  FROMFIXTOTERRAMW(UTC, 0.0L, E);
  W.TEPH = E.TDB;
  W.CT = E.PTM;
  TRANSPMATR(W.CT, W.TC);
  TRANSPMATR(E.PREC, W.FC);
  W.FA = E.FUNDARG;
  xm::sincos(E.EPSMEAN, W.SE, W.CE);
  W.HAVEMATR = true;
}

// The parts of the moment work, each formed at most once per slot.
const TMOMENTWORK& MATRICES(long double UTC, TMOMENTWORK& W) {
  if (!W.HAVEMATR) TOPREPARE(UTC, W);
  return W;
}
const TTHIRDBODYMOMENT& MOON(long double UTC, TMOMENTWORK& W) {
  if (!W.HAVEMOON) {
    MATRICES(UTC, W);
    MOONMOMENTPARTFROM(W.TEPH, W.FA, W.SE, W.CE, W.FC, W.MOON);
    W.HAVEMOON = true;
  }
  return W.MOON;
}
const TTHIRDBODYMOMENT& SUN(long double UTC, TMOMENTWORK& W) {
  if (!W.HAVESUN) {
    MATRICES(UTC, W);
    SUNMOMENTPARTFROM(W.TEPH, W.SE, W.CE, W.FC, W.SUN);
    W.HAVESUN = true;
  }
  return W.SUN;
}
const TVECT3& SOLPRES(long double UTC, TMOMENTWORK& W) {
  if (!W.HAVESOLPRES) {
    MATRICES(UTC, W);
    SOLPRESMOMENTPART(W.TEPH, W.FC, W.SOLPRES);
    W.HAVESOLPRES = true;
  }
  return W.SOLPRES;
}

}  // namespace

void FORMMOMENTWORK(long double UTC, TMOMENTWORK& W) {
  MATRICES(UTC, W);
  MOON(UTC, W);
  SUN(UTC, W);
  SOLPRES(UTC, W);
}

TMOMENTWORK& TMOMENTCACHE::FIND(long double UTC) {
  unsigned char KEY[KEYBYTES];
  std::memcpy(KEY, &UTC, KEYBYTES);
  // Newest first: the moment of the last call is the likeliest.
  for (int K = 1; K <= NSLOTS; ++K) {
    TMOMENTWORK& W = SLOT[(NEXT - K + NSLOTS) % NSLOTS];
    if (W.USED && std::memcmp(W.KEY, KEY, KEYBYTES) == 0) return W;
  }
  TMOMENTWORK& W = SLOT[NEXT];
  NEXT = (NEXT + 1) % NSLOTS;
  W = TMOMENTWORK{};
  std::memcpy(W.KEY, KEY, KEYBYTES);
  W.USED = true;
  return W;
}

void TMOMENTCACHE::CLEAR() {
  for (TMOMENTWORK& W : SLOT) W = TMOMENTWORK{};
  NEXT = 0;
}

namespace {

void RIGHTHAND(long double UTC, const TVECT3& RC, const TVECT3& VC, TVECT3& FORCE,
               TMOMENTWORK& W) {
  MATRICES(UTC, W);
  FORCEDUETOGEOHARM(RC, W.CT, W.TC, FORCE);
  if (CHARSELF == 'H') return;
  THIRDBODYPOSPART(MOON(UTC, W), RC, FORCE);
  THIRDBODYPOSPART(SUN(UTC, W), RC, FORCE);
  SOLPRESPOSPART(SOLPRES(UTC, W), RC, FORCE);
  FORCEDUETOATM(W.TEPH, RC, VC, FORCE);
}

void SELECTED(char CHF, long double UTC, const TVECT3& RC, const TVECT3& VC, TVECT3& FORCE,
              TMOMENTWORK& W) {
  switch (CHF) {
    case 'P': THEMAINFORCE(RC, FORCE); break;
    case 'H': FORCEDUETOGEOHARM(RC, MATRICES(UTC, W).CT, W.TC, FORCE); break;
    case 'M': THIRDBODYPOSPART(MOON(UTC, W), RC, FORCE); break;
    case 'S': THIRDBODYPOSPART(SUN(UTC, W), RC, FORCE); break;
    case 'R': SOLPRESPOSPART(SOLPRES(UTC, W), RC, FORCE); break;
    case 'A': FORCEDUETOATM(MATRICES(UTC, W).TEPH, RC, VC, FORCE); break;
    default: break;  // no force: the zero vector
  }
}

}  // namespace

// RC and VC are copies, so FORCE may be the caller's RC or VC.
void CLCRIGHTHANDCOOR(long double UTC, TVECT3 RC, TVECT3 VC, TVECT3& FORCE) {
  THEMAINFORCE(RC, FORCE);
  // The central force needs no matrix; the moment work has no side effects,
  // so it is done only when a perturbation is to be added.
  if (CHARSELF == 'P') return;
  if (RHSMOMENTREUSE) {
    RIGHTHAND(UTC, RC, VC, FORCE, RHSMOMENTCACHE.FIND(UTC));
  } else {
    TMOMENTWORK FRESH;
    RIGHTHAND(UTC, RC, VC, FORCE, FRESH);
  }
}

void TOSELECTFORCE(char CHF, long double UTC, TVECT3 RC, TVECT3 VC, TVECT3& FORCE) {
  FORCE = TVECT3{};
  if (RHSMOMENTREUSE) {
    SELECTED(CHF, UTC, RC, VC, FORCE, RHSMOMENTCACHE.FIND(UTC));
  } else {
    TMOMENTWORK FRESH;
    SELECTED(CHF, UTC, RC, VC, FORCE, FRESH);
  }
}

}  // namespace satastro
