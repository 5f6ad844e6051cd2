#include "unjob124.h"

#include "unjoblst.h"

// Not built yet: prints nothing.
void FORJOB124() {}
