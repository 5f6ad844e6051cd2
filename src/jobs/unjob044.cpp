#include "unjob044.h"

#include "unjoblst.h"

// Not built yet: prints nothing.
void FORJOB044() {}
