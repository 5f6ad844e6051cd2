// Section 6.3 of the worked-example listing.
#pragma once

namespace satastro {

void FORJOB063();

}  // namespace satastro
