// Compiled as part of the Earth-orientation layer: the time scales and the
// shared types lie below it and must be found.
#include <satastro/uncontyp.h>
#include <satastro/unfortim.h>
#include <satastro/unfornut.h>
