// Chapter 11 of the worked-example listing: the equator and meridian
// condition vectors (sections 11.2 to 11.5), run in order.
#pragma once

namespace satastro {

void FORJOB110();

}  // namespace satastro
