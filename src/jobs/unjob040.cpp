/*
 * Calls six section jobs in turn; no values pass between them, so each computes its own inputs.
 */
#include "unjob040.h"

#include "unjob041.h"
#include "unjob042.h"
#include "unjob043.h"
#include "unjob044.h"
#include "unjob045.h"
#include "unjob046.h"

namespace satastro {

void FORJOB040() {
  FORJOB041();
  FORJOB042();
  FORJOB043();
  FORJOB044();
  FORJOB045();
  FORJOB046();
}

}  // namespace satastro
