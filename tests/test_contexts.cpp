// The routines on explicit contexts (names ending in X) against the same
// routines on the module-level stores: the same bits for the same values,
// and not one store read or written.
#include <gtest/gtest.h>

#include <satastro/uncontyp.h>
#include <satastro/uneverim.h>
#include <satastro/unforatm.h>
#include <satastro/unforces.h>
#include <satastro/unforkep.h>
#include <satastro/unforsop.h>
#include <satastro/unfortim.h>
#include <satastro/unharmcs.h>

#include "test_bits.h"

using namespace satastro;

namespace {

// One point at which both sides are evaluated. The time counts days: the second entry below adds
// 300 seconds as 300.0L / 86400.0L.
struct Moment {
  long double utc;
  TVECT3 r, v;
};

// The first two times lie 300 seconds apart and the others thousands of days away, so a cache kept
// through the loop meets both near and distant times. Entries 0 and 1 also start the trajectories
// of the last two tests.
const Moment MOMENTS[] = {
    {53581.5L, TVECT3{{6678.0L, 10.0L, -20.0L}}, TVECT3{{0.01L, 7.7L, 0.3L}}},
    {53581.5L + 300.0L / 86400.0L, TVECT3{{-20000.0L, 15000.0L, 9000.0L}}, TVECT3{{-2.0L, -2.5L, 1.0L}}},
    {40000.125L, TVECT3{{7000.0L, -100.0L, 500.0L}}, TVECT3{{0.5L, 6.0L, 4.0L}}},
    {61399.75L, TVECT3{{42164.0L, 0.0L, 10.0L}}, TVECT3{{0.0L, 3.07L, 0.0L}}},
};

// Fills the stores and a model with the same force model.
TFORCEMODEL stores_and_model(char selection, long double refl, long double ball) {
  HARMCSVALUE();
  CHARSELF = selection;
  SATREFLCOEF = refl;
  SATBALLCOEF = ball;
  TFORCEMODEL m;
  m.CHARSELF = selection;
  HARMCSVALUEX(m.HARM);
  m.SATREFLCOEF = refl;
  m.SATBALLCOEF = ball;
  return m;
}

}  // namespace

TEST(Contexts, RightHandSideOnAModelIsTheStoresBits) {
  const char selections[] = {'P', 'H', 'A'};
  for (char sel : selections) {
    const TFORCEMODEL m = stores_and_model(sel, TOGETREFLVALUE(1.1L, 2.0L, 400.0L), TOGETBALLVALUE(5.0L, 400.0L));
    // The store's cache is emptied for each selection because the local one starts new there too.
    RHSMOMENTCACHE.CLEAR();
    TMOMENTCACHE cache;
    TDRAGSTATE drag{0.0L, 0.0L, 1.0E9L};
    // Starts at the same 1.0E9 as the third value of drag. Both sides carry their state from
    // moment to moment, so unequal starts could break the ALTIMIN comparison below.
    ALTIMIN = 1.0E9L;
    for (const Moment& x : MOMENTS) {
      TVECT3 fs, fx, fn, ft;
      CLCRIGHTHANDCOOR(x.utc, x.r, x.v, fs);
      CLCRIGHTHANDCOORX(m, &cache, drag, x.utc, x.r, x.v, fx);
      // Serves the call without a cache and then the TT one. Its contents are never compared, only
      // the forces are.
      TDRAGSTATE fresh;
      CLCRIGHTHANDCOORX(m, nullptr, fresh, x.utc, x.r, x.v, fn);
      long double tt, dt;
      TRANSUTCTOTDT(x.utc, tt, dt);
      TMOMENTCACHE cachett;
      CLCRIGHTHANDCOORXTT(m, &cachett, fresh, x.utc, tt, x.r, x.v, ft);
      EXPECT_TRUE(SAMEBITS(fs, fx)) << sel;
      EXPECT_TRUE(SAMEBITS(fs, fn)) << sel;
      EXPECT_TRUE(SAMEBITS(fs, ft)) << sel;
      if (sel == 'A') {
        EXPECT_TRUE(SAMEBITS(drag.ATMDENS, ATMDENS));
        EXPECT_TRUE(SAMEBITS(drag.ALTISAT, ALTISAT));
        EXPECT_TRUE(SAMEBITS(drag.ALTIMIN, ALTIMIN));
      }
    }
  }
}

TEST(Contexts, SingleForcesOnAModelAreTheStoresBits) {
  const TFORCEMODEL m = stores_and_model('A', TOGETREFLVALUE(1.3L, 20.0L, 1000.0L), TOGETBALLVALUE(2.0L, 100.0L));
  for (char chf : {'P', 'H', 'M', 'S', 'R', 'A', 'X'}) {
    for (const Moment& x : MOMENTS) {
      TVECT3 fs, fx;
      TOSELECTFORCE(chf, x.utc, x.r, x.v, fs);
      // New for each call, so on the explicit side nothing carries over from one code or moment to
      // the next.
      TDRAGSTATE drag;
      TMOMENTCACHE cache;
      TOSELECTFORCEX(m, &cache, drag, chf, x.utc, x.r, x.v, fx);
      EXPECT_TRUE(SAMEBITS(fs, fx)) << chf;
    }
  }
}

TEST(Contexts, TheExplicitRoutinesTouchNoStore) {
  // Stores set to values no explicit call would leave there.
  CHARSELF = 'Q';
  SATREFLCOEF = 7.0L;
  SATBALLCOEF = 8.0L;
  ATMDENS = 1.0L;
  ALTISAT = 2.0L;
  ALTIMIN = 3.0L;
  NUMITERE = 99;
  // Wipes what an earlier HARMCSVALUE may have stored, so that HARMCSVALUEX writing here would
  // show in CZON[2]. The zeros outlast this test: a later one on the stores must call HARMCSVALUE
  // first, as the next does.
  for (int k = 1; k <= 12; ++k) CZON[k] = 0.0L;
  RHSMOMENTCACHE.CLEAR();

  TFORCEMODEL m;
  HARMCSVALUEX(m.HARM);
  m.SATBALLCOEF = TOGETBALLVALUE(5.0L, 400.0L);
  TEVERSTATE ever;
  TMOMENTCACHE cache;
  TDRAGSTATE drag;
  // Holds addresses, so the model, cache and drag state must outlive the steps; this is also how
  // drag can be read afterwards.
  TFORCECONTEXT ctx{&m, &cache, &drag};
  long double tbeg = 0.0L, tend = 53581.5L;
  TVECT3 rbeg, vbeg, r = MOMENTS[0].r, v = MOMENTS[0].v;
  // The loop resets nothing, so each step starts from what the previous one left in ever, tend, r
  // and v.
  for (int k = 0; k < 3; ++k) POSVELEVERGRATORX(ever, FORCERIGHTHAND(ctx), 300.0L, tbeg, rbeg, vbeg, tend, r, v);
  unsigned char n = 0;
  TVECT3 kr, kv;
  FROMKEPLERTOCARTX(TVECT3{{7000.0L, 0.5L, 30.0L}}, TVECT3{{10.0L, 20.0L, 170.0L}}, kr, kv, n);

  EXPECT_EQ(CHARSELF, 'Q');
  EXPECT_EQ(SATREFLCOEF, 7.0L);
  EXPECT_EQ(SATBALLCOEF, 8.0L);
  EXPECT_EQ(ATMDENS, 1.0L);
  EXPECT_EQ(ALTISAT, 2.0L);
  EXPECT_EQ(ALTIMIN, 3.0L);
  EXPECT_EQ(NUMITERE, 99);
  EXPECT_EQ(CZON[2], 0.0L);
  EXPECT_EQ(RHSMOMENTCACHE.NEXT, 0);
  EXPECT_FALSE(RHSMOMENTCACHE.SLOT[0].USED);
  EXPECT_GT(drag.ALTISAT, 200.0L);  // the trajectory's own diagnostics were written
  // The count of the Kepler equation is the one the store would hold.
  FROMKEPLERTOCART(TVECT3{{7000.0L, 0.5L, 30.0L}}, TVECT3{{10.0L, 20.0L, 170.0L}}, kr, kv);
  // NUMITERE is written by the store call just above, which therefore has to come after the check
  // that it is still 99.
  EXPECT_EQ(n, NUMITERE);
}

TEST(Contexts, TheCompiledConstantsAreEverinitsTables) {
  // A trajectory on the default TEVERSTATE (EVERTABLES) and one on the
  // stores after EVERINIT give the same steps.
  CHARSELF = 'H';
  HARMCSVALUE();
  EVERINIT();
  CHARSELF = 'H';
  // Bit equality needs equal starts: ever is new, while the stores may still hold coefficients of
  // an earlier trajectory.
  EVERCOEFNULLO();
  TFORCEMODEL m;
  m.CHARSELF = 'H';
  HARMCSVALUEX(m.HARM);
  TEVERSTATE ever;
  TMOMENTCACHE cache;
  TDRAGSTATE drag;
  TFORCECONTEXT ctx{&m, &cache, &drag};
  long double tb1 = 0.0L, te1 = 53581.5L, tb2 = 0.0L, te2 = 53581.5L;
  TVECT3 rb1, vb1, r1 = MOMENTS[1].r, v1 = MOMENTS[1].v, rb2, vb2, r2 = r1, v2 = v1;
  // Several steps, so that a difference in the tables can also act through the state handed from
  // one step to the next.
  for (int k = 0; k < 4; ++k) {
    POSVELEVERGRATOR(600.0L, tb1, rb1, vb1, te1, r1, v1);
    POSVELEVERGRATORX(ever, FORCERIGHTHAND(ctx), 600.0L, tb2, rb2, vb2, te2, r2, v2);
  }
  EXPECT_TRUE(SAMEBITS(r1, r2) && SAMEBITS(v1, v2) && SAMEBITS(te1, te2));
  TVECT3 d1, w1, d2, w2;
  // Evaluated after the loop, so it belongs to the last step: 123 lies within its 600, and rb1 and
  // vb1 are the values that step returned.
  CLCVECTFROMPOLINOM(123.0L, rb1, vb1, d1, w1);
  CLCVECTFROMPOLINOMX(ever, 123.0L, rb2, vb2, d2, w2);
  EXPECT_TRUE(SAMEBITS(d1, d2) && SAMEBITS(w1, w2));
}
