// Section 6.5 of the worked-example listing.
#pragma once

namespace satastro {

void FORJOB065();

}  // namespace satastro
