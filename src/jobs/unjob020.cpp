/*
 * Runs the sections one after another, so the call order sets the listing's order.
 */
#include "unjob020.h"

#include "unjob021.h"
#include "unjob022.h"
#include "unjob023.h"
#include "unjob024.h"
#include "unjob025.h"

namespace satastro {

void FORJOB020() {
  FORJOB021();
  FORJOB022();
  FORJOB023();
  FORJOB024();
  FORJOB025();
}

}  // namespace satastro
