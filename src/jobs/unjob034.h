// Section 3.4 of the worked-example listing.
#pragma once

namespace satastro {

void FORJOB034();

}  // namespace satastro
