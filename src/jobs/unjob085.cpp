#include "unjob085.h"

#include "unjoblst.h"

// Not built yet: prints nothing.
void FORJOB085() {}
