#include "unjob032.h"

#include "unjoblst.h"

// Not built yet: prints nothing.
void FORJOB032() {}
