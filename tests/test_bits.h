// Bit-for-bit comparison of 80-bit results, shared by the tests: two values
// are the same when their 10 value bytes (64-bit significand, sign and
// exponent) are equal, so +0 and -0 differ and a NaN equals only a NaN of
// the same payload; the padding of a long double is not compared.
#pragma once

#include <cstring>

#include <satastro/uncontyp.h>

namespace satastro {

inline bool SAMEBITS(long double A, long double B) { return std::memcmp(&A, &B, 10) == 0; }

inline bool SAMEBITS(const TVECT3& A, const TVECT3& B) {
  return SAMEBITS(A[1], B[1]) && SAMEBITS(A[2], B[2]) && SAMEBITS(A[3], B[3]);
}

}  // namespace satastro
