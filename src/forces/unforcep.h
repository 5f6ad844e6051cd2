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
///  - Calls MOONECLPOS (the full series) and BRMEQUPOS.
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
///  - Calls SUNNEWCOMB (Newcomb's series) and BRMEQUPOS.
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
///    one astronomical unit) before TEPH.
///  - There is no shadow: the pressure acts at every position.
///  - Reads SATREFLCOEF (see @ref stores); with SATREFLCOEF = 0 nothing is
///    added.
///  - A satellite at the Sun's centre gets NaN components.
void FORCEDUETOSOLPRES(long double TEPH, TVECT3 RVEC, TMATR33 MATR, TVECT3& FORCE);

// The routines above split into the part that depends on the moment alone
// and the part that depends on the position, with the same operations in
// the same order: the moment part once per moment, then the position part
// for any number of positions gives the bits of the whole routine.

// What the attraction of one body takes from the moment: the body at PP
// (km, fixed system), GM (km^3/s^2), QQ = GM/|PP|^3 and QQPP = QQ * PP, the
// attraction on the Earth's centre.
struct TTHIRDBODYMOMENT {
  long double GM = 0.0L;
  TVECT3 PP;
  long double QQ = 0.0L;
  TVECT3 QQPP;
};

// The moment parts of FORCEDUETOMOON and FORCEDUETOSUN (TEPH and MATR as
// there).
void MOONMOMENTPART(long double TEPH, const TMATR33& MATR, TTHIRDBODYMOMENT& W);
void SUNMOMENTPART(long double TEPH, const TMATR33& MATR, TTHIRDBODYMOMENT& W);

// The same with the values of TEPH that the Earth's orientation at TEPH
// has formed already, for the same bits: FA = CLCFUNDARG(TEPH), SE and CE
// the sine and cosine (xm::sincos) of TOGETEPSMEAN(TEPH).
void MOONMOMENTPARTFROM(long double TEPH, const TFUNDARG& FA, long double SE, long double CE,
                        const TMATR33& MATR, TTHIRDBODYMOMENT& W);
void SUNMOMENTPARTFROM(long double TEPH, long double SE, long double CE, const TMATR33& MATR,
                       TTHIRDBODYMOMENT& W);

// The position part of both: adds the body's attraction on the satellite at
// RVEC minus W.QQPP to FORCE. FORCE may be the same vector as RVEC.
void THIRDBODYPOSPART(const TTHIRDBODYMOMENT& W, const TVECT3& RVEC, TVECT3& FORCE);

// The moment part of FORCEDUETOSOLPRES: PS, the Sun (low-accuracy formula,
// light-time corrected) in the fixed system, km.
void SOLPRESMOMENTPART(long double TEPH, const TMATR33& MATR, TVECT3& PS);

// Its position part: adds the pressure on the satellite at RVEC, the Sun at
// PS, with the current SATREFLCOEF. FORCE may be the same vector as RVEC.
void SOLPRESPOSPART(const TVECT3& PS, const TVECT3& RVEC, TVECT3& FORCE);

}  // namespace satastro
