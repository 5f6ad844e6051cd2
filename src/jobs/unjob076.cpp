#include "unjob076.h"

#include "unjoblst.h"

// Not built yet: prints nothing.
void FORJOB076() {}
