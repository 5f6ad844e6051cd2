#include "unjob123.h"

#include "unjoblst.h"

// Not built yet: prints nothing.
void FORJOB123() {}
