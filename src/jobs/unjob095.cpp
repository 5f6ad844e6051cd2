#include "unjob095.h"

#include "unjoblst.h"

// Not built yet: prints nothing.
void FORJOB095() {}
