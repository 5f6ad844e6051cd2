#include "unjob054.h"

#include "unjoblst.h"

// Not built yet: prints nothing.
void FORJOB054() {}
