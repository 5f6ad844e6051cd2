// Chapter 7 of the worked-example listing: positions of the Moon and the Sun
// (sections 7.1 to 7.6), run in order.
#pragma once

namespace satastro {

void FORJOB070();

}  // namespace satastro
