#include "unjob061.h"

#include "unjoblst.h"

// Not built yet: prints nothing.
void FORJOB061() {}
