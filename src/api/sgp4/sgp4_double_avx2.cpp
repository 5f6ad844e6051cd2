// The double lane's kernel for AVX2 (four lanes), compiled with -mavx2 and
// run only where the processor has AVX2 (Sgp4DoubleCatalogue chooses). No
// fused multiply-add: its states are those of the SSE2 kernel, bit for bit.
#define SATASTRO_SGP4_DOUBLE_ARCH xsimd::avx2
#include "sgp4_double_kernel.inc"

namespace satastro::sgp4_double_detail {

void evaluate_avx2(const Constants* const* sets, const double* minutes, std::size_t n, double* r, double* v,
                   int* err) {
  evaluate_all(sets, minutes, n, r, v, err);
}

}  // namespace satastro::sgp4_double_detail
