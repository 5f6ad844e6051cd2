// Chapter 9 of the worked-example listing: the perturbing forces (sections
// 9.2 to 9.5), run in order.
#pragma once

namespace satastro {

void FORJOB090();

}  // namespace satastro
