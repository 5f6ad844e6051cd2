#include "unjob115.h"

#include "unjoblst.h"

// Not built yet: prints nothing.
void FORJOB115() {}
