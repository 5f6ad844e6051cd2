/*
 * The order of these calls is the order of the printed sections.
 */
#include "unjob110.h"

#include "unjob112.h"
#include "unjob113.h"
#include "unjob114.h"
#include "unjob115.h"

namespace satastro {

void FORJOB110() {
  FORJOB112();
  FORJOB113();
  FORJOB114();
  FORJOB115();
}

}  // namespace satastro
