#include "unjob072.h"

#include "unjoblst.h"

// Not built yet: prints nothing.
void FORJOB072() {}
