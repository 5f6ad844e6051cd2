// Section 4.2 of the worked-example listing.
#pragma once

namespace satastro {

void FORJOB042();

}  // namespace satastro
