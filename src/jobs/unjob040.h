// Chapter 4 of the worked-example listing: precession, obliquity, the
// fundamental arguments and nutation (sections 4.1 to 4.6), run in order.
#pragma once

namespace satastro {

void FORJOB040();

}  // namespace satastro
