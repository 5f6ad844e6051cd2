#include "unjob046.h"

#include "unjoblst.h"

// Not built yet: prints nothing.
void FORJOB046() {}
