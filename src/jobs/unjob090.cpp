/*
 * Calls the Moon, Sun, radiation pressure and drag sections in turn.
 */
#include "unjob090.h"

#include "unjob092.h"
#include "unjob093.h"
#include "unjob094.h"
#include "unjob095.h"

namespace satastro {

void FORJOB090() {
  FORJOB092();
  FORJOB093();
  FORJOB094();
  FORJOB095();
}

}  // namespace satastro
