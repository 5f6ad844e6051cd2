// The built-in detectors and the SGP4 trajectory on given grids: the
// public factories give each its own; a search on one thread (the passes)
// gives all of its functions one shared set, so that each node of the
// Earth's orientation and the Sun is formed once.
#pragma once

#include <satastro/eop.h>
#include <satastro/events.h>
#include <satastro/sgp4.h>
#include <satastro/station.h>

#include "moment_grid.h"

namespace satastro::internal {

EventDetector elevation_detector(const Station& station, const EarthOrientation& orientation,
                                 long double min_elevation_rad, long double max_check_s, Grids grids);
EventDetector culmination_detector(const Station& station, const EarthOrientation& orientation, long double max_check_s,
                                   Grids grids);
EventDetector shadow_detector(const char* name, bool umbra, long double max_check_s, Grids grids, ShadowSun sun);
EventDetector sun_elevation_detector(const Station& station, long double elevation_rad,
                                     const EarthOrientation& orientation, long double max_check_s, Grids grids);
TrajectoryFunction sgp4_trajectory(const Sgp4& sgp4, Grids grids);

}  // namespace satastro::internal
