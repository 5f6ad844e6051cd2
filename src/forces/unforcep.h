/// \file
/// Perturbations by the Moon and the Sun as attracting bodies, and the
/// pressure of solar radiation.
///
/// Each routine takes the moment TEPH (MJD in TDB), the satellite's
/// geocentric position RVEC (km, fixed system: mean equator and equinox of
/// J2000.0) and MATR, the matrix from the mean system of date to the fixed
/// system, and ADDS its acceleration (km/s^2, fixed system) to FORCE. The
/// Moon and the Sun come from the ephemerides on the mean equator of date
/// (BRMEQUPOS) and are rotated into the fixed system with MATR.
///
/// Each of the three routines is also given in two parts, with the same
/// operations in the same order: a moment part, which depends on TEPH and
/// MATR alone, and a position part, which adds the acceleration at RVEC.
/// The moment part once, then the position part for any number of
/// positions, gives the bits of the whole routine at each; the right-hand
/// side of the equations of motion keeps the moment parts per moment
/// (TMOMENTWORK, unforces.h).
#pragma once

#include <satastro/uncontyp.h>

namespace satastro {

/// Adds the Moon's perturbing acceleration to FORCE.
///
/// Given:
///  - TEPH: the moment, MJD (days), TDB.
///  - RVEC: the satellite's position, km, fixed system.
///  - MATR: the matrix mean system of date -> fixed system.
///  - FORCE: the acceleration so far, km/s^2.
///
/// Returned:
///  - FORCE: plus -GM (r - rM)/|r - rM|^3 - GM rM/|rM|^3, GM = 4902.799
///    km^3/s^2: the attraction on the satellite minus that on the Earth's
///    centre.
///
/// Notes:
///  - Calls MOONMOMENTPART, then THIRDBODYPOSPART: the Moon of MOONECLPOS
///    (the full series) and BRMEQUPOS, rotated with MATR.
///  - A satellite at the Moon's centre gets NaN components.
void FORCEDUETOMOON(long double TEPH, TVECT3 RVEC, TMATR33 MATR, TVECT3& FORCE);

/// Adds the Sun's perturbing acceleration to FORCE.
///
/// Given:
///  - TEPH: the moment, MJD (days), TDB.
///  - RVEC: the satellite's position, km, fixed system.
///  - MATR: the matrix mean system of date -> fixed system.
///  - FORCE: the acceleration so far, km/s^2.
///
/// Returned:
///  - FORCE: plus the same difference of attractions as for the Moon,
///    GM = 1.32712438E+11 km^3/s^2.
///
/// Notes:
///  - Calls SUNMOMENTPART, then THIRDBODYPOSPART: the Sun of SUNNEWCOMB
///    (Newcomb's series) and BRMEQUPOS, rotated with MATR.
///  - A satellite at the Sun's centre gets NaN components.
void FORCEDUETOSUN(long double TEPH, TVECT3 RVEC, TMATR33 MATR, TVECT3& FORCE);

/// Adds the acceleration of the solar radiation pressure to FORCE.
///
/// Given:
///  - TEPH: the moment, MJD (days), TDB.
///  - RVEC: the satellite's position, km, fixed system.
///  - MATR: the matrix mean system of date -> fixed system.
///  - FORCE: the acceleration so far, km/s^2.
///
/// Returned:
///  - FORCE: plus SATREFLCOEF (AU/d)^2, km/s^2, along the unit vector from
///    the Sun to the satellite, d their distance.
///
/// Notes:
///  - The Sun comes from SIMPLESUN, taken 0.0057755 day (the light time over
///    one astronomical unit) before TEPH: SOLPRESMOMENTPART, then
///    SOLPRESPOSPART.
///  - There is no shadow: the pressure acts at every position.
///  - Reads SATREFLCOEF (see @ref stores); with SATREFLCOEF = 0 nothing is
///    added.
///  - A satellite at the Sun's centre gets NaN components.
void FORCEDUETOSOLPRES(long double TEPH, TVECT3 RVEC, TMATR33 MATR, TVECT3& FORCE);

/// What the attraction of one body (the Moon or the Sun) takes from the
/// moment alone.
///
/// Notes:
///  - Filled by MOONMOMENTPART, SUNMOMENTPART, MOONMOMENTPARTFROM or
///    SUNMOMENTPARTFROM; read by THIRDBODYPOSPART.
///  - A NaN moment gives NaN in PP, QQ and QQPP (GM stays).
struct TTHIRDBODYMOMENT {
  long double GM = 0.0L;  ///< the body's gravitational parameter, km^3/s^2
  TVECT3 PP;              ///< the body's geocentric position, km, fixed system
  long double QQ = 0.0L;  ///< GM / |PP|^3, 1/s^2; NaN for PP = 0
  TVECT3 QQPP;            ///< QQ * PP, km/s^2: the body's attraction on the Earth's centre
};

/// The moment part of FORCEDUETOMOON.
///
/// Given:
///  - TEPH: the moment, MJD (days), TDB.
///  - MATR: the matrix mean system of date -> fixed system.
///
/// Returned:
///  - W: GM = 4902.799 km^3/s^2; PP the Moon, km, fixed system (MATR times
///    the Moon on the mean equator of TEPH); QQ and QQPP from them.
///
/// Notes:
///  - Calls CLCFUNDARG and TOGETEPSMEAN (with xm::sincos) at TEPH, then
///    MOONMOMENTPARTFROM: the Moon of MOONECLPOS and BRMEQUPOS, the same
///    bits.
void MOONMOMENTPART(long double TEPH, const TMATR33& MATR, TTHIRDBODYMOMENT& W);

/// The moment part of FORCEDUETOSUN.
///
/// Given:
///  - TEPH: the moment, MJD (days), TDB.
///  - MATR: the matrix mean system of date -> fixed system.
///
/// Returned:
///  - W: GM = 1.32712438E+11 km^3/s^2; PP the Sun, km (the distance of
///    SUNNEWCOMB times ASTRUNIT), fixed system; QQ and QQPP from them.
///
/// Notes:
///  - Calls TOGETEPSMEAN (with xm::sincos) at TEPH, then SUNMOMENTPARTFROM:
///    the Sun of SUNNEWCOMB and BRMEQUPOS, the same bits.
void SUNMOMENTPART(long double TEPH, const TMATR33& MATR, TTHIRDBODYMOMENT& W);

/// MOONMOMENTPART with the values of TEPH that the Earth's orientation at
/// TEPH has formed already (FROMFIXTOTERRAMW).
///
/// Given:
///  - TEPH: the moment, MJD (days), TDB.
///  - FA: the fundamental arguments, rad: CLCFUNDARG(TEPH).
///  - SE, CE: xm::sincos of the mean obliquity TOGETEPSMEAN(TEPH).
///  - MATR: the matrix mean system of date -> fixed system.
///
/// Returned:
///  - W: as MOONMOMENTPART(TEPH, MATR, W), the same bits for these FA, SE
///    and CE; other values are taken as given.
///
/// Notes:
///  - Calls MOONECLPOSFROMARGS (the full series) and BRMEQUPOSSC.
void MOONMOMENTPARTFROM(long double TEPH, const TFUNDARG& FA, long double SE, long double CE,
                        const TMATR33& MATR, TTHIRDBODYMOMENT& W);

/// SUNMOMENTPART with the mean obliquity of TEPH given.
///
/// Given:
///  - TEPH: the moment, MJD (days), TDB.
///  - SE, CE: xm::sincos of the mean obliquity TOGETEPSMEAN(TEPH).
///  - MATR: the matrix mean system of date -> fixed system.
///
/// Returned:
///  - W: as SUNMOMENTPART(TEPH, MATR, W), the same bits for these SE and
///    CE; other values are taken as given.
///
/// Notes:
///  - Calls SUNNEWCOMB (Newcomb's series) and BRMEQUPOSSC.
void SUNMOMENTPARTFROM(long double TEPH, long double SE, long double CE, const TMATR33& MATR,
                       TTHIRDBODYMOMENT& W);

/// The position part of FORCEDUETOMOON and FORCEDUETOSUN: adds the body's
/// perturbing acceleration to FORCE.
///
/// Given:
///  - W: the body's moment part (MOONMOMENTPART, SUNMOMENTPART or their
///    FROM forms).
///  - RVEC: the satellite's position, km, fixed system.
///  - FORCE: the acceleration so far, km/s^2.
///
/// Returned:
///  - FORCE: plus -W.GM (RVEC - W.PP)/|RVEC - W.PP|^3 - W.QQPP, km/s^2,
///    fixed system.
///
/// Notes:
///  - A satellite at the body's centre (RVEC = W.PP) gets NaN components.
///  - FORCE may be the same vector as RVEC.
void THIRDBODYPOSPART(const TTHIRDBODYMOMENT& W, const TVECT3& RVEC, TVECT3& FORCE);

/// The moment part of FORCEDUETOSOLPRES: the Sun of the radiation pressure.
///
/// Given:
///  - TEPH: the moment, MJD (days), TDB.
///  - MATR: the matrix mean system of date -> fixed system.
///
/// Returned:
///  - PS: the Sun, km, fixed system: SIMPLESUN and BRMEQUPOS at TEPH -
///    0.0057755 day (the light time over one astronomical unit), the
///    distance times ASTRUNIT, rotated with MATR (of TEPH).
///
/// Notes:
///  - Does not read SATREFLCOEF. A NaN TEPH gives NaN components.
void SOLPRESMOMENTPART(long double TEPH, const TMATR33& MATR, TVECT3& PS);

/// The position part of FORCEDUETOSOLPRES: adds the acceleration of the
/// solar radiation pressure to FORCE.
///
/// Given:
///  - PS: the Sun, km, fixed system (SOLPRESMOMENTPART).
///  - RVEC: the satellite's position, km, fixed system.
///  - FORCE: the acceleration so far, km/s^2.
///
/// Returned:
///  - FORCE: plus SATREFLCOEF (AU/d)^2, km/s^2, along the unit vector from
///    PS to RVEC, d = |RVEC - PS| km, AU = ASTRUNIT km.
///
/// Notes:
///  - Reads SATREFLCOEF on every call (see @ref stores); with SATREFLCOEF =
///    0 nothing is added.
///  - A satellite at the Sun's centre (RVEC = PS) gets NaN components.
///  - FORCE may be the same vector as RVEC or PS.
void SOLPRESPOSPART(const TVECT3& PS, const TVECT3& RVEC, TVECT3& FORCE);

/// SOLPRESPOSPART with the coefficient of a force model.
///
/// Given:
///  - SATREFL: the radiation-pressure acceleration at one astronomical
///    unit, km/s^2 (as SATREFLCOEF); PS, RVEC, FORCE as SOLPRESPOSPART.
///
/// Returned:
///  - FORCE: as SOLPRESPOSPART with SATREFL for SATREFLCOEF, the same bits.
///
/// Notes:
///  - Reads no store.
void SOLPRESPOSPARTX(long double SATREFL, const TVECT3& PS, const TVECT3& RVEC, TVECT3& FORCE);

}  // namespace satastro
