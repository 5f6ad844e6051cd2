#include "unjob093.h"

#include "unjoblst.h"

// Not built yet: prints nothing.
void FORJOB093() {}
