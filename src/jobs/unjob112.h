// Section 11.2 of the worked-example listing.
#pragma once

namespace satastro {

void FORJOB112();

}  // namespace satastro
