// Section 11.4 of the worked-example listing.
#pragma once

namespace satastro {

void FORJOB114();

}  // namespace satastro
