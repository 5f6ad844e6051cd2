// Section 2.1 of the worked-example listing.
#pragma once

namespace satastro {

void FORJOB021();

}  // namespace satastro
