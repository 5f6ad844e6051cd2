#include "unjob055.h"

#include "unjoblst.h"

// Not built yet: prints nothing.
void FORJOB055() {}
