// Chapter 3 of the worked-example listing: civil date, MJD and the time
// scales TT and TDB (sections 3.1 to 3.4), run in order.
#pragma once

namespace satastro {

void FORJOB030();

}  // namespace satastro
