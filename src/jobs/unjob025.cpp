#include "unjob025.h"

#include "unjoblst.h"

// Not built yet: prints nothing.
void FORJOB025() {}
