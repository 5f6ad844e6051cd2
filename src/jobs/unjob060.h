// Chapter 6 of the worked-example listing: the frame transformation
// matrices (sections 6.1 to 6.5), run in order.
#pragma once

namespace satastro {

void FORJOB060();

}  // namespace satastro
