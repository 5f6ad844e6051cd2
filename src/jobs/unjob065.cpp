#include "unjob065.h"

#include "unjoblst.h"

// Not built yet: prints nothing.
void FORJOB065() {}
