/*
 * Calls two section jobs, each loading the geopotential coefficients for itself.
 */
#include "unjob080.h"

#include "unjob082.h"
#include "unjob085.h"

namespace satastro {

void FORJOB080() {
  FORJOB082();
  FORJOB085();
}

}  // namespace satastro
