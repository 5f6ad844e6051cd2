#include "unjob094.h"

#include "unjoblst.h"

// Not built yet: prints nothing.
void FORJOB094() {}
