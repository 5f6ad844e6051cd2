// Compiled as part of the typed layer's SGP4 folder: the ground folder
// (stations, passes) stands above it, so this include must not be found.
#include <satastro/sgp4.h>
#include <satastro/station.h>
