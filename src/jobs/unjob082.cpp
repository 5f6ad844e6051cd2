#include "unjob082.h"

#include "unjoblst.h"

// Not built yet: prints nothing.
void FORJOB082() {}
