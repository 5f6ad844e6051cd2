// Compiled as part of the typed layer's ground folder: every folder it
// stands on (sgp4, propagation, frames, time) and the library below them
// must be found.
#include <satastro/astro.h>
#include <satastro/eop.h>
#include <satastro/error.h>
#include <satastro/passes.h>
#include <satastro/propagator.h>
#include <satastro/sgp4.h>
#include <satastro/state.h>
#include <satastro/time.h>
#include <satastro/uncontyp.h>
