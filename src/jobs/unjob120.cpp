#include "unjob120.h"

#include "unjob122.h"
#include "unjob123.h"
#include "unjob124.h"
#include "unjobwrt.h"

namespace satastro {

void FORJOB120() {
  FORJOB122();
  FORJOB123();
  FORJOB124();
}

// The runs of FORJOB122, FORJOB123 and FORJOB124 (PROGNOSRUN of each case
// they print); case B, 16 days in steps of 300 s, takes about five times as
// long as case A.
void STARTJOB120AHEAD() {
  STARTPROGNOSAHEAD('B', 122);
  STARTPROGNOSAHEAD('B', 124);
  STARTPROGNOSAHEAD('A', 122);
  STARTPROGNOSAHEAD('A', 123);
}

}  // namespace satastro
