#include "unjob045.h"

#include "unjoblst.h"

// Not built yet: prints nothing.
void FORJOB045() {}
