/// \file
/// The probability of collision of two objects at their time of closest
/// approach (TCA), from their states, their covariances and the radius of a
/// sphere that holds both bodies (the hard-body radius): the short-encounter
/// (two-dimensional) methods of Foster (numerical integration over the
/// hard-body circle in the encounter plane), Chan (series) and Alfano
/// (the maximum over the covariance's size), with flags for the encounters
/// where a short-encounter method is known to fail.
///
/// The encounter plane is the plane through the primary, normal to the
/// relative velocity v = v2 - v1. Its axes are xi, along the part of the
/// relative position r = r2 - r1 normal to v, and zeta = (r x v)/|r x v|.
/// The combined covariance (the sum of both objects' position covariances,
/// in the fixed system) is projected onto the plane, and the probability is
/// that of a two-dimensional Gaussian of that covariance, centred on the
/// miss, falling within the circle of the hard-body radius about the origin.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include <satastro/astro.h>
#include <satastro/cdm.h>
#include <satastro/covariance.h>
#include <satastro/state.h>

namespace satastro {

/// A 2x2 matrix, 0-based: m[row][column].
using Mat22 = std::array<std::array<long double, 2>, 2>;
/// A 6x6 matrix, 0-based: m[row][column]; as a state covariance, rows and
/// columns 0-2 the position (m), 3-5 the velocity (m/s).
using Mat66 = std::array<std::array<long double, 6>, 6>;

// The axes a covariance is given in: CovarianceFrame (covariance.h), RTN
// (the object's own radial, transverse, normal axes: R = r/|r|,
// N = (r x v)/|r x v|, T = N x R, from its position and velocity in the fixed
// system, the CCSDS conjunction message's RTN; the velocity components those
// of the inertial velocity along the same axes) or Fixed (the fixed system of
// J2000.0, x, y, z).

/// One object of an encounter, at the time of closest approach.
struct EncounterObject {
  Vec3 position_km{};   ///< position, km, fixed system of J2000.0 (EME2000)
  Vec3 velocity_kms{};  ///< velocity, km/s, fixed system of J2000.0
  /// The state's covariance, m^2, m^2/s and m^2/s^2; all zero for an object
  /// without one. Only its position block enters the probability; the
  /// velocity block enters the flags.
  Mat66 covariance{};
  CovarianceFrame frame = CovarianceFrame::RTN;  ///< the axes of covariance
};

/// The methods of the probability of collision.
enum class PcMethod {
  Foster,     ///< the integral over the hard-body circle (Foster 1992), adaptive quadrature
  Chan,       ///< Chan's series (1997): the equal-area isotropic form, summed to convergence
  AlfanoMax,  ///< Alfano's maximum probability over the size of the covariance (2005)
};

/// The name of a method: "foster", "chan" or "alfano-max".
const char* pc_method_name(PcMethod method);

/// The method of a name: "foster", "chan", "alfano-max" (also "alfano"), in
/// any case.
///
/// Notes:
///  - Throws satastro::error quoting the text for any other name.
PcMethod pc_method_from_name(std::string_view name);

/// What is done with a covariance that is not positive semidefinite.
enum class CovarianceRepair {
  /// The eigenvalues of each object's position covariance below 0 are set
  /// to 0, and those of the combined covariance in the encounter plane
  /// below 1e-12 times the larger are set to that: the nearest positive
  /// semidefinite matrix (Frobenius norm), then a floor that keeps the
  /// Gaussian's density finite. The result carries the flag
  /// covariance_repaired.
  Clip,
  /// Throws satastro::error naming the object and the negative eigenvalue.
  Refuse,
};

/// The conditions a result is flagged with.
enum class PcFlag {
  /// The relative speed is below PcOptions::low_speed_mps, or the combined
  /// velocity uncertainty (the largest standard deviation) exceeds
  /// PcOptions::speed_uncertainty_ratio of it: the direction of the relative
  /// motion, and with it the encounter plane, is uncertain, which a
  /// short-encounter method does not allow for.
  LowRelativeSpeed,
  /// The encounter lasts more than PcOptions::long_encounter_fraction of the
  /// shorter orbital period (the time to cross PcOptions::encounter_sigmas
  /// combined standard deviations either side along the relative velocity):
  /// the relative motion is not straight over it.
  LongEncounter,
  /// A covariance was not positive semidefinite and was repaired
  /// (CovarianceRepair::Clip).
  CovarianceRepaired,
  /// Neither object has a covariance: Alfano's maximum over every isotropic
  /// covariance.
  NoCovariance,
  /// The miss is within the hard-body radius.
  MissWithinHardBody,
};

/// The name of a flag: "low_relative_speed", "long_encounter",
/// "covariance_repaired", "no_covariance", "miss_within_hbr".
const char* pc_flag_name(PcFlag flag);

/// The choices of a probability computation.
struct PcOptions {
  PcMethod method = PcMethod::Foster;  ///< the method
  /// The relative accuracy asked of Foster's integral (and of the integrals
  /// of Alfano's maximum), in [1e-15, 1e-3]: the adaptive quadrature stops
  /// when its error estimate is below this times the integral's value.
  long double tolerance = 1.0e-12L;
  CovarianceRepair repair = CovarianceRepair::Clip;  ///< a covariance not positive semidefinite
  /// The miss vector in the encounter plane: false (the default) takes the
  /// relative position at the given TCA whole, its length |r| along xi, as
  /// the conjunction messages' miss distance and the field's tools do;
  /// true takes its part normal to the relative velocity (the miss of the
  /// straight relative motion, when the given TCA is not exactly the time
  /// of closest approach).
  bool project_miss = false;
  long double low_speed_mps = 10.0L;             ///< flag LowRelativeSpeed below this relative speed, m/s
  long double speed_uncertainty_ratio = 0.05L;   ///< flag LowRelativeSpeed above this sigma_v / v_rel
  long double long_encounter_fraction = 0.02L;   ///< flag LongEncounter above this fraction of a period
  long double encounter_sigmas = 5.0L;           ///< the extent of the encounter, standard deviations
};

/// An encounter projected onto its encounter plane.
struct EncounterPlane {
  long double miss_m = 0.0L;      ///< |r2 - r1|, m
  long double vrel_mps = 0.0L;    ///< |v2 - v1|, m/s
  Vec3 xi{};                      ///< the plane's first axis, along the miss (unit, fixed system)
  Vec3 zeta{};                    ///< the plane's second axis, (r x v)/|r x v| (unit, fixed system)
  Vec3 along{};                   ///< the relative velocity's direction (unit, fixed system)
  std::array<long double, 2> miss_plane_m{};  ///< the miss in the plane (xi, zeta), m
  Mat22 covariance_m2{};          ///< the combined position covariance in the plane (xi, zeta), m^2
  Mat33 combined_m2{};            ///< the combined position covariance, fixed system, m^2
  long double sigma_major_m = 0.0L;  ///< the plane covariance's larger standard deviation, m
  long double sigma_minor_m = 0.0L;  ///< the plane covariance's smaller standard deviation, m
  /// The duration of the encounter, s: 2 encounter_sigmas standard
  /// deviations of the combined position along the relative velocity,
  /// divided by the relative speed.
  long double encounter_s = 0.0L;
  long double period_s = 0.0L;    ///< the shorter osculating period of the two orbits, s (infinity when neither is bound)
  long double velocity_sigma_mps = 0.0L;  ///< the largest standard deviation of the combined velocity, m/s
  bool has_covariance = false;    ///< whether the combined plane covariance is not zero
  std::vector<PcFlag> flags;      ///< LowRelativeSpeed, LongEncounter, CovarianceRepaired as they hold
};

/// The encounter plane of two objects at their TCA.
///
/// Given:
///  - primary, secondary: the objects (states in the fixed system, km and
///    km/s; covariances in m and m/s in their frames).
///  - options: repair, project_miss and the flags' thresholds.
///
/// Returned:
///  - the plane: the miss, the relative speed, the combined covariance in
///    the fixed system and in the plane, and the flags of the encounter.
///
/// Notes:
///  - An RTN covariance is turned into the fixed system by the rotation of
///    the object's RTN axes, C = M C_rtn M^T, M = [R T N], on the position
///    and the velocity blocks alike.
///  - With a zero relative position the axes xi and zeta are any pair
///    normal to the relative velocity (the miss is 0 whatever they are).
///  - Throws satastro::error naming the argument for a value that is NaN or
///    infinite, a position of zero or a velocity along it (an object's RTN
///    axes undefined, with an RTN covariance), a covariance that is not
///    symmetric (to 1e-9 of its diagonal), a negative variance, equal
///    velocities (no encounter plane), and, with CovarianceRepair::Refuse,
///    a position covariance that is not positive semidefinite.
EncounterPlane encounter_plane(const EncounterObject& primary, const EncounterObject& secondary,
                               const PcOptions& options = {});

/// The probability of collision and what it was computed from.
struct PcResult {
  long double pc = 0.0L;           ///< the probability, in [0, 1]
  PcMethod method = PcMethod::Foster;  ///< the method
  /// The estimated absolute error of pc: the quadrature's estimate (Foster,
  /// Alfano), the first term left out of the series (Chan).
  long double error_estimate = 0.0L;
  long double hbr_m = 0.0L;        ///< the hard-body radius, m
  /// AlfanoMax: the factor of the combined covariance that gives the
  /// maximum (with NoCovariance the variance of the isotropic covariance,
  /// m^2; 0 when the miss is within the hard-body radius); 1 otherwise.
  long double covariance_scale = 1.0L;
  EncounterPlane plane;            ///< the encounter
  std::vector<PcFlag> flags;       ///< the plane's flags, then NoCovariance and MissWithinHardBody as they hold
};

/// The probability of collision of an encounter in its plane.
///
/// Given:
///  - plane: from encounter_plane (or made by hand: miss_plane_m,
///    covariance_m2 and has_covariance are used, with flags passed on).
///  - hbr_m: the hard-body radius, m (> 0, finite).
///  - options: method and tolerance.
///
/// Returned:
///  - Foster: the integral of the Gaussian density of the plane covariance,
///    centred on the miss, over the disc of radius hbr_m about the origin.
///    In the covariance's principal axes (x major, y minor) the integral
///    over y is exact (error functions, as differences of complementary
///    ones where both limits lie on one side of the centre, so that
///    probabilities down to about 1e-4900 keep their relative precision);
///    the one over x = hbr sin(t), t in [-pi/2, pi/2], is adaptive
///    Gauss-Legendre quadrature (10 points, each panel checked against its
///    two halves), its panels first split where the density's peak and the
///    edge of the minor axis' band lie, until the sum of the panels' error
///    estimates is below tolerance times the integral.
///  - Chan: exp(-v/2) sum_m (v/2)^m/m! (1 - exp(-u/2) sum_{k<=m}
///    (u/2)^k/k!), u = hbr^2/(sigma_x sigma_y), v = x^2/sigma_x^2 +
///    y^2/sigma_y^2 in the principal axes: the disc, scaled into the space
///    where the covariance is round, replaced by a circle of the same area.
///    Exact for a round covariance; otherwise close to Foster's integral
///    only while the disc is small against sigma_y (within 1% for hbr <
///    sigma_y/10 on real conjunctions; tens of % for hbr near sigma_y, the
///    miss along the minor axis). Summed in logarithms to a relative
///    1e-22; more than 2e7 terms needed is refused.
///  - AlfanoMax: the largest Foster probability over the factors k > 0 of
///    the combined covariance (its shape and orientation kept), found by
///    golden-section search on ln k about k = m^T C^-1 m / 2, where the
///    small-radius form hbr^2 exp(-1)/(m^T C^-1 m sqrt(det C)) peaks.
///    Without a covariance, the largest over every isotropic covariance
///    s^2 I (near s^2 = |m|^2/2, value about hbr^2 exp(-1)/|m|^2). With the
///    miss within the hard-body radius, 1 (the limit of a vanishing
///    covariance).
///
/// Notes:
///  - Throws satastro::error naming the argument for hbr_m not finite or
///    <= 0, a tolerance outside [1e-15, 1e-3], a plane whose miss or
///    covariance is not finite, and Foster or Chan without a covariance
///    (has_covariance false): "no covariance: use alfano-max".
PcResult collision_probability(const EncounterPlane& plane, long double hbr_m, const PcOptions& options = {});

/// The probability of collision of two objects at their TCA:
/// collision_probability(encounter_plane(primary, secondary, options), hbr_m, options).
PcResult collision_probability(const EncounterObject& primary, const EncounterObject& secondary, long double hbr_m,
                               const PcOptions& options = {});

/// An object of a conjunction data message for collision_probability: its
/// state and the 6x6 block of its covariance, RTN.
EncounterObject encounter_object(const CdmObject& object);

/// The method's name in a CDM's COLLISION_PROBABILITY_METHOD: "FOSTER-1992",
/// "CHAN-1997", "ALFANO-2005".
const char* cdm_method_name(PcMethod method);

/// Records a probability in a message for writing: COLLISION_PROBABILITY,
/// COLLISION_PROBABILITY_METHOD (cdm_method_name) and the hard-body radius
/// (its "COMMENT HBR" line).
void record_probability(Cdm& cdm, const PcResult& pc);

}  // namespace satastro
