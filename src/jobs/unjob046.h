// Section 4.6 of the worked-example listing.
#pragma once

namespace satastro {

void FORJOB046();

}  // namespace satastro
