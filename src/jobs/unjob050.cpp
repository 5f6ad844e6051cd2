/*
 * Calls three section jobs that each restate the same civil date.
 */
#include "unjob050.h"

#include "unjob053.h"
#include "unjob054.h"
#include "unjob055.h"

namespace satastro {

void FORJOB050() {
  FORJOB053();
  FORJOB054();
  FORJOB055();
}

}  // namespace satastro
