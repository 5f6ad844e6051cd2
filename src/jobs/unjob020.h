// Chapter 2 of the worked-example listing: vector and matrix algebra on
// astronomical data (sections 2.1 to 2.5), and the block its sections share.
#pragma once

#include <satastro/uncontyp.h>

namespace satastro {

void FORJOB020();

// Vector block, three lines: "  i" followed by [X[i] 20:6], i = 1, 2, 3.
void WRITEVECT(const TVECT3& X);

}  // namespace satastro
