/*
 * Calls five section jobs; the first three share one date, the last two another.
 */
#include "unjob060.h"

#include "unjob061.h"
#include "unjob062.h"
#include "unjob063.h"
#include "unjob064.h"
#include "unjob065.h"

namespace satastro {

void FORJOB060() {
  FORJOB061();
  FORJOB062();
  FORJOB063();
  FORJOB064();
  FORJOB065();
}

}  // namespace satastro
