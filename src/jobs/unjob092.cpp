#include "unjob092.h"

#include "unjoblst.h"

// Not built yet: prints nothing.
void FORJOB092() {}
