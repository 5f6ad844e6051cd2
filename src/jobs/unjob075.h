// Section 7.5 of the worked-example listing.
#pragma once

namespace satastro {

void FORJOB075();

}  // namespace satastro
