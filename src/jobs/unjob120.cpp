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
// long as case A. The two runs of a case take the same moments: one feed
// forms their work for both.
void STARTJOB120AHEAD() {
  const std::shared_ptr<TMOMENTFEED> FEEDB = PROGNOSFEED('B', 2);
  STARTPROGNOSAHEAD('B', 122, FEEDB, 0);
  STARTPROGNOSAHEAD('B', 124, FEEDB, 1);
  const std::shared_ptr<TMOMENTFEED> FEEDA = PROGNOSFEED('A', 2);
  STARTPROGNOSAHEAD('A', 122, FEEDA, 0);
  STARTPROGNOSAHEAD('A', 123, FEEDA, 1);
}

}  // namespace satastro
