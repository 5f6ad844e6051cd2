/// \file
/// Atmospheric drag with a static exponential density model, and the
/// diagnostics of the last evaluation.
#pragma once

#include <satastro/uncontyp.h>

namespace satastro {

/// Density at the last evaluation of FORCEDUETOATM, g/cm^3.
///
/// Notes:
///  - Starts at 0; written by every FORCEDUETOATM, read by no routine of
///    the library. See the store table, @ref stores.
extern long double ATMDENS;
/// Height at the last evaluation of FORCEDUETOATM, km.
///
/// Notes:
///  - Starts at 0; written by every FORCEDUETOATM, read by no routine of
///    the library. See the store table, @ref stores.
extern long double ALTISAT;
/// Lowest height met by FORCEDUETOATM, km.
///
/// Notes:
///  - Lowered by every evaluation, never raised or initialised by the
///    library: it starts at 0, so a caller that wants the lowest height of a
///    run sets it to a large value first. See the store table, @ref stores.
extern long double ALTIMIN;

/// The drag diagnostics of one trajectory: the values the stores ATMDENS,
/// ALTISAT and ALTIMIN hold for the library's default context.
///
/// Notes:
///  - Written by FORCEDUETOATMX at every evaluation; a
///    default TDRAGSTATE holds zeros (set ALTIMIN high first to have the
///    lowest height of a run).
struct TDRAGSTATE {
  long double ATMDENS = 0.0L;  ///< density at the last evaluation, g/cm^3
  long double ALTISAT = 0.0L;  ///< height at the last evaluation, km
  long double ALTIMIN = 0.0L;  ///< lowest height met, km (only lowered)
};

/// The density of the static exponential model.
///
/// Given:
///  - HP: height, km.
///
/// Returned:
///  - 2E-13 exp(-(HP - 200) / 60), g/cm^3.
///
/// Notes:
///  - Every height, no cut-off; a NaN height gives NaN.
long double ATMDENSITY(long double HP);

/// The height above the reference ellipsoid, to first order in the
/// flattening.
///
/// Given:
///  - RC: the position, km; its z axis is taken as the polar axis.
///
/// Returned:
///  - |RC| - (1 - sin^2(lat) GEOAL) GEOR0, km, sin(lat) = z/|RC|.
///
/// Notes:
///  - RC = 0 gives NaN.
long double TOGETFLYHEIGHT(const TVECT3& RC);

/// Adds the drag acceleration to FORCE.
///
/// Given:
///  - TC: the moment (not used).
///  - RC: the position, km, fixed system.
///  - VC: the velocity, km/s, fixed system.
///  - FORCE: the acceleration so far, km/s^2.
///
/// Returned:
///  - FORCE: plus -rho(h) SATBALLCOEF |VC| VC, km/s^2, opposite to the
///    velocity; h from TOGETFLYHEIGHT, rho from ATMDENSITY.
///
/// Notes:
///  - The rotation of the atmosphere is not taken into account.
///  - Reads SATBALLCOEF; sets ATMDENS and ALTISAT and lowers ALTIMIN, also
///    when SATBALLCOEF is 0 (see @ref stores).
///  - RC = 0 gives NaN components.
///  - FORCE may be the same vector as RC or VC.
void FORCEDUETOATM(long double TC, const TVECT3& RC, const TVECT3& VC, TVECT3& FORCE);

/// FORCEDUETOATM with the coefficient and the diagnostics of one trajectory.
///
/// Given:
///  - SATBALL: the area-to-mass ratio of the drag formula (as SATBALLCOEF).
///  - D: the trajectory's diagnostics; TC, RC, VC, FORCE as FORCEDUETOATM.
///
/// Returned:
///  - FORCE: as FORCEDUETOATM with SATBALL for SATBALLCOEF, the same bits.
///  - D: ATMDENS and ALTISAT set, ALTIMIN lowered, as the stores would be.
///
/// Notes:
///  - Reads and writes no store.
void FORCEDUETOATMX(long double SATBALL, TDRAGSTATE& D, long double TC, const TVECT3& RC, const TVECT3& VC,
                   TVECT3& FORCE);

}  // namespace satastro
