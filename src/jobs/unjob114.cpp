#include "unjob114.h"

#include "unjoblst.h"

// Not built yet: prints nothing.
void FORJOB114() {}
