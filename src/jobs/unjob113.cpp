#include "unjob113.h"

#include "unjoblst.h"

// Not built yet: prints nothing.
void FORJOB113() {}
