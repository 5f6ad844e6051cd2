// What the estimation's sources share and do not publish: the station's
// place and motion in the fixed system at an observation's moment, the
// rotations an observation needs (computed once per observation, so that an
// estimator's iterations do not recompute the Earth's orientation), and the
// model of measurements.h on them.
#pragma once

#include <satastro/astro.h>
#include <satastro/measurements.h>
#include <satastro/uncontyp.h>

namespace satastro::estimation_internal {

// The sidereal rate, rad/s of UT1: 1.002737909350795 turns a day.
inline constexpr long double EARTH_RATE = PI22 * 1.002737909350795L / SECDAY;

struct SiteGeometry {
  Mat33 to_terrestrial{};  // fixed -> terrestrial (ITRF with a table) at the moment
  Vec3 position{};         // the station, fixed system, km
  Vec3 velocity{};         // its velocity by the Earth's rotation, fixed system, km/s
};

struct Geometry {
  SiteGeometry site;   // for the ground kinds
  Mat33 to_frame{};    // fixed -> the observation's frame (RaDec, Position, PositionVelocity)
};

Vec3 sub(const Vec3& a, const Vec3& b);
long double dot(const Vec3& a, const Vec3& b);
long double norm(const Vec3& a);

// frame_matrix(Fixed, to, t) with the orientation's UT1 - UTC or table.
Mat33 earth_matrix(Frame to, const Time& t, const EarthOrientation& orientation);
SiteGeometry site_geometry(const Station& station, const Time& t, const EarthOrientation& orientation);
Geometry geometry(const Measurement& m, const EarthOrientation& orientation);

// predict without its checks, on a geometry of the observation.
Prediction predict_with(const Measurement& m, const State& s, const Geometry& g);

}  // namespace satastro::estimation_internal
