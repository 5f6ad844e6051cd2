#include "unjob075.h"

#include "unjoblst.h"

// Not built yet: prints nothing.
void FORJOB075() {}
