// Section 6.2 of the worked-example listing.
#pragma once

namespace satastro {

void FORJOB062();

}  // namespace satastro
