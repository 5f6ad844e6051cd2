#include "unjob140.h"

#include "unjoblst.h"

// Not built yet: prints nothing.
void FORJOB140() {}
