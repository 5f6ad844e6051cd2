// Chapter 12: runs its sections in order.
#pragma once

namespace satastro {

void FORJOB120();

}  // namespace satastro
