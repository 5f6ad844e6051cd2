#include "unjob033.h"

#include "unjoblst.h"

// Not built yet: prints nothing.
void FORJOB033() {}
