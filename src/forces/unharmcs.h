// The store of unnormalised geopotential coefficients, complete to degree
// and order 12 (without the factor (-1)^m).
#pragma once

#include <satastro/uncontyp.h>

namespace satastro {

// CZON[n] = C(n,0), n = 1 to 12 (CZON[1] = 0 and is never used).
extern TREALARRAY<12> CZON;
// CTES[k] = C(n,m), STES[k] = S(n,m) for m >= 1, k = 1 to 77, stored order
// by order: m = 1 to 12 and, within each order, n = max(2, m) to 12
// (k = 1..11 hold m = 1, n = 2..12; k = 12..22 m = 2; k = 23..32 m = 3; ...;
// k = 77 n = m = 12).
extern TREALARRAY<77> CTES;
extern TREALARRAY<77> STES;

// Fills CZON, CTES and STES with the coefficient table. Until it is called
// the store is all zero; calling it again reloads the same values.
void HARMCSVALUE();

}  // namespace satastro
