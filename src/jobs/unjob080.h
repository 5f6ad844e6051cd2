// Chapter 8: runs its sections in order, and the acceleration block that
// the force sections share.
#pragma once

#include <satastro/uncontyp.h>

namespace satastro {

void FORJOB080();

// Block G, three lines: the components of F (km/s^2) in mm/s^2 as
// "   " [F[i]*1000000 19:9] "  x component in milimetre per s^2" (y, z).
void WRITEACCELMM(const TVECT3& F);

}  // namespace satastro
