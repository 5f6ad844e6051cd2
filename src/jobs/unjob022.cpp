#include "unjob022.h"

#include "unjoblst.h"

// Not built yet: prints nothing.
void FORJOB022() {}
