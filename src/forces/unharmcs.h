/// \file
/// The store of unnormalised geopotential coefficients, complete to degree
/// and order 12 (without the factor (-1)^m).
#pragma once

#include <satastro/uncontyp.h>

namespace satastro {

/// The zonal coefficients: CZON[n] = C(n,0), n = 1 to 12.
///
/// Notes:
///  - CZON[1] = 0 and is never used.
///  - All zero until HARMCSVALUE fills the store; read by FORCEDUETOGEOHARM.
///    See @ref stores.
extern TREALARRAY<12> CZON;
/// The tesseral and sectorial cosine coefficients: CTES[k] = C(n,m), m >= 1,
/// k = 1 to 77.
///
/// Notes:
///  - Stored order by order: m = 1 to 12 and, within each order, n = max(2,
///    m) to 12 (k = 1..11 hold m = 1, n = 2..12; k = 12..22 m = 2; k = 23..32
///    m = 3; ...; k = 77 n = m = 12).
///  - All zero until HARMCSVALUE fills the store. See @ref stores.
extern TREALARRAY<77> CTES;
/// The tesseral and sectorial sine coefficients: STES[k] = S(n,m), in the
/// order of CTES.
///
/// Notes:
///  - All zero until HARMCSVALUE fills the store. See @ref stores.
extern TREALARRAY<77> STES;

/// The geopotential coefficients of one force model, in the layout of the
/// stores CZON, CTES and STES.
///
/// Notes:
///  - All zero when default-made; HARMCSVALUEX fills it with the
///    table of HARMCSVALUE(). A value type: each force model holds its own.
struct THARMCOEFS {
  TREALARRAY<12> CZON;  ///< C(n,0), n = 1 to 12, as the store CZON
  TREALARRAY<77> CTES;  ///< C(n,m), m >= 1, in the order of the store CTES
  TREALARRAY<77> STES;  ///< S(n,m), m >= 1, in the order of the store STES
};

/// Fills a coefficient set with the table of HARMCSVALUE().
///
/// Returned:
///  - H: the same values HARMCSVALUE() puts into CZON, CTES and STES.
///
/// Notes:
///  - Reads and writes no store.
void HARMCSVALUEX(THARMCOEFS& H);

/// Fills CZON, CTES and STES with the coefficient table.
///
/// Given:
///  - nothing.
///
/// Returned:
///  - nothing: the store holds the table (decimal values read into 80 bits).
///
/// Notes:
///  - Until it is called the store is all zero; calling it again reloads the
///    same values. See @ref stores.
void HARMCSVALUE();

}  // namespace satastro
