#include "unjob101.h"

#include "unjoblst.h"

// Not built yet: prints nothing.
void FORJOB101() {}
