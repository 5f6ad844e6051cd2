#include <satastro/unforces.h>

#include <satastro/momentfeed.h>

#include <cmath>
#include <cstring>
#include <limits>

#include <satastro/harris_priester.h>
#include <satastro/shadow.h>
#include <satastro/unforatm.h>
#include <satastro/unforceh.h>
#include <satastro/unforcem.h>
#include <satastro/unforcep.h>
#include <satastro/unforfun.h>
#include <satastro/unforrom.h>
#include <satastro/unforsop.h>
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
// the fundamental arguments and the mean obliquity. The TT moment is the
// slot's own (FIND(UTC, TDT)) or TRANSUTCTOTDT's.
void TOPREPARE(long double UTC, TMOMENTWORK& W) {
  TEARTHMOMENT E;
  if (W.WITHTT) {
    long double TDT;
    std::memcpy(&TDT, W.KEYTT, KEYBYTES);
    FROMFIXTOTERRAMWTT(UTC, TDT, 0.0L, E);
  } else {
    FROMFIXTOTERRAMW(UTC, 0.0L, E);
  }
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

namespace {

// The slot of the moment with the value bytes KEY (and KEYTT for a slot
// found with TT given, null for one without): searched newest first, since
// the moment of the last call is the likeliest; else slot NEXT, reset to
// hold the moment, and NEXT advanced.
TMOMENTWORK& FINDSLOT(TMOMENTCACHE& C, const unsigned char* KEY, const unsigned char* KEYTT) {
  const int N = TMOMENTCACHE::NSLOTS;
  for (int K = 1; K <= N; ++K) {
    TMOMENTWORK& W = C.SLOT[(C.NEXT - K + N) % N];
    if (W.USED && W.WITHTT == (KEYTT != nullptr) && std::memcmp(W.KEY, KEY, KEYBYTES) == 0 &&
        (KEYTT == nullptr || std::memcmp(W.KEYTT, KEYTT, KEYBYTES) == 0))
      return W;
  }
  TMOMENTWORK& W = C.SLOT[C.NEXT];
  C.NEXT = (C.NEXT + 1) % N;
  W = TMOMENTWORK{};
  std::memcpy(W.KEY, KEY, KEYBYTES);
  if (KEYTT != nullptr) {
    std::memcpy(W.KEYTT, KEYTT, KEYBYTES);
    W.WITHTT = true;
  }
  W.USED = true;
  if (C.FEED != nullptr || C.TABLE != nullptr) {
    TFEEDMOMENT M;
    std::memcpy(&M.UTC, KEY, KEYBYTES);
    if (KEYTT != nullptr) {
      std::memcpy(&M.TDT, KEYTT, KEYBYTES);
      M.WITHTT = true;
    }
    if (C.FEED != nullptr)
      C.FEED->TAKE(C.FEEDREADER, M, W);
    else
      C.TABLE->TAKE(C.TABLEAT, M, W);
  }
  return W;
}

}  // namespace

TMOMENTWORK& TMOMENTCACHE::FIND(long double UTC) {
  unsigned char KEY[KEYBYTES];
  std::memcpy(KEY, &UTC, KEYBYTES);
  return FINDSLOT(*this, KEY, nullptr);
}

TMOMENTWORK& TMOMENTCACHE::FIND(long double UTC, long double TDT) {
  unsigned char KEY[KEYBYTES], KEYTT[KEYBYTES];
  std::memcpy(KEY, &UTC, KEYBYTES);
  std::memcpy(KEYTT, &TDT, KEYBYTES);
  return FINDSLOT(*this, KEY, KEYTT);
}

void TMOMENTCACHE::CLEAR() {
  for (TMOMENTWORK& W : SLOT) W = TMOMENTWORK{};
  NEXT = 0;
}

namespace {

// What the forces read of a model: the stores for the default context, a
// TFORCEMODEL's members for an explicit one.
struct TMODELVIEW {
  char SEL;
  const TREALARRAY<12>& ZON;
  const TREALARRAY<77>& TES;
  const TREALARRAY<77>& STS;
  long double REFL;
  long double BALL;
  long double& DENS;
  long double& ALT;
  long double& ALTMIN;
  char ATM = 'E';
  int HPN = 6;
  bool ROTATES = false;
  bool SHADOW = false;
};

TMODELVIEW STORESVIEW() {
  return {CHARSELF, CZON, CTES, STES, SATREFLCOEF, SATBALLCOEF, ATMDENS, ALTISAT, ALTIMIN};
}

TMODELVIEW MODELVIEW(const TFORCEMODEL& M, TDRAGSTATE& D) {
  return {M.CHARSELF, M.HARM.CZON, M.HARM.CTES, M.HARM.STES, M.SATREFLCOEF, M.SATBALLCOEF,
          D.ATMDENS, D.ALTISAT, D.ALTIMIN, M.ATMMODEL, M.HPEXPONENT, M.ATMROTATES, M.SHADOW};
}

void HARMONICS(const TMODELVIEW& V, const TVECT3& RC, const TMOMENTWORK& W, TVECT3& FORCE) {
  FORCEDUETOGEOHARMX(V.ZON, V.TES, V.STS, RC, W.CT, W.TC, FORCE);
}

void ATMOSPHERE(const TMODELVIEW& V, long double UTC, const TVECT3& RC, const TVECT3& VC, TVECT3& FORCE,
                TMOMENTWORK& W) {
  if (V.ATM == 'E' && !V.ROTATES) {  // the library's drag, its bits
    TDRAGSTATE D{V.DENS, V.ALT, V.ALTMIN};
    FORCEDUETOATMX(V.BALL, D, 0.0L, RC, VC, FORCE);
    V.DENS = D.ATMDENS;
    V.ALT = D.ALTISAT;
    V.ALTMIN = D.ALTIMIN;
    return;
  }
  // The velocity against the air: less w x r with w along the true pole
  // (the terrestrial z axis in the fixed system, TC's third column).
  TVECT3 VR = VC;
  if (V.ROTATES) {
    const long double PX = W.TC[1][3] * EARTHROTRATE, PY = W.TC[2][3] * EARTHROTRATE,
                      PZ = W.TC[3][3] * EARTHROTRATE;
    VR[1] = VC[1] - (PY * RC[3] - PZ * RC[2]);
    VR[2] = VC[2] - (PZ * RC[1] - PX * RC[3]);
    VR[3] = VC[3] - (PX * RC[2] - PY * RC[1]);
  }
  const long double VV = xm::sqrt(VR[1] * VR[1] + VR[2] * VR[2] + VR[3] * VR[3]);
  const long double RH = TOGETFLYHEIGHT(RC);
  const long double RO = V.ATM == 'H' ? HPDENSITY(RH, RC, SUN(UTC, W).PP, V.HPN,
                                                  TVECT3{{W.TC[1][3], W.TC[2][3], W.TC[3][3]}})
                                       : ATMDENSITY(RH);
  const long double AC = RO * V.BALL * VV;
  for (int I = 1; I <= 3; ++I) FORCE[I] = FORCE[I] - VR[I] * AC;
  V.DENS = RO;
  V.ALT = RH;
  if (V.ALTMIN > RH) V.ALTMIN = RH;
}

// The radiation pressure, in the Earth's shadow when the model asks.
void RADIATION(const TMODELVIEW& V, long double UTC, const TVECT3& RC, TVECT3& FORCE, TMOMENTWORK& W) {
  if (!V.SHADOW || V.REFL == 0.0L) {
    SOLPRESPOSPARTX(V.REFL, SOLPRES(UTC, W), RC, FORCE);
    return;
  }
  const TVECT3& PS = SOLPRES(UTC, W);
  TVECT3 P{};
  SOLPRESPOSPARTX(V.REFL, PS, RC, P);
  // Inside the Earth's sphere (a node below the equator's radius) the
  // fraction does not exist: the full pressure, as without a shadow.
  long double NU = SHADOWFRACTION(RC, PS);
  if (std::isnan(NU)) NU = 1.0L;
  for (int I = 1; I <= 3; ++I) FORCE[I] = FORCE[I] + NU * P[I];
}

void RIGHTHAND(const TMODELVIEW& V, long double UTC, const TVECT3& RC, const TVECT3& VC, TVECT3& FORCE,
               TMOMENTWORK& W) {
  MATRICES(UTC, W);
  HARMONICS(V, RC, W, FORCE);
  if (V.SEL == 'H') return;
  THIRDBODYPOSPART(MOON(UTC, W), RC, FORCE);
  THIRDBODYPOSPART(SUN(UTC, W), RC, FORCE);
  RADIATION(V, UTC, RC, FORCE, W);
  ATMOSPHERE(V, UTC, RC, VC, FORCE, W);
}

void SELECTED(const TMODELVIEW& V, char CHF, long double UTC, const TVECT3& RC, const TVECT3& VC,
              TVECT3& FORCE, TMOMENTWORK& W) {
  switch (CHF) {
    case 'P': THEMAINFORCE(RC, FORCE); break;
    case 'H': HARMONICS(V, RC, MATRICES(UTC, W), FORCE); break;
    case 'M': THIRDBODYPOSPART(MOON(UTC, W), RC, FORCE); break;
    case 'S': THIRDBODYPOSPART(SUN(UTC, W), RC, FORCE); break;
    case 'R': RADIATION(V, UTC, RC, FORCE, W); break;
    case 'A': MATRICES(UTC, W); ATMOSPHERE(V, UTC, RC, VC, FORCE, W); break;
    default: break;  // no force: the zero vector
  }
}

// The total force: the central force, then, unless 'P', the perturbations
// on the moment work of the cache's slot (or a fresh one without a cache).
void TOTAL(const TMODELVIEW& V, TMOMENTCACHE* CACHE, long double UTC, const long double* TDT,
           const TVECT3& RC, const TVECT3& VC, TVECT3& FORCE) {
  THEMAINFORCE(RC, FORCE);
  // The central force needs no matrix; the moment work has no side effects,
  // so it is done only when a perturbation is to be added.
  if (V.SEL == 'P') return;
  if (CACHE != nullptr) {
    RIGHTHAND(V, UTC, RC, VC, FORCE, TDT != nullptr ? CACHE->FIND(UTC, *TDT) : CACHE->FIND(UTC));
  } else {
    TMOMENTWORK FRESH;
    if (TDT != nullptr) {
      std::memcpy(FRESH.KEYTT, TDT, KEYBYTES);
      FRESH.WITHTT = true;
    }
    RIGHTHAND(V, UTC, RC, VC, FORCE, FRESH);
  }
}

void ONEFORCE(const TMODELVIEW& V, TMOMENTCACHE* CACHE, char CHF, long double UTC, const TVECT3& RC,
              const TVECT3& VC, TVECT3& FORCE) {
  FORCE = TVECT3{};
  if (CACHE != nullptr) {
    SELECTED(V, CHF, UTC, RC, VC, FORCE, CACHE->FIND(UTC));
  } else {
    TMOMENTWORK FRESH;
    SELECTED(V, CHF, UTC, RC, VC, FORCE, FRESH);
  }
}

}  // namespace

// RC and VC are copies, so FORCE may be the caller's RC or VC.
void CLCRIGHTHANDCOOR(long double UTC, TVECT3 RC, TVECT3 VC, TVECT3& FORCE) {
  TOTAL(STORESVIEW(), RHSMOMENTREUSE ? &RHSMOMENTCACHE : nullptr, UTC, nullptr, RC, VC, FORCE);
}

void TOSELECTFORCE(char CHF, long double UTC, TVECT3 RC, TVECT3 VC, TVECT3& FORCE) {
  ONEFORCE(STORESVIEW(), RHSMOMENTREUSE ? &RHSMOMENTCACHE : nullptr, CHF, UTC, RC, VC, FORCE);
}

void CLCRIGHTHANDCOORX(const TFORCEMODEL& M, TMOMENTCACHE* CACHE, TDRAGSTATE& DRAG, long double UTC, TVECT3 RC,
                      TVECT3 VC, TVECT3& FORCE) {
  TOTAL(MODELVIEW(M, DRAG), CACHE, UTC, nullptr, RC, VC, FORCE);
}

void CLCRIGHTHANDCOORXTT(const TFORCEMODEL& M, TMOMENTCACHE* CACHE, TDRAGSTATE& DRAG, long double UTC,
                        long double TDT, TVECT3 RC, TVECT3 VC, TVECT3& FORCE) {
  TOTAL(MODELVIEW(M, DRAG), CACHE, UTC, &TDT, RC, VC, FORCE);
}

void TOSELECTFORCEX(const TFORCEMODEL& M, TMOMENTCACHE* CACHE, TDRAGSTATE& DRAG, char CHF, long double UTC,
                   TVECT3 RC, TVECT3 VC, TVECT3& FORCE) {
  ONEFORCE(MODELVIEW(M, DRAG), CACHE, CHF, UTC, RC, VC, FORCE);
}

}  // namespace satastro
