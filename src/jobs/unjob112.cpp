#include "unjob112.h"

#include "unjoblst.h"

// Not built yet: prints nothing.
void FORJOB112() {}
