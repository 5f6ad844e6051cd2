// Section 5.3 of the worked-example listing.
#pragma once

namespace satastro {

void FORJOB053();

}  // namespace satastro
