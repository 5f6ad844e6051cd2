/*
 * Calls four section jobs in turn; each prints its own heading and results.
 */
#include "unjob030.h"

#include "unjob031.h"
#include "unjob032.h"
#include "unjob033.h"
#include "unjob034.h"

namespace satastro {

void FORJOB030() {
  FORJOB031();
  FORJOB032();
  FORJOB033();
  FORJOB034();
}

}  // namespace satastro
