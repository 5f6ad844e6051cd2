#include "unjob062.h"

#include "unjoblst.h"

// Not built yet: prints nothing.
void FORJOB062() {}
