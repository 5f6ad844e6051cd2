#include "unjob024.h"

#include "unjoblst.h"

// Not built yet: prints nothing.
void FORJOB024() {}
