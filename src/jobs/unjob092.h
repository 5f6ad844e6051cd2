// Section 9.2 of the worked-example listing.
#pragma once

namespace satastro {

void FORJOB092();

}  // namespace satastro
