// Chapter 11 of the worked-example listing: the equator and meridian
// condition vectors (sections 11.2 to 11.5), and what its sections share.
#pragma once

#include <satastro/uncontyp.h>

namespace satastro {

void FORJOB110();

// The number of example orbits of the chapter.
inline constexpr int NUMEXAMPLES110 = 2;

// The state of example orbit NEXAMPLE (1 or 2) from its Keplerian elements:
// position VECR (km) and velocity VECV (km/s).
void TOGETEXAMPLESTATE110(int NEXAMPLE, TVECT3& VECR, TVECT3& VECV);

// Cartesian state block, six lines: the coordinates as [X 19:3], the
// velocity components as [X 19:6].
void WRITECARTSTATE110(const TVECT3& VECR, const TVECT3& VECV);

// Condition vector block, seven lines: range and speed, then each angle in
// radians [X 19:10] and degrees [X 19:6]. MERIDIAN selects the labels of the
// meridian vector.
void WRITECONDVECTOR110(bool MERIDIAN, long double DIST, long double VELT, long double THET, long double INCL,
                        long double NODE, long double ARGU);

}  // namespace satastro
