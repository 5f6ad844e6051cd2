/*
 * Evaluates many SGP4 sets at many moments in doubles, with the vector kernel chosen when a
 * catalogue is built. Each set is prepared in 80 bits, and its constants are rounded once into a
 * block that the kernels read through pointers. Evaluation cuts the moments into blocks and hands
 * each to the stored kernel, while the catalogue-wide functions share the sets among threads that
 * write to separate parts of the output arrays. Times become minutes from each set's epoch in 80
 * bits before they are rounded. The grid functions allocate the output and call the functions that
 * fill caller's arrays.
 */
#include <satastro/sgp4_double.h>

#include <atomic>
#include <cctype>
#include <cmath>
#include <limits>
#include <string>
#include <system_error>
#include <thread>

#include <satastro/error.h>

// This source holds the SSE2 kernel (the baseline of x86-64).
#define SATASTRO_SGP4_DOUBLE_ARCH xsimd::sse2
#include "sgp4_double_kernel.inc"

namespace satastro {

namespace sgp4_double_detail {

// The constants of a prepared 80-bit set, rounded to doubles.
struct Reader {
  // Copies what the 80-bit model has already derived, so no initialisation is repeated in doubles.
  // A constant added to the kernel must also be filled here.
  static Constants of(const TSGP4& m) {
    const auto d = [](long double x) { return static_cast<double>(x); };
    Constants c;
    // A set counts as valid when the model is ready and its mean motion is positive; a NaN mean
    // motion fails the comparison and gives 0.0.
    c.valid = m.ready_ && m.e_.NO > 0.0L ? 1.0 : 0.0;
    c.deep = m.method_ == 'd' ? 1.0 : 0.0;
    c.simp = m.isimp_ == 1 ? 1.0 : 0.0;
    // The resonance code becomes two flags: 1 sets rez1, 2 sets rez2, and any other value leaves
    // both at 0.0.
    c.rez1 = m.irez_ == 1 ? 1.0 : 0.0;
    c.rez2 = m.irez_ == 2 ? 1.0 : 0.0;
    c.historical = m.mode_ == 'a' ? 1.0 : 0.0;
    c.radius = d(m.c_.RADIUS);
    c.xke = d(m.c_.XKE);
    c.j2 = d(m.c_.J2);
    c.j3oj2 = d(m.c_.J3OJ2);
    // The product is formed in 80 bits and rounded once, rather than built from the already
    // rounded radius and xke; the 60 turns a rate per minute into one per second.
    c.vkmpersec = d(m.c_.RADIUS * m.c_.XKE / 60.0L);
    c.ecco = d(m.e_.ECCO);
    c.argpo = d(m.e_.ARGPO);
    c.inclo = d(m.e_.INCLO);
    c.mo = d(m.e_.MO);
    c.nodeo = d(m.e_.NODEO);
    c.bstar = d(m.e_.BSTAR);
    c.no_unkozai = d(m.no_unkozai_);
    c.ao = d(m.ao_);
    c.gsto = d(m.gsto_);
    c.sinio = d(m.sinio_);
    c.cosio = d(m.cosio_);
    c.con41 = d(m.con41_);
    c.x1mth2 = d(m.x1mth2_);
    c.x7thm1 = d(m.x7thm1_);
    c.cc1 = d(m.cc1_);
    c.cc4 = d(m.cc4_);
    c.cc5 = d(m.cc5_);
    c.d2 = d(m.d2_);
    c.d3 = d(m.d3_);
    c.d4 = d(m.d4_);
    c.delmo = d(m.delmo_);
    c.eta = d(m.eta_);
    c.argpdot = d(m.argpdot_);
    c.omgcof = d(m.omgcof_);
    c.sinmao = d(m.sinmao_);
    c.t2cof = d(m.t2cof_);
    c.t3cof = d(m.t3cof_);
    c.t4cof = d(m.t4cof_);
    c.t5cof = d(m.t5cof_);
    c.xlcof = d(m.xlcof_);
    c.aycof = d(m.aycof_);
    c.xmcof = d(m.xmcof_);
    c.nodecf = d(m.nodecf_);
    c.mdot = d(m.mdot_);
    c.nodedot = d(m.nodedot_);
    c.e3 = d(m.e3_);
    c.ee2 = d(m.ee2_);
    c.se2 = d(m.se2_);
    c.se3 = d(m.se3_);
    c.sgh2 = d(m.sgh2_);
    c.sgh3 = d(m.sgh3_);
    c.sgh4 = d(m.sgh4_);
    c.sh2 = d(m.sh2_);
    c.sh3 = d(m.sh3_);
    c.si2 = d(m.si2_);
    c.si3 = d(m.si3_);
    c.sl2 = d(m.sl2_);
    c.sl3 = d(m.sl3_);
    c.sl4 = d(m.sl4_);
    c.xgh2 = d(m.xgh2_);
    c.xgh3 = d(m.xgh3_);
    c.xgh4 = d(m.xgh4_);
    c.xh2 = d(m.xh2_);
    c.xh3 = d(m.xh3_);
    c.xi2 = d(m.xi2_);
    c.xi3 = d(m.xi3_);
    c.xl2 = d(m.xl2_);
    c.xl3 = d(m.xl3_);
    c.xl4 = d(m.xl4_);
    c.zmol = d(m.zmol_);
    c.zmos = d(m.zmos_);
    c.dedt = d(m.dedt_);
    c.didt = d(m.didt_);
    c.dmdt = d(m.dmdt_);
    c.dnodt = d(m.dnodt_);
    c.domdt = d(m.domdt_);
    c.d2201 = d(m.d2201_);
    c.d2211 = d(m.d2211_);
    c.d3210 = d(m.d3210_);
    c.d3222 = d(m.d3222_);
    c.d4410 = d(m.d4410_);
    c.d4422 = d(m.d4422_);
    c.d5220 = d(m.d5220_);
    c.d5232 = d(m.d5232_);
    c.d5421 = d(m.d5421_);
    c.d5433 = d(m.d5433_);
    c.del1 = d(m.del1_);
    c.del2 = d(m.del2_);
    c.del3 = d(m.del3_);
    c.xfact = d(m.xfact_);
    c.xlamo = d(m.xlamo_);
    return c;
  }
};

// evaluate_all comes from the included kernel, built here for the architecture the macro names.
// This wrapper gives that build its own name, which the catalogue can store as a function pointer.
void evaluate_sse2(const Constants* const* sets, const double* minutes, std::size_t n, double* r, double* v,
                   int* err) {
  evaluate_all(sets, minutes, n, r, v, err);
}

}  // namespace sgp4_double_detail

using sgp4_double_detail::Constants;

namespace {

// The most threads a catalogue starts.
constexpr unsigned MAX_THREADS = 256;

// The cast to unsigned char matters because std::tolower is undefined for negative values, which a
// plain char above 127 may have.
std::string lower(std::string_view s) {
  std::string r;
  for (const char c : s) r += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return r;
}

// Whether the AVX2 kernel was built and the processor runs it.
bool has_avx2() {
#if defined(__x86_64__) || defined(__i386__)
  // Both conditions are needed: a processor may have AVX2 while the build holds no AVX2 kernel,
  // and the reverse.
  return sgp4_double_detail::avx2_compiled() && __builtin_cpu_supports("avx2");
#else
  return false;
#endif
}

}  // namespace

Sgp4Precision sgp4_precision_from_name(std::string_view name) {
  const std::string s = lower(name);
  if (s == "extended" || s == "80" || s == "long-double") return Sgp4Precision::Extended;
  if (s == "double" || s == "64") return Sgp4Precision::Double;
  throw error("sgp4_precision_from_name: precision = \"" + std::string(name) +
              "\" is not one of extended, 80, long-double, double, 64");
}

const char* sgp4_precision_name(Sgp4Precision precision) {
  return precision == Sgp4Precision::Double ? "double" : "extended";
}

bool sgp4_simd_available(Sgp4Simd simd) { return simd != Sgp4Simd::AVX2 || has_avx2(); }

const char* sgp4_simd_name(Sgp4Simd simd) {
  // An explicit AVX2 request is named "avx2" even where it cannot run, which the constructor
  // relies on to name the instructions it refuses.
  if (simd == Sgp4Simd::Best) simd = has_avx2() ? Sgp4Simd::AVX2 : Sgp4Simd::SSE2;
  return simd == Sgp4Simd::AVX2 ? "avx2" : "sse2";
}

// The vectors here run parallel to the catalogue's epoch_mjd_: index i is the same set in each. A
// default-constructed catalogue has no Impl at all.
struct Sgp4DoubleCatalogue::Impl {
  std::vector<Constants> constants;
  std::vector<int> epoch_error;
  sgp4_double_detail::Evaluate evaluate = nullptr;
  std::size_t lanes = 2;
};

Sgp4DoubleCatalogue::Sgp4DoubleCatalogue(const std::vector<Sgp4>& sets, Sgp4Simd simd) {
  // Best is resolved before the check and before simd_ is stored, so the member holds the
  // instructions actually used.
  if (simd == Sgp4Simd::Best) simd = has_avx2() ? Sgp4Simd::AVX2 : Sgp4Simd::SSE2;
  if (!sgp4_simd_available(simd))
    throw error(std::string("Sgp4DoubleCatalogue: simd = ") + sgp4_simd_name(simd) +
                " is not run by this processor");
  auto impl = std::make_shared<Impl>();
  impl->constants.reserve(sets.size());
  impl->epoch_error.reserve(sets.size());
  epoch_mjd_.reserve(sets.size());
  // A set that failed at its epoch is still added with its code, so indices stay those of the
  // caller's vector.
  for (const Sgp4& s : sets) {
    impl->constants.push_back(sgp4_double_detail::Reader::of(s.model()));
    impl->epoch_error.push_back(s.epoch_error());
    epoch_mjd_.push_back(s.epoch().mjd(Scale::UTC));
  }
  if (simd == Sgp4Simd::AVX2) {
    impl->evaluate = sgp4_double_detail::evaluate_avx2;
    impl->lanes = 4;
  } else {
    impl->evaluate = sgp4_double_detail::evaluate_sse2;
    impl->lanes = 2;
  }
  simd_ = simd;
  // The Impl is handed over once it is complete; from here on it is reached through a pointer to
  // const, which lets copies and threads share it without locks.
  impl_ = std::move(impl);
}

namespace {

// Runs the 80-bit preparation for the delegating constructor. The models are temporary and can go
// once their constants have been rounded.
std::vector<Sgp4> prepared(const std::vector<TwoLineElements>& sets, Sgp4Options options) {
  std::vector<Sgp4> out;
  out.reserve(sets.size());
  for (const TwoLineElements& e : sets) out.emplace_back(e, options);
  return out;
}

}  // namespace

Sgp4DoubleCatalogue::Sgp4DoubleCatalogue(const std::vector<TwoLineElements>& sets, Sgp4Options options,
                                         Sgp4Simd simd)
    : Sgp4DoubleCatalogue(prepared(sets, options), simd) {}

// A catalogue without an Impl reports 2, in agreement with its default simd_ of SSE2.
std::size_t Sgp4DoubleCatalogue::lanes() const { return impl_ ? impl_->lanes : 2; }

int Sgp4DoubleCatalogue::epoch_error(std::size_t i) const {
  // This check also protects the null impl_ of a default-constructed catalogue: its size is 0, so
  // any index throws before the pointer is used.
  if (i >= size())
    throw error("Sgp4DoubleCatalogue::epoch_error: i = " + std::to_string(i) + " is not below the " +
                std::to_string(size()) + " sets");
  return impl_->epoch_error[i];
}

long double Sgp4DoubleCatalogue::epoch_mjd(std::size_t i) const {
  if (i >= size())
    throw error("Sgp4DoubleCatalogue::epoch_mjd: i = " + std::to_string(i) + " is not below the " +
                std::to_string(size()) + " sets");
  return epoch_mjd_[i];
}

void Sgp4DoubleCatalogue::evaluate(std::size_t i, const double* minutes, std::size_t n, double* position,
                                   double* velocity, int* error) const {
  // The parameter named error hides the exception type, hence the qualified satastro::error in the
  // throw.
  if (i >= size())
    throw satastro::error("Sgp4DoubleCatalogue::evaluate: i = " + std::to_string(i) + " is not below the " +
                          std::to_string(size()) + " sets");
  // The moments in blocks, each with its lanes' set pointers.
  constexpr std::size_t BLOCK = 256;
  const Constants* sets[BLOCK];
  // Every lane evaluates the same set, so the pointers are filled once and serve each block.
  for (std::size_t k = 0; k < BLOCK; ++k) sets[k] = &impl_->constants[i];
  // For n = 600 the blocks hold 256, 256 and 88 moments. The second starts at minutes + 256 and
  // error + 256, but at position + 768, as each moment takes three doubles.
  for (std::size_t k = 0; k < n; k += BLOCK) {
    const std::size_t m = n - k < BLOCK ? n - k : BLOCK;
    impl_->evaluate(sets, minutes + k, m, position + 3 * k, velocity + 3 * k, error + k);
  }
}

void Sgp4DoubleCatalogue::evaluate_pairs(const std::size_t* sets, const double* minutes, std::size_t n,
                                         double* position, double* velocity, int* error) const {
  // The indices are checked in a pass of their own, so a bad one throws before any output is
  // touched.
  for (std::size_t j = 0; j < n; ++j)
    if (sets[j] >= size())
      throw satastro::error("Sgp4DoubleCatalogue::evaluate_pairs: sets[" + std::to_string(j) +
                            "] = " + std::to_string(sets[j]) + " is not below the " + std::to_string(size()) +
                            " sets");
  constexpr std::size_t BLOCK = 256;
  const Constants* lanes[BLOCK];
  for (std::size_t k = 0; k < n; k += BLOCK) {
    const std::size_t m = n - k < BLOCK ? n - k : BLOCK;
    // The sets change from entry to entry, so the pointers are refilled for each block; just the
    // first m are current in a short last block.
    for (std::size_t q = 0; q < m; ++q) lanes[q] = &impl_->constants[sets[k + q]];
    impl_->evaluate(lanes, minutes + k, m, position + 3 * k, velocity + 3 * k, error + k);
  }
}

namespace {

// Every set of a catalogue with its minutes from MINUTES_OF(i, buffer)
// (filling the moments of set i) into caller's arrays, on threads that take
// the sets a few at a time, so that a thread slowed by the machine's other
// work takes fewer.
template <class MinutesOf>
void run(const Sgp4DoubleCatalogue& cat, std::size_t moments, unsigned threads, const MinutesOf& minutes_of,
         double* position, double* velocity, int* error) {
  const std::size_t sets = cat.size();
  if (sets == 0 || moments == 0) return;
  // hardware_concurrency may itself return 0 when the count is unknown, hence the second test. The
  // count then stays between 1 and the number of sets, which keeps threads - 1 below from
  // wrapping.
  if (threads == 0) threads = std::thread::hardware_concurrency();
  if (threads == 0) threads = 1;
  if (threads > MAX_THREADS) threads = MAX_THREADS;
  if (threads > sets) threads = static_cast<unsigned>(sets);

  constexpr std::size_t CHUNK = 4;
  std::atomic<std::size_t> next{0};
  auto work = [&] {
    // Each worker has its own buffer, because the minutes of a moment differ from set to set.
    std::vector<double> minutes(moments);
    for (;;) {
      // fetch_add returns the old value, so no two workers get the same sets. With 10 sets the
      // claims are 0-3, 4-7 and 8-9, and the next one starts at 12 and ends its worker.
      const std::size_t first = next.fetch_add(CHUNK);
      if (first >= sets) return;
      const std::size_t last = first + CHUNK < sets ? first + CHUNK : sets;
      for (std::size_t i = first; i < last; ++i) {
        minutes_of(i, minutes.data());
        // Set i owns entries i * moments onward, so workers write to disjoint ranges and need no
        // lock. With 100 moments, set 3 starts at error + 300 and position + 900.
        const std::size_t j = i * moments;
        cat.evaluate(i, minutes.data(), moments, position + 3 * j, velocity + 3 * j, error + j);
      }
    }
  };
  // The calling thread works too; a thread that cannot be started leaves
  // the sets to the others.
  std::vector<std::thread> pool;
  // Room is reserved up front so that adding a thread does not reallocate the vector while others
  // are already running.
  pool.reserve(threads - 1);
  for (unsigned p = 1; p < threads; ++p) {
    try {
      pool.emplace_back(work);
    } catch (const std::system_error&) {
      break;
    }
  }
  work();
  // The workers use this function's locals by reference, so they must all be joined before it
  // returns.
  for (std::thread& t : pool) t.join();
}

// An empty grid of the catalogue's sets and MOMENTS, its sets' codes set.
Sgp4DoubleGrid empty_grid(const Sgp4DoubleCatalogue& cat, std::size_t moments) {
  // Sizes everything before evaluation, since the threads write through raw pointers into these
  // vectors and a later resize could move them.
  Sgp4DoubleGrid g;
  g.sets = cat.size();
  g.moments = moments;
  const std::size_t n = g.sets * moments;
  g.position.resize(3 * n);
  g.velocity.resize(3 * n);
  g.error.resize(n);
  g.set_error.resize(g.sets);
  for (std::size_t i = 0; i < g.sets; ++i) g.set_error[i] = cat.epoch_error(i);
  return g;
}

// Each set's minutes of the UTC MJDs of moments.
struct MinutesOfTimes {
  // Held by reference, so the catalogue must outlive this object. The call operator changes no
  // member and writes to the caller's buffer alone, so threads can share one instance.
  const Sgp4DoubleCatalogue& cat;
  std::vector<long double> mjd;
  void operator()(std::size_t i, double* out) const;
};

// Minutes in a double, NaN for those the model refuses (beyond 1E9 in
// magnitude), so that a rounding to 1E9 does not make one good.
double to_double_minutes(long double m) {
  // For example, 1E9 + 1E-9 is distinct in 80 bits but would round to exactly 1E9 in a double. A
  // NaN input fails the comparison and stays NaN.
  return std::fabs(m) <= 1.0E9L ? static_cast<double>(m) : std::numeric_limits<double>::quiet_NaN();
}

void MinutesOfTimes::operator()(std::size_t i, double* out) const {
  const long double epoch = cat.epoch_mjd(i);
  // Subtracting before rounding keeps the precision: near MJD 60000 a double resolves about 0.6
  // microseconds, 80 bits far less. A moment half a day after the epoch gives 720.
  for (std::size_t k = 0; k < mjd.size(); ++k) out[k] = to_double_minutes((mjd[k] - epoch) * 1440.0L);
}

MinutesOfTimes minutes_of_times(const Sgp4DoubleCatalogue& cat, const std::vector<Time>& times) {
  MinutesOfTimes m{cat, std::vector<long double>(times.size())};
  // The UTC conversion is done once per moment here, not again for each set.
  for (std::size_t k = 0; k < times.size(); ++k) m.mjd[k] = times[k].mjd(Scale::UTC);
  return m;
}

// The double grid widened to the 80-bit one.
Sgp4Grid widened(const Sgp4DoubleGrid& d) {
  Sgp4Grid g;
  g.sets = d.sets;
  g.moments = d.moments;
  const std::size_t n = d.sets * d.moments;
  g.position.resize(n);
  g.velocity.resize(n);
  g.error = d.error;
  for (std::size_t j = 0; j < n; ++j)
    for (std::size_t a = 0; a < 3; ++a) {
      // The flat array keeps x, y, z of entry j at 3 * j to 3 * j + 2; NaN of a failed entry stays
      // NaN when widened.
      g.position[j][a] = d.position[3 * j + a];
      g.velocity[j][a] = d.velocity[3 * j + a];
    }
  return g;
}

}  // namespace

void sgp4_double_catalogue_minutes_into(const Sgp4DoubleCatalogue& catalogue, const std::vector<double>& minutes,
                                        unsigned threads, double* position, double* velocity, int* error) {
  run(catalogue, minutes.size(), threads,
      [&](std::size_t, double* out) {
        // The set index is ignored because the minutes already count from each set's own epoch.
        for (std::size_t k = 0; k < minutes.size(); ++k) out[k] = minutes[k];
      },
      position, velocity, error);
}

void sgp4_double_catalogue_into(const Sgp4DoubleCatalogue& catalogue, const std::vector<Time>& times,
                                unsigned threads, double* position, double* velocity, int* error) {
  run(catalogue, times.size(), threads, minutes_of_times(catalogue, times), position, velocity, error);
}

Sgp4DoubleGrid sgp4_double_catalogue_minutes(const Sgp4DoubleCatalogue& catalogue, const std::vector<double>& minutes,
                                             unsigned threads) {
  Sgp4DoubleGrid g = empty_grid(catalogue, minutes.size());
  sgp4_double_catalogue_minutes_into(catalogue, minutes, threads, g.position.data(), g.velocity.data(),
                                     g.error.data());
  return g;
}

Sgp4DoubleGrid sgp4_double_catalogue(const Sgp4DoubleCatalogue& catalogue, const std::vector<Time>& times,
                                     unsigned threads) {
  Sgp4DoubleGrid g = empty_grid(catalogue, times.size());
  sgp4_double_catalogue_into(catalogue, times, threads, g.position.data(), g.velocity.data(), g.error.data());
  return g;
}

Sgp4Grid sgp4_catalogue(const std::vector<Sgp4>& sets, const std::vector<Time>& times, unsigned threads,
                        Sgp4Precision precision) {
  // The call without a precision picks the three-argument overload, the 80-bit catalogue, so this
  // does not recurse.
  if (precision == Sgp4Precision::Extended) return sgp4_catalogue(sets, times, threads);
  // The temporary catalogue lives until the full expression ends, after the threads have been
  // joined, and the grid returned holds its own data.
  return widened(sgp4_double_catalogue(Sgp4DoubleCatalogue(sets), times, threads));
}

Sgp4Grid sgp4_catalogue_minutes(const std::vector<Sgp4>& sets, const std::vector<long double>& minutes,
                                unsigned threads, Sgp4Precision precision) {
  if (precision == Sgp4Precision::Extended) return sgp4_catalogue_minutes(sets, minutes, threads);
  std::vector<double> m(minutes.size());
  // Out-of-range minutes are turned into NaN before rounding, as on the path that starts from
  // times, so both refuse the same values.
  for (std::size_t k = 0; k < minutes.size(); ++k) m[k] = to_double_minutes(minutes[k]);
  return widened(sgp4_double_catalogue_minutes(Sgp4DoubleCatalogue(sets), m, threads));
}

}  // namespace satastro
