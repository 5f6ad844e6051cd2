#include "unjob031.h"

#include "unjoblst.h"

// Not built yet: prints nothing.
void FORJOB031() {}
