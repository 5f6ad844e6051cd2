// The satellite coefficients of the non-gravitational forces.
#pragma once

namespace satastro {

// Radiation-pressure acceleration of the satellite at one astronomical unit
// from the Sun, km/s^2. Starts at 0 (no radiation pressure).
extern long double SATREFLCOEF;
// Area-to-mass ratio used by the drag formula, (m^2/kg) * 10^6. Starts at 0
// (no drag).
extern long double SATBALLCOEF;

// KR * 4.5606E-9 * AR / MR, km/s^2: the radiation-pressure acceleration at
// one astronomical unit of a satellite with reflection coefficient KR,
// cross-section AR (m^2) and mass MR (kg). MR = 0 gives NaN.
long double TOGETREFLVALUE(long double KR, long double AR, long double MR);

// AR * 1000000 / MR: the area-to-mass ratio in the unit that, times a density
// in g/cm^3, gives 1/km. MR = 0 gives NaN.
long double TOGETBALLVALUE(long double AR, long double MR);

}  // namespace satastro
