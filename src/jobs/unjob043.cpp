#include "unjob043.h"

#include "unjoblst.h"

// Not built yet: prints nothing.
void FORJOB043() {}
