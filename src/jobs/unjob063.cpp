#include "unjob063.h"

#include "unjoblst.h"

// Not built yet: prints nothing.
void FORJOB063() {}
