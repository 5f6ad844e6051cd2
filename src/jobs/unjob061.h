// Section 6.1 of the worked-example listing.
#pragma once

namespace satastro {

void FORJOB061();

}  // namespace satastro
