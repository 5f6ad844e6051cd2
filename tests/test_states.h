// Bit-for-bit comparison of typed states, shared by the tests of the typed
// propagation: the same position and velocity to the last bit (test_bits.h).
#pragma once

#include <cstddef>

#include <satastro/propagator.h>

#include "test_bits.h"

namespace satastro {

inline bool same_state(const State& a, const State& b) {
  for (std::size_t k = 0; k < 3; ++k)
    if (!SAMEBITS(a.position[k], b.position[k]) || !SAMEBITS(a.velocity[k], b.velocity[k])) return false;
  return true;
}

}  // namespace satastro
