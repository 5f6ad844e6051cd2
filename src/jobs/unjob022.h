// Section 2.2 of the worked-example listing.
#pragma once

namespace satastro {

void FORJOB022();

}  // namespace satastro
