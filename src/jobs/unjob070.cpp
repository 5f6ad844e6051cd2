/*
 * Calls six section jobs, each building the same civil moment for itself before printing.
 */
#include "unjob070.h"

#include "unjob071.h"
#include "unjob072.h"
#include "unjob073.h"
#include "unjob074.h"
#include "unjob075.h"
#include "unjob076.h"

namespace satastro {

void FORJOB070() {
  FORJOB071();
  FORJOB072();
  FORJOB073();
  FORJOB074();
  FORJOB075();
  FORJOB076();
}

}  // namespace satastro
