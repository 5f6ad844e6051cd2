#include "unjob034.h"

#include "unjoblst.h"

// Not built yet: prints nothing.
void FORJOB034() {}
