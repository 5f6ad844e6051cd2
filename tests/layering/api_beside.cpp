// Compiled as part of the typed layer's messages folder: the ground folder
// stands beside it, not below, so this include must not be found.
#include <satastro/omm.h>
#include <satastro/station.h>
