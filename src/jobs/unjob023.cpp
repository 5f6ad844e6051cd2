#include "unjob023.h"

#include "unjoblst.h"

// Not built yet: prints nothing.
void FORJOB023() {}
