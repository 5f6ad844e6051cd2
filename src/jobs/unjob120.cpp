#include "unjob120.h"

#include "unjob122.h"
#include "unjob123.h"
#include "unjob124.h"

namespace satastro {

void FORJOB120() {
  FORJOB122();
  FORJOB123();
  FORJOB124();
}

}  // namespace satastro
