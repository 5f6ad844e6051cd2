/// \file
/// Conjunction screening: which objects of a catalogue come within a
/// distance of which over a span, when (the time of closest approach, TCA),
/// how close and how fast, with the probability of collision where the
/// objects are given position uncertainties.
///
/// The sieve has three stages, none of which can lose an approach below the
/// threshold (the bounds are in the guide's conjunction page):
///  1. a time search: every object is sampled every step_s seconds; about
///     each sample its motion over the step is a straight segment, off which
///     the true path cannot stray by more than the acceleration bound
///     a_max tau^2/2 (plus a margin for the sampled state's own error). Boxes
///     about those segments, padded by half the threshold, are hashed into a
///     spatial grid; only pairs whose boxes overlap go on, and of them only
///     those whose straight relative motion over the step comes within the
///     threshold plus both pads;
///  2. the apogee/perigee filter: the pair's ranges of radius over the span
///     (each object's, from its samples, padded as above) must come within
///     the threshold;
///  3. the refinement: the range rate (of the models' positions, by a
///     central difference) is evaluated in 80 bits from the objects' own
///     models across the step, and each root
///     where the range has a minimum is found by the Illinois method to
///     better than 1E-5 s; the minimum is kept when it is below the threshold.
///
/// States are in TEME (the numerical objects' are turned into it at each
/// moment); distances are invariant under the rotation between frames.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <satastro/probability.h>
#include <satastro/propagator.h>
#include <satastro/sgp4.h>
#include <satastro/sgp4_double.h>
#include <satastro/time.h>
#include <satastro/tle.h>

namespace satastro {

/// An object of a screening: its state at any moment of the span.
///
/// Notes:
///  - After prepare(), state() is called from many threads at once and must
///    be a function of its argument alone.
class ScreenedObject {
 public:
  virtual ~ScreenedObject() = default;
  /// The catalogue number (the screening's results name objects by it).
  virtual long number() const = 0;
  /// The object's name ("" for none).
  virtual std::string name() const = 0;
  /// Readies the object for the span [from, from + span_s] (a numerical
  /// object propagates here). Throws satastro::error when it cannot: the
  /// screening names the object as failed and goes on without it.
  virtual void prepare(const Time& from, long double span_s) = 0;
  /// The state at t_s UTC seconds from the span's start, TEME, km and km/s.
  ///
  /// Returned:
  ///  - 0 for a state, else a code of the object's own (failure(code) says
  ///    what it means); position and velocity are then not used.
  virtual int state(long double t_s, Vec3& position, Vec3& velocity) const = 0;
  /// What a code of state() means.
  virtual std::string failure(int code) const = 0;
  /// The two-line set's model when the object is one (the double lane
  /// samples it), else nullptr.
  virtual const Sgp4* sgp4() const { return nullptr; }
  /// The covariance at a moment of the span from RTN standard deviations of
  /// the position (m), 6 x 6 RTN, m and m/s.
  ///
  /// Given:
  ///  - t_s: the moment; sigmas_m: R, T, N deviations; at_epoch: whether
  ///    they are the deviations at the object's epoch (else at t_s).
  ///
  /// Notes:
  ///  - The velocity's deviations are those of the position times the mean
  ///    motion (rad/s), the size of the velocity error of an orbit whose
  ///    position is off by them.
  ///  - This default takes the deviations as they stand at t_s whatever
  ///    at_epoch; a two-line set with at_epoch carries them from its epoch
  ///    through SGP4 (sgp4_covariance).
  virtual Mat66 covariance_at(long double t_s, const std::array<long double, 3>& sigmas_m, bool at_epoch) const;
};

/// A two-line set (or OMM) through SGP4/SDP4 for a screening.
///
/// Notes:
///  - Throws satastro::error as Sgp4's constructor; a set the model refuses
///    at its epoch fails in prepare() with the model's message.
std::shared_ptr<ScreenedObject> screened_sgp4(const TwoLineElements& elements, Sgp4Options options = {});

/// An orbit of the numerical Propagator for a screening.
///
/// Given:
///  - number, name: the object's; model: its forces; start: its state (the
///    fixed system, as the Propagator's); tolerance: the adaptive steps'.
///
/// Notes:
///  - prepare() propagates from start over the span and keeps the states
///    every 60 s; a state between is propagated from the last one kept
///    before it (so it is a function of the moment alone). A re-entry or an
///    integration that fails names the object as failed.
std::shared_ptr<ScreenedObject> screened_propagated(long number, std::string name, ForceModel model, State start,
                                                    Tolerance tolerance = {});

/// The choices of a screening.
struct ScreeningOptions {
  long double span_s = 86400.0L;    ///< the span, s (> 0, at most 366 days)
  long double threshold_km = 5.0L;  ///< report approaches below this miss, km (> 0, at most 1000)
  /// Indices into the objects of the primaries: only pairs with at least one
  /// of them are screened. Empty: every pair (all on all).
  std::vector<std::size_t> primaries;
  long double step_s = 45.0L;       ///< the time search's step, s (in [1, 600]); another step finds the same approaches (their TCAs within the refinement's 1E-5 s)
  /// The arithmetic of the two-line sets' samples in the time search
  /// (Double: the double lane). The refinement is always in 80 bits from the
  /// objects' own models; the results do not depend on it.
  Sgp4Precision precision = Sgp4Precision::Extended;
  unsigned threads = 0;             ///< at most this many threads (0: every core)
  const std::atomic<bool>* cancel = nullptr;  ///< when set true, the screening stops and throws cancelled_error
  std::function<void(double)> progress;       ///< called from the calling thread with the fraction done
  /// A block of pairs: only pairs whose smaller index is in [pair_begin,
  /// pair_end) (the pieces of a screening split across machines).
  std::size_t pair_begin = 0;
  std::size_t pair_end = std::numeric_limits<std::size_t>::max();  ///< see pair_begin
  /// A block of time: only the steps k in [window_begin, window_end), step k
  /// covering [(k - 1/2) step_s, (k + 1/2) step_s) of the span (clipped to it).
  std::size_t window_begin = 0;
  std::size_t window_end = std::numeric_limits<std::size_t>::max();  ///< see window_begin
  /// Position standard deviations R, T, N (m) of every object at the TCA
  /// (or at its epoch, sigmas_at_epoch), for the probability; none: no
  /// probability.
  std::optional<std::array<long double, 3>> sigmas_m;
  std::map<long, std::array<long double, 3>> object_sigmas_m;  ///< by catalogue number, over sigmas_m
  /// Whether the sigmas are at each object's epoch, carried to the TCA
  /// through SGP4 (two-line sets), instead of at the TCA. Deviations
  /// without correlations carried so grow along the track by some
  /// 3 n sigma_R per unit of time (tens of km a day in LEO): a real orbit's
  /// covariance holds the correlations that keep it small.
  bool sigmas_at_epoch = false;
  long double hbr_m = 20.0L;        ///< the hard-body radius of the probability, m (> 0)
};

/// The number of time steps of a span (steps 0 .. the result - 1).
std::size_t screening_windows(long double span_s, long double step_s);

/// One close approach.
struct CloseApproach {
  std::size_t primary = 0;    ///< index of the primary (the primary of a screening of primaries, else the smaller catalogue number)
  std::size_t secondary = 0;  ///< index of the other object
  long number1 = 0;           ///< the smaller catalogue number of the two
  long number2 = 0;           ///< the larger
  long double tca_s = 0.0L;   ///< TCA, UTC seconds from the span's start
  Time tca = Time::from_mjd(51544.5L, Scale::UTC);  ///< TCA (UTC)
  long double miss_km = 0.0L;    ///< the distance at TCA, km
  long double vrel_kms = 0.0L;   ///< the relative speed at TCA, km/s
  Vec3 miss_rtn_km{};         ///< secondary - primary in the primary's RTN axes, km
  Vec3 position1{};           ///< primary, TEME, km
  Vec3 velocity1{};           ///< primary, TEME, km/s
  Vec3 position2{};           ///< secondary, TEME, km
  Vec3 velocity2{};           ///< secondary, TEME, km/s
  /// The probability of collision (Foster) with the options' sigmas and
  /// hard-body radius; NaN without sigmas or where it cannot be formed.
  long double pc = std::numeric_limits<long double>::quiet_NaN();
  Mat66 covariance1{};        ///< primary's covariance at TCA, RTN, m and m/s (zero without sigmas)
  Mat66 covariance2{};        ///< secondary's
};

/// What each stage of the sieve did.
struct ScreeningStats {
  std::size_t objects = 0;         ///< objects given
  std::size_t failed = 0;          ///< objects that failed (prepare or a state of the span)
  std::size_t pairs = 0;           ///< pairs screened (of the mode, the block)
  std::size_t apogee_perigee = 0;  ///< of them, pairs whose ranges of radius come within the threshold
  std::size_t windows = 0;         ///< time steps searched
  long double step_s = 0.0L;       ///< the step, s
  std::size_t grid = 0;            ///< pair-steps whose boxes overlap in the grid
  std::size_t time_filter = 0;     ///< pair-steps whose straight relative motion comes close enough
  std::size_t refined = 0;         ///< pair-steps refined (those also passing the apogee/perigee filter)
  std::size_t approaches = 0;      ///< approaches below the threshold
};

/// An object that failed.
struct ScreeningFailure {
  std::size_t index = 0;  ///< its index
  long number = 0;        ///< its catalogue number
  std::string name;       ///< its name
  std::string what;       ///< why, and from when
};

/// A screening's result.
struct ScreeningResult {
  std::vector<CloseApproach> approaches;  ///< ordered by TCA, then by the two indices
  std::vector<ScreeningFailure> failures;  ///< in the order of the objects
  ScreeningStats stats;                    ///< the counts
};

/// The close approaches of objects over a span.
///
/// Given:
///  - objects: the catalogue (no null entries); from: the span's start
///    (UTC); options: the span, the threshold, the mode and the rest.
///
/// Returned:
///  - every local minimum of the range below the threshold with its TCA in
///    the span (the steps asked), of every pair screened.
///
/// Notes:
///  - Throws satastro::error naming the option for a span, threshold, step
///    or hard-body radius out of range, a primary index out of range, a
///    null object or a sigma that is negative or not finite;
///    satastro::cancelled_error when cancel is set.
///  - The result does not depend on the threads, the step's arithmetic or
///    the blocks a screening is split into: the union of the blocks'
///    results, ordered, is the whole screening's, bit for bit.
ScreeningResult conjunctions(const std::vector<std::shared_ptr<ScreenedObject>>& objects, const Time& from,
                             const ScreeningOptions& options);

/// The objects of a list of two-line sets, through SGP4/SDP4.
///
/// Notes:
///  - A set Sgp4 refuses to prepare still gives an object (it fails in
///    prepare()), so the indices are those of the sets.
std::vector<std::shared_ptr<ScreenedObject>> screened_sets(const std::vector<TwoLineElements>& sets,
                                                           Sgp4Options options = {});

/// A conjunction data message of a close approach: the states at TCA in the
/// fixed system of J2000.0 (EME2000), the covariances (where the screening
/// gave sigmas) and the probability.
Cdm conjunction_cdm(const CloseApproach& approach, const ScreenedObject& primary, const ScreenedObject& secondary,
                    long double hbr_m, const std::string& originator, const std::string& message_id);

}  // namespace satastro
