// Chapter 5 of the worked-example listing: sidereal time and the Earth
// rotation matrix (sections 5.3 to 5.5), run in order.
#pragma once

namespace satastro {

void FORJOB050();

}  // namespace satastro
