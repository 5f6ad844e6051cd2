// The double lane's kernel for AVX2 (four lanes), compiled with -mavx2 and
// run only where the processor has AVX2 (Sgp4DoubleCatalogue chooses). No
// fused multiply-add: its states are those of the SSE2 kernel, bit for bit.
// A build that does not compile it for AVX2 has no AVX2 kernel
// (avx2_compiled() false): the lane runs SSE2 there.
#ifdef __AVX2__
#define SATASTRO_SGP4_DOUBLE_ARCH xsimd::avx2
#endif
#include "sgp4_double_kernel.inc"

namespace satastro::sgp4_double_detail {

#ifdef __AVX2__
bool avx2_compiled() { return true; }

void evaluate_avx2(const Constants* const* sets, const double* minutes, std::size_t n, double* r, double* v,
                   int* err) {
  evaluate_all(sets, minutes, n, r, v, err);
}
#else
bool avx2_compiled() { return false; }

void evaluate_avx2(const Constants* const* sets, const double* minutes, std::size_t n, double* r, double* v,
                   int* err) {
  evaluate_sse2(sets, minutes, n, r, v, err);
}
#endif

}  // namespace satastro::sgp4_double_detail
