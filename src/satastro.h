/// \file
/// The whole library in one include: every public header of satastro, from
/// the shared types up to the orbit representations, the integrator and the
/// NORAD elements, and the typed API above them (Time, State, ForceModel,
/// Propagator). The worked-example listing is not part of it.
#pragma once

#include <satastro/config.h>

#include <satastro/uncontyp.h>
#include <satastro/unforcoo.h>
#include <satastro/unforfun.h>
#include <satastro/unmathfn.h>

#include <satastro/unfordat.h>
#include <satastro/unfortim.h>

#include <satastro/unfornut.h>
#include <satastro/unforpnm.h>
#include <satastro/unforrom.h>
#include <satastro/unforsit.h>
#include <satastro/iau2006_series.h>
#include <satastro/iau2006.h>

#include <satastro/unformun.h>
#include <satastro/unformup.h>
#include <satastro/unformus.h>

#include <satastro/unforatm.h>
#include <satastro/unforceh.h>
#include <satastro/unforcem.h>
#include <satastro/unforcep.h>
#include <satastro/unforces.h>
#include <satastro/momentfeed.h>
#include <satastro/unforsop.h>
#include <satastro/shadow.h>
#include <satastro/unharmcs.h>

#include <satastro/unevprog.h>
#include <satastro/uneverim.h>
#include <satastro/unforkep.h>
#include <satastro/unfornor.h>
#include <satastro/unforvec.h>
#include <satastro/unsgp4.h>

// The typed layer, folder by folder from the bottom.
#include <satastro/error.h>
#include <satastro/utf8.h>
// time
#include <satastro/time.h>
#include <satastro/eop.h>
// frames
#include <satastro/frame.h>
#include <satastro/state.h>
#include <satastro/astro.h>
#include <satastro/iau2006_frames.h>
// propagation
#include <satastro/elements.h>
#include <satastro/force_model.h>
#include <satastro/many_orbits.h>
#include <satastro/propagator.h>
#include <satastro/trajectory.h>
#include <satastro/variational.h>
#include <satastro/covariance.h>
// sgp4
#include <satastro/tle.h>
#include <satastro/sgp4.h>
#include <satastro/sgp4_double.h>
#include <satastro/sgp4_covariance.h>
// ground
#include <satastro/station.h>
#include <satastro/events.h>
#include <satastro/passes.h>
#include <satastro/sunlight.h>
// messages
#include <satastro/omm.h>
#include <satastro/cdm.h>
#include <satastro/odm.h>
#include <satastro/oem.h>
#include <satastro/opm.h>
#include <satastro/tdm.h>
// conjunction
#include <satastro/probability.h>
// estimation
#include <satastro/measurements.h>
#include <satastro/batch.h>
#include <satastro/tdm_measurements.h>
#include <satastro/tle_fit.h>
