#include "unjob074.h"

#include "unjoblst.h"

// Not built yet: prints nothing.
void FORJOB074() {}
