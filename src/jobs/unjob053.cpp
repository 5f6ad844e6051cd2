#include "unjob053.h"

#include "unjoblst.h"

// Not built yet: prints nothing.
void FORJOB053() {}
