#include "unjob042.h"

#include "unjoblst.h"

// Not built yet: prints nothing.
void FORJOB042() {}
