#include "unjob071.h"

#include "unjoblst.h"

// Not built yet: prints nothing.
void FORJOB071() {}
