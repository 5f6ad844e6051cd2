// Chapter 2 of the worked-example listing: vector and matrix algebra on
// astronomical data (sections 2.1 to 2.5), run in order.
#pragma once

namespace satastro {

void FORJOB020();

}  // namespace satastro
