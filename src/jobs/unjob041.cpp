#include "unjob041.h"

#include "unjoblst.h"

// Not built yet: prints nothing.
void FORJOB041() {}
