/// \file
/// The double-precision lane of SGP4/SDP4: many sets at many moments,
/// several states at once in the registers of the processor's vector unit.
///
/// It is the library's one place of SGP4 in 64-bit arithmetic and the stated
/// exception to its 80-bit rule. A set is prepared by the 80-bit model
/// (Sgp4, TSGP4::INIT: every constant, the choice of SGP4 or SDP4, of the
/// simplified drag and of the resonance is that model's), its constants are
/// rounded to doubles, and the evaluation at a moment runs in doubles with
/// the vector functions of xsimd: two lanes with SSE2, four with AVX2 (chosen
/// at run time). The states agree with the 80-bit model's to some 1E-8 km
/// near Earth and 1E-7 km in deep space over the verification sets (see the
/// guide's SGP4 page); the error codes, and the moments where they arise,
/// are the same.
///
/// States are in TEME, km and km/s, as those of Sgp4.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

#include <satastro/sgp4.h>
#include <satastro/time.h>

namespace satastro {

/// The arithmetic of a catalogue's states.
enum class Sgp4Precision {
  Extended,  ///< the 80-bit model (Sgp4), the default
  Double,    ///< the double-precision vector lane (Sgp4DoubleCatalogue)
};

/// The precision of a name: "extended" (also "80", "long-double") or
/// "double" (also "64"), in any case.
///
/// Notes:
///  - Throws satastro::error quoting the text for any other name.
Sgp4Precision sgp4_precision_from_name(std::string_view name);

/// The name of a precision: "extended" or "double".
const char* sgp4_precision_name(Sgp4Precision precision);

/// The vector instructions of the double lane.
enum class Sgp4Simd {
  Best,  ///< the widest the processor has (AVX2 where it has it, else SSE2)
  SSE2,  ///< two lanes (every x86-64 processor)
  AVX2,  ///< four lanes
};

/// Whether the processor runs a lane's instructions (Best and SSE2 always).
bool sgp4_simd_available(Sgp4Simd simd);

/// The name of the instructions a lane runs: "sse2" or "avx2" (Best is
/// resolved first).
const char* sgp4_simd_name(Sgp4Simd simd);

/// States of many sets at many moments in doubles.
///
/// Notes:
///  - Entry j = i * moments + k is set i at moment k; its position is
///    position[3 * j + 0..2] (x, y, z), its velocity likewise.
///  - position and velocity are NaN where error[j] is not 0.
struct Sgp4DoubleGrid {
  std::size_t sets = 0;          ///< number of sets
  std::size_t moments = 0;       ///< number of moments per set
  std::vector<double> position;  ///< TEME, km, 3 x sets x moments
  std::vector<double> velocity;  ///< TEME, km/s, 3 x sets x moments
  std::vector<int> error;        ///< the model's code per entry, sets x moments (sgp4_error_message)
  std::vector<int> set_error;    ///< each set's code at its epoch (0 for success)
};

/// Sets prepared for the double lane: the typed entry point of the
/// catalogue commands and the conjunction screening.
///
/// Notes:
///  - Immutable once made; evaluated from any number of threads at once.
///  - A state does not depend on the other sets and moments evaluated with
///    it, nor on the threads: the lanes of a vector never mix. It does
///    depend, by some 1E-16 relative, on nothing else; SSE2 and AVX2 give
///    the same bits (no fused multiply-add in either).
class Sgp4DoubleCatalogue {
 public:
  /// No sets.
  Sgp4DoubleCatalogue() = default;

  /// The sets, each with the gravity and mode it was made with.
  ///
  /// Given:
  ///  - sets: the sets prepared by the 80-bit model;
  ///  - simd: the vector instructions.
  ///
  /// Notes:
  ///  - Throws satastro::error for a simd the processor does not run.
  explicit Sgp4DoubleCatalogue(const std::vector<Sgp4>& sets, Sgp4Simd simd = Sgp4Simd::Best);

  /// Sets made from two-line sets with one gravity and mode, as Sgp4.
  explicit Sgp4DoubleCatalogue(const std::vector<TwoLineElements>& sets, Sgp4Options options = {},
                               Sgp4Simd simd = Sgp4Simd::Best);

  /// The number of sets.
  std::size_t size() const { return epoch_mjd_.size(); }
  /// The instructions it runs (never Best).
  Sgp4Simd simd() const { return simd_; }
  /// The states a vector of its instructions holds: 2 or 4.
  std::size_t lanes() const;
  /// The model's code of set i at its epoch (0 for success).
  ///
  /// Notes:
  ///  - Throws satastro::error for i out of range.
  int epoch_error(std::size_t i) const;
  /// The epoch of set i as a UTC MJD (that of Sgp4::minutes_since_epoch).
  ///
  /// Notes:
  ///  - Throws satastro::error for i out of range.
  long double epoch_mjd(std::size_t i) const;

  /// Set i at n minutes from its epoch, into caller's arrays.
  ///
  /// Given:
  ///  - i: the set; minutes: n minutes from its epoch (NaN, infinite or
  ///    beyond 1E9 in magnitude gives code 1 there).
  ///
  /// Returned:
  ///  - position, velocity: 3 n doubles each (x, y, z of each moment), TEME
  ///    km and km/s, NaN where the code is not 0; error: n codes.
  ///
  /// Notes:
  ///  - Throws satastro::error for i out of range; a model error is a code,
  ///    never a throw. Moments are taken a vector at a time.
  void evaluate(std::size_t i, const double* minutes, std::size_t n, double* position, double* velocity,
                int* error) const;

  /// Entry j: set sets[j] at minutes[j] from its epoch, j < n, into
  /// caller's arrays as evaluate; the sets may differ from lane to lane.
  ///
  /// Notes:
  ///  - Throws satastro::error for an index out of range (before any state
  ///    is written).
  void evaluate_pairs(const std::size_t* sets, const double* minutes, std::size_t n, double* position,
                      double* velocity, int* error) const;

 private:
  struct Impl;
  std::shared_ptr<const Impl> impl_;  // shared by copies: never changed once made
  std::vector<long double> epoch_mjd_;
  Sgp4Simd simd_ = Sgp4Simd::SSE2;
};

/// Every set at the same minutes from its own epoch, on threads.
///
/// Given:
///  - catalogue: the sets; minutes: the moments; threads: at most this many
///    (0 takes every core), never more than the sets nor more than 256.
///
/// Returned:
///  - the grid of states and codes.
///
/// Notes:
///  - The result does not depend on the number of threads; a thread that
///    cannot be started leaves its sets to the others.
Sgp4DoubleGrid sgp4_double_catalogue_minutes(const Sgp4DoubleCatalogue& catalogue, const std::vector<double>& minutes,
                                             unsigned threads = 0);

/// Every set at the same moments, on threads: each set's minutes are
/// (UTC MJD of the moment - that of its epoch) * 1440 in 80 bits, then
/// rounded to a double, as Sgp4::minutes_since_epoch.
Sgp4DoubleGrid sgp4_double_catalogue(const Sgp4DoubleCatalogue& catalogue, const std::vector<Time>& times,
                                     unsigned threads = 0);

/// Every set at the same minutes from its own epoch, on threads, into
/// caller's arrays: the batch form of the screening, whose arrays are
/// allocated once and reused.
///
/// Given:
///  - catalogue, minutes, threads: as sgp4_double_catalogue_minutes;
///  - position, velocity: room for 3 x sets x moments doubles each; error:
///    for sets x moments codes.
///
/// Returned:
///  - the arrays filled as the grid's (entry i * moments + k).
void sgp4_double_catalogue_minutes_into(const Sgp4DoubleCatalogue& catalogue, const std::vector<double>& minutes,
                                        unsigned threads, double* position, double* velocity, int* error);

/// Every set at the same moments, on threads, into caller's arrays, as
/// sgp4_double_catalogue_minutes_into with the minutes of
/// sgp4_double_catalogue.
void sgp4_double_catalogue_into(const Sgp4DoubleCatalogue& catalogue, const std::vector<Time>& times,
                                unsigned threads, double* position, double* velocity, int* error);

/// A catalogue at the same moments in a chosen precision, as sgp4_catalogue
/// (Extended is exactly sgp4_catalogue; Double runs the double lane and
/// widens its states to the grid's 80-bit reals).
Sgp4Grid sgp4_catalogue(const std::vector<Sgp4>& sets, const std::vector<Time>& times, unsigned threads,
                        Sgp4Precision precision);

/// A catalogue at the same minutes from each set's epoch in a chosen
/// precision, as sgp4_catalogue_minutes.
Sgp4Grid sgp4_catalogue_minutes(const std::vector<Sgp4>& sets, const std::vector<long double>& minutes,
                                unsigned threads, Sgp4Precision precision);

}  // namespace satastro
