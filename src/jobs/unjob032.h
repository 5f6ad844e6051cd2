// Section 3.2 of the worked-example listing.
#pragma once

namespace satastro {

void FORJOB032();

}  // namespace satastro
