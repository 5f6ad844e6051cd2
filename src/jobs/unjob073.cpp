#include "unjob073.h"

#include "unjoblst.h"

// Not built yet: prints nothing.
void FORJOB073() {}
