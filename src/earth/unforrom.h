// The rotation matrices between the reference systems of the library:
//  - fixed: mean equator and equinox of J2000.0 (MJD 51544.5, TDB), the
//    "celestial system" of the listings;
//  - mean of date: mean equator and equinox of date;
//  - true of date: true equator and equinox of date (mean plus nutation);
//  - terrestrial: z along the true pole of date, x in the Greenwich
//    meridian, without polar motion.
// Each matrix maps source coordinates to target coordinates (target =
// M * source); all are orthogonal, so the way back is the transpose. TC is
// a moment in TDB (MJD), UTC one in UTC, DUT is UT1 - UTC in seconds.
#pragma once

#include <satastro/uncontyp.h>

namespace satastro {

// PF: mean of date TC -> fixed (the transposed precession from J2000.0).
void FROMMEANTOFIXEQUM(long double TC, TMATR33& PF);

// PN: fixed -> true of date TC; nutation times precession, both at TC.
void FROMFIXTOTRUEEQUM(long double TC, TMATR33& PN);

// PN: true of date TC -> fixed (the transpose of FROMFIXTOTRUEEQUM).
void FROMTRUETOFIXEQUM(long double TC, TMATR33& PN);

// PTM: fixed -> terrestrial at the UTC moment UTC: R3(apparent sidereal
// time of UTC, DUT) times nutation and precession at the TDB moment of UTC,
// which is returned in TDB.
void FROMFIXTOTERRAM(long double UTC, long double DUT, long double& TDB, TMATR33& PTM);

// PZM: terrestrial -> fixed, the transpose of PTM from FROMFIXTOTERRAM.
void FROMTERRATOFIXM(TMATR33 PTM, TMATR33& PZM);

// FROMFIXTOTERRAM (UT1 - UTC = DUT) with the values of its TDB moment that
// the ephemerides of that moment need as well, each formed once.
struct TEARTHMOMENT {
  long double TDB = 0.0L;      // the TDB moment of UTC
  TMATR33 PTM;                 // fixed -> terrestrial, as FROMFIXTOTERRAM
  TMATR33 PREC;                // precession J2000.0 -> TDB (CLCPRECMATR)
  TFUNDARG FUNDARG;            // the fundamental arguments at TDB (CLCFUNDARG)
  long double EPSMEAN = 0.0L;  // the mean obliquity at TDB (TOGETEPSMEAN)
};
void FROMFIXTOTERRAMW(long double UTC, long double DUT, TEARTHMOMENT& W);

}  // namespace satastro
