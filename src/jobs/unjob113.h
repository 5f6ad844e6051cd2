// Section 11.3 of the worked-example listing.
#pragma once

namespace satastro {

void FORJOB113();

}  // namespace satastro
