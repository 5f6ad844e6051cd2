#include "unjob064.h"

#include "unjoblst.h"

// Not built yet: prints nothing.
void FORJOB064() {}
