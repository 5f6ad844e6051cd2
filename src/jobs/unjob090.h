// Chapter 9: runs its sections in order, and the blocks its sections share.
#pragma once

#include <satastro/uncontyp.h>

namespace satastro {

void FORJOB090();

// Block S, seven lines: the moment UTC as [UTC 19:8], the position R (km)
// as [R[i] 19:6] and the velocity V (km/s) as [V[i] 19:9], each after three
// blanks and before its label.
void WRITESTATE(long double UTC, const TVECT3& R, const TVECT3& V);

// An example orbit of the chapter: the state from Keplerian elements (the
// semi-major axis from the period in seconds, angles in degrees).
void STATEFROMELEMENTS(long double PERIOD, long double E, long double I, long double NODE, long double PERIG,
                       long double MANOM, TVECT3& VECR, TVECT3& VECV);

// One example of a single force: the state from the elements (as
// STATEFROMELEMENTS), the acceleration of the force CHF alone (as
// TOSELECTFORCE) at the moment UTC, then "  InPut", block S, "  OutPut",
// the line HEADING and the acceleration in mm/s^2.
void WRITEFORCEEXAMPLE(char CHF, long double UTC, long double PERIOD, long double E, long double I,
                       long double NODE, long double PERIG, long double MANOM, const char* HEADING);

}  // namespace satastro
