#include "unjob122.h"

#include "unjoblst.h"

// Not built yet: prints nothing.
void FORJOB122() {}
