// Section 4.3 of the worked-example listing.
#pragma once

namespace satastro {

void FORJOB043();

}  // namespace satastro
