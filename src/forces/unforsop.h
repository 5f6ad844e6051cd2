/// \file
/// The satellite coefficients of the non-gravitational forces.
#pragma once

namespace satastro {

/// Radiation-pressure acceleration of the satellite at one astronomical unit
/// from the Sun, km/s^2.
///
/// Notes:
///  - Starts at 0 (no radiation pressure); set by the caller, for instance
///    to TOGETREFLVALUE. Read by FORCEDUETOSOLPRES. See @ref stores.
extern long double SATREFLCOEF;
/// Area-to-mass ratio used by the drag formula, (m^2/kg) * 10^6.
///
/// Notes:
///  - Starts at 0 (no drag); set by the caller, for instance to
///    TOGETBALLVALUE. Read by FORCEDUETOATM. See @ref stores.
extern long double SATBALLCOEF;

/// The radiation-pressure acceleration at one astronomical unit of a
/// satellite.
///
/// Given:
///  - KR: the reflection coefficient.
///  - AR: the cross-section, m^2.
///  - MR: the mass, kg.
///
/// Returned:
///  - KR * 4.5606E-9 * AR / MR, km/s^2.
///
/// Notes:
///  - MR = 0 gives NaN. Writes no store.
long double TOGETREFLVALUE(long double KR, long double AR, long double MR);

/// The area-to-mass ratio in the unit of the drag formula.
///
/// Given:
///  - AR: the cross-section, m^2.
///  - MR: the mass, kg.
///
/// Returned:
///  - AR * 1000000 / MR: the unit that, times a density in g/cm^3, gives
///    1/km.
///
/// Notes:
///  - MR = 0 gives NaN. Writes no store.
long double TOGETBALLVALUE(long double AR, long double MR);

}  // namespace satastro
