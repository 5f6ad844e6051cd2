// Compiled as part of the Earth-orientation layer: the force model lies
// above it, so this include must not be found.
#include <satastro/unforces.h>
