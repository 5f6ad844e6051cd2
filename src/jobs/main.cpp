// The worked-example program: runs the chapters in their fixed order and
// prints one fixed listing to standard output. The long trajectories (10.1
// and the predictions of chapter 12) are started first, each on a thread of
// its own into a text, and printed in their places; the rest runs here.
// Compiled with SATASTRO_LISTING_NO_MAIN it is the routine RUNLISTING alone,
// which the command-line program's listing calls, so both print the same
// bytes.
#include "main.h"
#include "unjob020.h"
#include "unjob030.h"
#include "unjob040.h"
#include "unjob050.h"
#include "unjob060.h"
#include "unjob070.h"
#include "unjob080.h"
#include "unjob090.h"
#include "unjob101.h"
#include "unjob110.h"
#include "unjob120.h"
#include "unjob140.h"
#include "unjoblst.h"

namespace satastro {

void RUNLISTING() {
  STARTJOB120AHEAD();
  STARTJOB101AHEAD();
  FORJOB020();
  FORJOB030();
  FORJOB040();
  FORJOB050();
  FORJOB060();
  FORJOB070();
  FORJOB080();
  FORJOB090();
  FORJOB101();
  FORJOB110();
  FORJOB120();
  FORJOB140();
  FINISHOUTPUT();
}

}  // namespace satastro

#ifndef SATASTRO_LISTING_NO_MAIN
int main() {
  satastro::RUNLISTING();
  return 0;
}
#endif
